#include "app/ui/ui_font.h"

QFont ui_font(int px)
{
    // Qt's default family with the pixel size; the font cache of the resource
    // volume replaces this when it is available.
    QFont f;
    f.setPixelSize(px);
    return f;
}
