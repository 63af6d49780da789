// RGB565 colour constants as Qt colours (exact expansion, see color565.h).
#pragma once
#include <QColor>

#include "app/ui/widgets/color565.h"

inline QColor qcolor565(color565 c, int alpha = 255)
{
    QColor q = QColor::fromRgb(rgb565_to_rgb888(c));
    q.setAlpha(alpha);
    return q;
}
