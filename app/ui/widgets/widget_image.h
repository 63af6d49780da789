// Images the widgets draw (knobs, icons), by resource path such as
// "res/common/img_home.png". One place decides where they are read from.
#pragma once
#include <QImage>

// The decoded image, or a null image when it cannot be read.
QImage widget_image(const char* path);
