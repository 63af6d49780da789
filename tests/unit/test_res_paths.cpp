// Drive "0:", the path buffer, the channel icon list and the font look-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/res/res_paths.h"
#include "app/res/res_volume.h"

namespace {

std::vector<uint8_t> load(const char* name)
{
    std::ifstream in(std::string(KT40_RES_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Each test starts from the built-in volume and leaves it mounted again.
class ResPaths : public ::testing::Test {
protected:
    // The tests mount other images, and the icon list and font path depend on the mounted volume.
    // TearDown therefore remounts the built-in volume and rebuilds the list.
    void SetUp() override { ASSERT_TRUE(res_mount()); }
    void TearDown() override
    {
        res_mount();
        res_icons_init();
    }
};

TEST_F(ResPaths, ResPathPrefixesTheDriveIntoOneSharedBuffer)
{
    EXPECT_STREQ(res_path("res/media/png_icon_play.png"), "0:res/media/png_icon_play.png");
    const char* a = res_path("res/common/img_back.png");
    const char* b = res_path("res/common/img_home.png");
    // Both pointers point into one shared buffer, so a caller must copy the text before the next
    // res_path call.
    EXPECT_EQ(a, b);  // the second call overwrites the first's text
    EXPECT_STREQ(a, "0:res/common/img_home.png");

    const std::string long_rel(400, 'x');
    // A 400-byte name is cut to fit the buffer: RES_PATH_MAX - 1 characters plus the terminator.
    EXPECT_EQ(std::strlen(res_path(long_rel.c_str())), RES_PATH_MAX - 1);
}

TEST_F(ResPaths, BuiltInVolumeHasSixtyIconsInNumberOrder)
{
    res_icons_init();
    // Sixty entries: the blank icon at index 0 and numbered icons 01 to 59.
    ASSERT_EQ(res_icon_count(), 60);
    const auto& icons = res_icons();
    EXPECT_EQ(icons[0], "!BLANK.PNG");
    EXPECT_EQ(icons[1], "01.消除_Clear.png");
    EXPECT_EQ(icons[13], "13.底鼓(大鼓)_Kick.png");
    EXPECT_EQ(icons[59], "59.右_Right.png");
    // Each icon i starts with its two-digit number and a dot, so an icon's index equals its
    // number.
    for (int i = 1; i < 60; ++i) {
        char number[4];
        std::snprintf(number, sizeof number, "%02d.", i);
        EXPECT_EQ(icons[size_t(i)].compare(0, 3, number), 0) << icons[size_t(i)];
    }
    EXPECT_STREQ(res_icon_path(1), "0:res/ch_icons/01.消除_Clear.png");
    // An index equal to the count, or a negative one, falls back to the lowercase blank path.
    EXPECT_STREQ(res_icon_path(60), "0:res/ch_icons/!blank.png");  // index == count
    EXPECT_STREQ(res_icon_path(-1), "0:res/ch_icons/!blank.png");
    fat_file f;
    // Opening the lowercase path finds "!BLANK.PNG", which shows that name lookup ignores case.
    EXPECT_EQ(res_open(res_icon_path(60), f), 0);  // the blank icon is found whatever its case

    EXPECT_STREQ(res_font_path(), "0:font/kt40_ui.ttf");
    std::vector<uint8_t> font;
    ASSERT_TRUE(res_read_file(res_font_path(), font));
    EXPECT_GT(font.size(), 500000u);
}

TEST_F(ResPaths, IconListKeepsPngNamesOfAnyCaseOnly)
{
    const auto img = load("fixture_icons.img");
    ASSERT_TRUE(res_mount_image(img.data(), img.size()));
    std::vector<std::string> all;
    fat_dir d;
    ASSERT_EQ(res_opendir("0:res/ch_icons", d), 0);
    // fat_readdir returns 1 for each entry. The six entries include names the icon list leaves
    // out.
    for (fat_dirent e; fat_readdir(d, e) == 1;)
        all.push_back(e.name);
    EXPECT_EQ(all.size(), 6u);
    EXPECT_NE(std::find(all.begin(), all.end(), "a.pn"), all.end());

    res_icons_init();
    // "a.pn" (four characters ending ".pn"), "x.p" and "notes.txt" are left out
    const std::vector<std::string> want = {"!BLANK.PNG", "02.two.PNG", "10.ten.png"};
    // The kept names all end in ".png" in any case. "02.two.PNG" is index 1, and index 3 equals
    // the count, so it maps to the blank path.
    EXPECT_EQ(res_icons(), want);
    EXPECT_STREQ(res_icon_path(1), "0:res/ch_icons/02.two.PNG");
    EXPECT_STREQ(res_icon_path(3), "0:res/ch_icons/!blank.png");
    // the first ".ttf" file of the font folder; the folder "dir.ttf" is no font
    EXPECT_STREQ(res_font_path(), "0:font/Second.TTF");
}

TEST_F(ResPaths, VolumeWithoutIconsOrFont)
{
    const auto img = load("fixture_bare.img");
    ASSERT_TRUE(res_mount_image(img.data(), img.size()));
    res_icons_init();
    EXPECT_EQ(res_icon_count(), 0);
    EXPECT_STREQ(res_icon_path(0), "0:res/ch_icons/!blank.png");
    // With no font on the volume the path is nullptr, so callers must check it before use.
    EXPECT_EQ(res_font_path(), nullptr);
}

TEST_F(ResPaths, DamagedVolumeLeavesEverythingEmpty)
{
    std::vector<uint8_t> img(res_volume_image(), res_volume_image() + res_volume_image_size());
    img[510] = 0;  // no boot record
    // A failed mount leaves nothing mounted, so the icon list, the font path and every file read
    // come back empty.
    EXPECT_FALSE(res_mount_image(img.data(), img.size()));
    EXPECT_FALSE(res_mounted());
    res_icons_init();
    EXPECT_EQ(res_icon_count(), 0);
    EXPECT_EQ(res_font_path(), nullptr);
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(res_read_file("0:res/common/img_back.png", out));
    // A failed read clears the output vector instead of leaving its old bytes.
    EXPECT_TRUE(out.empty());
}

TEST_F(ResPaths, OnlyDriveZeroIsServed)
{
    std::vector<uint8_t> a, b;
    EXPECT_TRUE(res_read_file("0:res/common/img_back.png", a));
    // A path without a drive reads from "0:"; any other drive letter or number is refused.
    EXPECT_TRUE(res_read_file("res/common/img_back.png", b));  // "0:" is the current drive
    EXPECT_EQ(a, b);
    EXPECT_FALSE(res_read_file("1:res/common/img_back.png", b));
    EXPECT_FALSE(res_read_file("C:res/common/img_back.png", b));
}

TEST_F(ResPaths, BuiltInPicturesTakeTheirSizeFromThePngHeader)
{
    res_icons_init();
    EXPECT_EQ(res_img_logo_small.w, 140);
    EXPECT_EQ(res_img_logo_small.h, 36);
    EXPECT_EQ(res_img_logo.w, 160);
    EXPECT_EQ(res_img_logo.h, 64);
    EXPECT_EQ(res_img_app_icon.w, 116);
    EXPECT_EQ(res_img_app_icon.h, 116);

    int w = -1, h = -1;
    // Twenty-three bytes are too short to hold the size. Failures leave w and h untouched, which
    // the -1 check below confirms.
    EXPECT_FALSE(png_header_size(res_img_logo.data, 23, w, h));  // too short for IHDR
    const uint8_t not_png[24] = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_FALSE(png_header_size(not_png, sizeof not_png, w, h));
    EXPECT_FALSE(png_header_size(nullptr, 100, w, h));
    EXPECT_EQ(w, -1);
}

}  // namespace

// Names have the form A.B_C.ext. The false flag returns B (the Chinese part) and the true flag
// returns C (the English part), and any malformed name gives "" for both. For "12.a_b_c.png", B
// stops at the first "_" ("a") and C runs to the last "." ("b_c").
TEST(ResIconLabel, ChineseOrEnglishPartOfTheFileName)
{
    struct row {
        const char* name;
        const char* zh;
        const char* en;
    };
    const row rows[] = {
        {"02.微笑_Smile.png", "微笑", "Smile"},
        {"07.男+女_Male & Female.png", "男+女", "Male & Female"},
        {"19.打击乐_Perc..png", "打击乐", "Perc."},       // C runs to the last "."
        {"12.a_b_c.png", "a", "b_c"},                    // B ends at the first "_"
        {"!BLANK.PNG", "", ""},                          // no "_"
        {"nodot_name", "", ""},                          // no "."
        {"a_b.c_d.png", "", ""},                         // "_" before the first "."
        {"01._Clear.png", "", ""},                       // empty B
        {"01.Clear_.png", "", ""},                       // empty C
        {".x_y.png", "", ""},                            // empty A
        {"01.x_ypng", "", ""},                           // no "." after the "_"
    };
    for (const row& r : rows) {
        EXPECT_EQ(res_icon_label(r.name, false), r.zh) << r.name;
        EXPECT_EQ(res_icon_label(r.name, true), r.en) << r.name;
    }
    // Part limits: A up to 31 bytes, B and C up to 127.
    const std::string a31(31, '1'), b127(127, 'b');
    EXPECT_EQ(res_icon_label(a31 + "." + b127 + "_C.png", false), b127);
    EXPECT_EQ(res_icon_label(a31 + "1.B_C.png", false), "");
    EXPECT_EQ(res_icon_label("1." + b127 + "b_C.png", true), "");
    EXPECT_EQ(res_icon_label("1.B_" + b127 + "c.png", true), "");
}

TEST_F(ResPaths, EveryNumberedIconOfTheVolumeHasBothLabels)
{
    res_icons_init();
    ASSERT_GT(res_icon_count(), 1);
    // The blank icon at index 0 has no label; every numbered icon must have both.
    EXPECT_EQ(res_icon_label(res_icons()[0], false), "");   // the blank icon
    for (int i = 1; i < res_icon_count(); ++i) {
        EXPECT_FALSE(res_icon_label(res_icons()[size_t(i)], false).empty()) << res_icons()[size_t(i)];
        EXPECT_FALSE(res_icon_label(res_icons()[size_t(i)], true).empty()) << res_icons()[size_t(i)];
    }
}
