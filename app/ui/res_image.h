// Images of the resource volume for the Qt widgets.
#pragma once
#include <QImage>

// The decoded image at a volume path ("0:res/..."), kept for later calls.
// A missing or undecodable file gives a null image and one console line.
QImage res_image(const char* path);

// Channel icon `index`; the blank icon when the index is outside the list or
// the file is damaged (a transparent picture when even that is missing).
QImage res_icon_image(int index);

// Reads and decodes an image into a picture of its own (premultiplied ARGB,
// ready to be turned and drawn every frame); null when the file cannot be
// opened or decoded.
QImage res_load_decoded(const char* path);

// Forgets the images kept by res_image (after another volume was mounted).
void res_image_cache_clear();

constexpr int RES_ICON_SIZE = 40;
