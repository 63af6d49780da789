// Fonts and images from the resource volume, as the widgets get them.
#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ui/font_cache.h"
#include "app/ui/res_image.h"
#include "app/res/res_paths.h"
#include "app/res/res_volume.h"

namespace {

// Reads a whole fixture file into bytes. If the file cannot be opened, the stream is already
// failed, so the returned vector is empty.
std::vector<uint8_t> load(const char* name)
{
    std::ifstream in(std::string(KT40_RES_FIXTURE_DIR) + "/" + name, std::ios::binary);
    // The braced second argument is a default-constructed istreambuf_iterator, which is the
    // end-of-stream marker, so the range runs to the end of the file. Binary mode keeps every byte
    // unchanged.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Runs restore before and after each test. A test that mounts another volume or points the default
// font at its own widget therefore leaves nothing behind for the next one.
class ResUi : public ::testing::Test {
protected:
    void SetUp() override { restore(); }
    void TearDown() override { restore(); }
    // The caches are emptied before the volume is mounted again, and the icons are set up after
    // the mount. The icon test below uses the same order when it swaps volumes.
    static void restore()
    {
        font_cache_reset();
        // FontDefaultFollowsScreen passes a QWidget that lives on its own stack frame, so the
        // pointer has to be dropped before that widget is gone.
        font_set_screen(nullptr);
        res_image_cache_clear();
        res_mount();
        res_icons_init();
    }
};

// The same size asked twice gives the same pointer, held in the cache under that size, while a
// neighbouring size gets a separate object.
TEST_F(ResUi, FontGetCachesOneFontPerSize)
{
    const QFont* a = font_get(16, 0);
    const QFont* b = font_get(16, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, font_default());
    EXPECT_EQ(a->pixelSize(), 16);
    EXPECT_EQ(a->family(), "KT40 UI");
    EXPECT_EQ(font_cached(16), a);
    EXPECT_NE(font_get(17), a);

    // the font holds the interface's Chinese and Latin text
    QFontMetrics m(*a);
    // inFontUcs4 asks the loaded font itself, not a fallback, whether it has each glyph. QFontInfo
    // then confirms which family Qt actually resolved.
    for (char32_t c : {U'主', U'页', U'静', U'音', U'A', U'z', U'0', U'∞'})
        EXPECT_TRUE(m.inFontUcs4(c)) << uint32_t(c);
    EXPECT_EQ(QFontInfo(*a).family(), "KT40 UI");
}

// Once a screen widget is set, the default font is that widget's font, 13 px here. Sizes 0, 65, -1
// and 1000 all return it, while 1 and 64 still give real fonts of that pixel size.
TEST_F(ResUi, SizesOutsideTheTableGiveTheScreensFontUncached)
{
    QWidget screen;
    QFont f("Sans");
    f.setPixelSize(13);
    screen.setFont(f);
    font_set_screen(&screen);
    for (int size : {0, 65, -1, 1000}) {
        const QFont* d = font_get(size, 0);
        EXPECT_EQ(d, font_default()) << size;
        EXPECT_EQ(d->pixelSize(), 13) << size;
    }
    // font_get(0) returns the default without filling entry 0 of the cache; entry 0 is only filled
    // by font_preload.
    EXPECT_EQ(font_cached(0), nullptr);
    EXPECT_EQ(font_get(64)->pixelSize(), 64);
    EXPECT_EQ(font_get(1)->pixelSize(), 1);
}

TEST_F(ResUi, PreloadFillsTheNamedSizesAndEntryZero)
{
    font_preload();
    // font_10 … font_24 step by two, so index i maps to size 10 + 2·i; for example i = 3 gives 16.
    const QFont* named[] = {font_10, font_12, font_14, font_16, font_18, font_20, font_22, font_24};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(named[i], nullptr);
        EXPECT_EQ(named[i], font_get(10 + 2 * i));
        EXPECT_EQ(named[i]->pixelSize(), 10 + 2 * i);
    }
    ASSERT_NE(font_cached(0), nullptr);
    // After preload, entry 0 holds a 30 px font, although asking font_get for size 0 still returns
    // the default.
    EXPECT_EQ(font_cached(0)->pixelSize(), 30);
    EXPECT_EQ(font_get(30)->pixelSize(), 30);
}

TEST_F(ResUi, MissingFontFallsBackWithoutCaching)
{
    const auto img = load("fixture_bare.img");
    ASSERT_TRUE(res_mount_image(img.data(), img.size()));
    // The cache is reset after the bare volume is mounted, so no font loaded from the earlier
    // volume survives. Every lookup must then go to the bare volume.
    font_cache_reset();
    EXPECT_EQ(font_get(16), font_default());
    EXPECT_EQ(font_cached(16), nullptr);
    font_preload();
    EXPECT_EQ(font_16, font_default());
    // A failed lookup stores nothing, so every entry from 0 to FONT_SIZE_MAX stays null. After
    // preload, the named pointers are set to the default font.
    for (int i = 0; i <= FONT_SIZE_MAX; ++i)
        EXPECT_EQ(font_cached(i), nullptr) << i;
}

TEST_F(ResUi, AFailedSizeIsTriedAgainOnALaterRequest)
{
    const auto img = load("fixture_bare.img");
    ASSERT_TRUE(res_mount_image(img.data(), img.size()));
    font_cache_reset();
    // Two failed requests print the warning only once, yet the failure is not remembered as a
    // result. Mounting the full volume afterwards lets the very next request load the font and
    // cache it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(font_get(16), font_default());
    EXPECT_EQ(font_get(16), font_default());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "font: no font file on the resource volume\n")
        << "told once";
    // A volume with the font, mounted later, serves the next request.
    ASSERT_TRUE(res_mount());
    const QFont* f = font_get(16);
    EXPECT_NE(f, font_default());
    EXPECT_EQ(f->family(), "KT40 UI");
    EXPECT_EQ(font_cached(16), f);
}

