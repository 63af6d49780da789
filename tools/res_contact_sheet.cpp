// Draws every image of the resource volume, all channel icons and a font
// sample onto one PNG, read through the same path as the interface:
// the mounted volume, the FAT reader and Qt's decoders.
//
// usage: kt40_res_sheet OUT.png   (QT_QPA_PLATFORM=offscreen works)
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ui/font_cache.h"
#include "app/ui/res_image.h"
#include "app/res/res_paths.h"
#include "app/res/res_volume.h"

namespace {

// Renders one contact sheet: it mounts the resource volume, gathers file paths under the volume's
// res folder by a recursive walk, and stacks three bands on one image: channel icons in 128x90
// cells, volume images in 158x150 cells, and a font sample at four sizes. Each band's height comes
// from its item count before drawing starts, so the sheet is sized once. The image is then saved
// to the path given as the only argument.
constexpr int SHEET_W = 1280;
const QColor BACKGROUND(0x29, 0x2C, 0x31);
const QColor CELL(0x3A, 0x3E, 0x45);
const QColor TEXT(0xC8, 0xCC, 0xD2);

// Lists a directory's files before descending, so each folder's own files come ahead of its
// subfolders' files. Subfolders named ch_icons are skipped, and a folder that cannot be opened
// adds nothing.
void walk(const std::string& dir, std::vector<std::string>& out)
{
    fat_dir d;
    if (res_opendir(dir, d) < 0)
        return;
    fat_dirent e;
    std::vector<std::string> subdirs;
    while (fat_readdir(d, e) == 1) {
        const std::string path = dir + "/" + e.name;
        if (e.attr & FAT_ATTR_DIRECTORY) {
            if (e.name != "ch_icons")
                subdirs.push_back(path);
        } else {
            out.push_back(path);
        }
    }
    for (const std::string& s : subdirs)
        walk(s, out);
}

// With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is returned;
// "a/b/c.png" gives "c.png".
std::string base_name(const std::string& p) { return p.substr(p.rfind('/') + 1); }

}  // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage; 1 means the mount or the save failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    if (!res_mount())
        return 1;
    res_icons_init();
    font_preload();
    const QFont* label = font_get(12);

    std::vector<std::string> images;
    walk(std::string(1, RES_DRIVE) + ":res", images);

    const int icon_cell_w = 128, icon_cell_h = 90;
    const int icon_cols = SHEET_W / icon_cell_w;
    // Ceiling division: for example, 41 icons in 10 columns (1280 / 128) gives (41 + 9) / 10 = 5
    // rows.
    const int icon_rows = (res_icon_count() + icon_cols - 1) / icon_cols;
    const int img_cell_w = 158, img_cell_h = 150;
    // 1280 / 158 gives 8 columns, leaving 16 px unused at the right.
    const int img_cols = SHEET_W / img_cell_w;
    const int img_rows = (int(images.size()) + img_cols - 1) / img_cols;
    const int font_h = 150;
    // The 40 px gap before the image band holds its heading, which is drawn at top_images - 10.
    const int top_icons = 30, top_images = top_icons + icon_rows * icon_cell_h + 40;
    const int top_font = top_images + img_rows * img_cell_h + 20;

    QImage sheet(SHEET_W, top_font + font_h, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(BACKGROUND);
    QPainter p(&sheet);
    p.setPen(TEXT);
    p.setFont(*font_get(18));
    p.drawText(8, 22, QString("Channel icons (%1, 40 x 40 px, shown as stored)").arg(res_icon_count()));
    p.drawText(8, top_images - 10, QString("Volume images (%1)").arg(images.size()));

    p.setFont(*label);
    for (int i = 0; i < res_icon_count(); ++i) {
        const QRect cell((i % icon_cols) * icon_cell_w + 2, top_icons + (i / icon_cols) * icon_cell_h + 2,
                         icon_cell_w - 4, icon_cell_h - 4);
        p.fillRect(cell, CELL);
        const QImage icon = res_icon_image(i);
        p.drawImage(cell.x() + (cell.width() - icon.width()) / 2, cell.y() + 6, icon);
        // "NN.中文_English.png": index and English name, the Chinese name below
        const QString name = QString::fromStdString(res_icons()[size_t(i)]);
        // Drops the leading index and the extension. For example, "07.X_Bass.png" gives "X_Bass",
        // which is drawn as "7 Bass" with "X" on the line below.
        const QString middle = name.section('.', 1, -2);
        p.drawText(QRect(cell.x(), cell.bottom() - 32, cell.width(), 32), Qt::AlignCenter,
                   QString("%1 %2\n%3").arg(i).arg(middle.section('_', 1)).arg(middle.section('_', 0, 0)));
    }

    for (size_t i = 0; i < images.size(); ++i) {
        const QRect cell(int(i % img_cols) * img_cell_w + 2, top_images + int(i / img_cols) * img_cell_h + 2,
                         img_cell_w - 4, img_cell_h - 4);
        p.fillRect(cell, CELL);
        QImage img = res_image(images[i].c_str());
        // Cells are 154x146, so only images larger than 146x110 are shrunk, keeping their aspect
        // ratio. Smaller ones are drawn at their stored size.
        if (img.width() > cell.width() - 8 || img.height() > cell.height() - 36)
            img = img.scaled(cell.width() - 8, cell.height() - 36, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(cell.x() + (cell.width() - img.width()) / 2, cell.y() + (cell.height() - 30 - img.height()) / 2, img);
        // Loaded again so that the label shows the stored size, not the scaled one.
        const QImage full = res_image(images[i].c_str());
        p.drawText(QRect(cell.x(), cell.bottom() - 30, cell.width(), 30), Qt::AlignCenter | Qt::TextWordWrap,
                   QString("%1 %2x%3").arg(QString::fromStdString(base_name(images[i]))).arg(full.width()).arg(full.height()));
    }

    const char* sample = "主页 分层1 多媒体 系统设置 静音 监听 效果 HOME LAYER1 MEDIA -∞ 0.0dB 1.2kHz";
    int y = top_font + 10;
    for (int px : {12, 16, 24, 30}) {
        const QFont* f = px == 30 ? font_cached(0) : font_get(px);
        p.setFont(*f);
        // y is a baseline. Adding the size before drawing keeps each line's ascent below the
        // previous line.
        y += px + 8;
        p.drawText(8, y, QString("%1 px: %2").arg(px).arg(QString::fromUtf8(sample)));
    }
    p.end();
    // QImage picks the format from the file suffix of the given path.
    if (!sheet.save(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %d icons, %zu images\n", argv[1], res_icon_count(), images.size());
    return 0;
}
