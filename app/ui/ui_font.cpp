#include "app/ui/ui_font.h"

#include "app/ui/font_cache.h"

QFont ui_font(int px)
{
    // The volume's font at that size; when the volume has no usable font the
    // cache answers with the screen's default font, which still gets the size.
    QFont f = *font_get(px);
    if (f.pixelSize() != px)
        f.setPixelSize(px);
    return f;
}