TEST_F(ResUi, EveryVolumeImageDecodes)
{
    // Walks the volume breadth first: found subdirectories are appended to dirs. The index loop
    // keeps working while push_back grows the vector, where a range-for could be invalidated.
    std::vector<std::string> dirs{"0:res"};
    int images = 0;
    for (size_t i = 0; i < dirs.size(); ++i) {
        fat_dir d;
        ASSERT_EQ(res_opendir(dirs[i], d), 0) << dirs[i];
        // fat_readdir returns 1 for each entry it fills in; any other value ends that directory.
        for (fat_dirent e; fat_readdir(d, e) == 1;) {
            const std::string path = dirs[i] + "/" + e.name;
            if (e.attr & FAT_ATTR_DIRECTORY) {
                dirs.push_back(path);
                continue;
            }
            EXPECT_FALSE(res_image(path.c_str()).isNull()) << path;
            ++images;
        }
    }
    // Adding or removing any image file on the volume changes this total.
    EXPECT_EQ(images, 60 + 64);
    EXPECT_EQ(res_image(res_path("res/assets/slider/normal/img_slider_grey.png")).size(), QSize(44, 24));
    EXPECT_EQ(res_image(res_path("res/assets/slider/small/img_slider_red.png")).size(), QSize(28, 16));
    EXPECT_EQ(res_icon_image(12).size(), QSize(RES_ICON_SIZE, RES_ICON_SIZE));
}

TEST_F(ResUi, MissingOrDamagedImagesGiveTheBlankIcon)
{
    // Icon 0 is the fully transparent blank; out-of-range indices such as 60 and -5 return that
    // same image.
    const QImage blank = res_icon_image(0);
    ASSERT_FALSE(blank.isNull());
    EXPECT_EQ(res_icon_image(60), blank);
    EXPECT_EQ(res_icon_image(-5), blank);
    EXPECT_EQ(qAlpha(blank.pixel(20, 20)), 0);

    // A missing path gives a null image from both res_image and res_load_decoded; only the icon
    // lookup substitutes a picture.
    EXPECT_TRUE(res_image("0:res/common/no_such.png").isNull());
    EXPECT_TRUE(res_load_decoded("0:res/common/no_such.png").isNull());

    // a volume whose icon file holds no picture (the fixture's files are empty)
    const auto img = load("fixture_icons.img");
    ASSERT_TRUE(res_mount_image(img.data(), img.size()));
    // The image cache is cleared and the icons are set up again so that icon 1 is read from the
    // new volume. Its file does not decode, so a transparent square of RES_ICON_SIZE comes back.
    res_image_cache_clear();
    res_icons_init();
    const QImage fallback = res_icon_image(1);
    EXPECT_EQ(fallback.size(), QSize(RES_ICON_SIZE, RES_ICON_SIZE));
    EXPECT_EQ(qAlpha(fallback.pixel(0, 0)), 0);

    // no volume at all
    res_unmount();
    res_image_cache_clear();
    EXPECT_TRUE(res_image(res_path("res/common/img_back.png")).isNull());
    EXPECT_EQ(res_icon_image(3).size(), QSize(RES_ICON_SIZE, RES_ICON_SIZE));
}

TEST_F(ResUi, LoadDecodedKeepsPixelsReadyToDraw)
{
    const QImage body = res_load_decoded(res_path("res/media/img_disc_body.png"));
    ASSERT_FALSE(body.isNull());
    EXPECT_EQ(body.size(), QSize(96, 96));
    // ARGB32 premultiplied is the format QPainter draws fastest, so no conversion happens when
    // painting.
    EXPECT_EQ(body.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(body.pixel(0, 0)), 0);      // round record: corners are clear
    EXPECT_EQ(qAlpha(body.pixel(48, 48)), 255);
    const QImage arm = res_load_decoded(res_path("res/media/img_disc_tonearm.png"));
    EXPECT_EQ(arm.size(), QSize(100, 48));
    EXPECT_GT(qAlpha(arm.pixel(89, 12)), 0);      // the pivot
}

}  // namespace
