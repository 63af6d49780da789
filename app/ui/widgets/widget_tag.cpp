/*
 * Keeps an integer tag on an object as a dynamic Qt property and reads it back, with 0 for a null
 * object or an unset property.
 */
#include "app/ui/widgets/widget_tag.h"

#include <QVariant>

namespace {

// Property WIDGET_TAG_PROP (4094) of the control.
constexpr const char* TAG_PROPERTY = "widget_tag_4094";

}  // namespace

void widget_tag_set(QObject* obj, int tag)
{
    if (obj)
        obj->setProperty(TAG_PROPERTY, tag);
}

int widget_tag_get(const QObject* obj)
{
    if (!obj)
        return 0;
    // property returns an invalid QVariant when the tag was never set on this object.
    const QVariant v = obj->property(TAG_PROPERTY);
    return v.isValid() ? v.toInt() : 0;
}
