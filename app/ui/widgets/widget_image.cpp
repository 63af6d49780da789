/*
 * Reads an image file by path; a null or empty path gives a null image.
 */
#include "app/ui/widgets/widget_image.h"

#include <QString>

QImage widget_image(const char* path)
{
    if (!path || !*path)
        return {};
    return QImage(QString::fromUtf8(path));
}
