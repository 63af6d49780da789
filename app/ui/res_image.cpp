/*
 * Loads images from the resource volume as QImage. res_image keeps every result, null ones
 * included, in one process-wide cache keyed by the path text. res_load_decoded bypasses that
 * cache, and res_image_cache_clear empties it.
 */
#include "app/ui/res_image.h"

#include <QHash>
#include <cstdio>
#include <vector>

#include "app/res/res_paths.h"
#include "app/res/res_volume.h"

namespace {

QHash<QByteArray, QImage>& cache()
{
    // A function-local static, built on the first call.
    static QHash<QByteArray, QImage> images;
    return images;
}

QImage decode(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!res_read_file(path, bytes)) {
        std::printf("resource: cannot open %s\n", path);
        return {};
    }
    QImage img;
    if (!img.loadFromData(bytes.data(), int(bytes.size()))) {
        std::printf("resource: cannot decode %s\n", path);
        return {};
    }
    return img;
}

}  // namespace

QImage res_image(const char* path)
{
    const QByteArray key(path);
    auto it = cache().constFind(key);
    if (it != cache().constEnd())
        return *it;
    QImage img = decode(path);
    cache().insert(key, img);  // failures too: one console line per path
    return img;
}

QImage res_icon_image(int index)
{
    // The fallbacks are the icon path for index -1, then a transparent RES_ICON_SIZE square; both
    // lookups go through the cache, so each failing path prints once.
    QImage img = res_image(res_icon_path(index));
    if (img.isNull())
        img = res_image(res_icon_path(-1));
    if (img.isNull()) {
        img = QImage(RES_ICON_SIZE, RES_ICON_SIZE, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
    }
    return img;
}

QImage res_load_decoded(const char* path)
{
    QImage img = decode(path);
    if (img.isNull())
        return img;
    // The converted image is a separate copy, not an entry of the cache.
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void res_image_cache_clear() { cache().clear(); }
