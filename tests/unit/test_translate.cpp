/*
 * Exercises the translation layer, which holds one process-wide current language that each test
 * sets first. lang_startup picks a language by name and returns true for "en" and false for
 * "zh-cn", empty and unknown names. lang_lookup maps a Chinese source string to the current
 * table's text or hands back the very pointer it was given, and tr_format translates the format
 * before filling it. The last test registers its own language list and leaves it in place.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/util/translate.h"

namespace {

TEST(Translate, EnglishAndChineseLookups)
{
    EXPECT_TRUE(lang_startup("en"));
    EXPECT_STREQ(lang_lookup("静音"), "MUTE");
    EXPECT_STREQ(lang_lookup("主页"), "HOME");
    EXPECT_FALSE(lang_startup("zh-cn"));
    EXPECT_STREQ(lang_lookup("静音"), "静音");
    EXPECT_FALSE(lang_startup(""));   // empty means zh-cn
    EXPECT_STREQ(lang_current_name(), "zh-cn");
    EXPECT_STREQ(lang_lookup("静音"), "静音");
}

TEST(Translate, UnknownTextsPassUnchanged)
{
    lang_startup("en");
    const char* text = "CH 17 / 3.5 dB";
    // EXPECT_EQ compares pointers here, so an unknown text must come back as the same pointer, not
    // a copy.
    EXPECT_EQ(lang_lookup(text), text);
    lang_startup("zh-cn");
    EXPECT_EQ(lang_lookup(text), text);
}

TEST(Translate, UnknownLanguageKeepsEnglishButNotTheFlag)
{
    // The previous test left zh-cn selected, yet an unknown name switches to English while still
    // returning false.
    EXPECT_FALSE(lang_startup("fr"));
    EXPECT_STREQ(lang_current_name(), "en");
    EXPECT_STREQ(lang_lookup("静音"), "MUTE");
}

TEST(Translate, FormatIsTranslatedBeforeFilling)
{
    lang_startup("en");
    EXPECT_EQ(tr_format("分层%d", 2), "LAYER2");
    EXPECT_EQ(tr_format("链接%d&%d", 1, 2), "LINK1&2");
    lang_startup("zh-cn");
    EXPECT_EQ(tr_format("分层%d", 2), "分层2");
}

TEST(Translate, PairsWithoutTranslationAreSkipped)
{
    lang_startup("en");
    const char* src = "导入失败!: IMPORT FAIL!:";
    EXPECT_EQ(lang_lookup(src), src);
    // "关" appears twice; the first usable pair wins.
    EXPECT_STREQ(lang_lookup("关"), "OFF");
    EXPECT_STREQ(lang_lookup("保存成功!\n重启设备后生效!"),
                 "Configuration saved!\nTake effect after reboot!");
}

TEST(Translate, EnglishTableHasAllPairs)
{
    const language* en = &lang_builtin_list()[0];
    ASSERT_STREQ(en->name, "en");
    int pairs = 0, with_translation = 0;
    for (const lang_pair* p = en->table; p->source; ++p) {
        ++pairs;
        with_translation += p->translation != nullptr;
    }
    // 197 pairs before the null-source terminator, nine of them without a translation.
    EXPECT_EQ(pairs, 197);
    EXPECT_EQ(with_translation, 188);
}

TEST(Translate, LanguageWithoutTableFallsBackToFirstTable)
{
    // The list is static so it outlives the test once registered; "xx" has a null table, and the
    // list ends with an all-null entry.
    static const language list[] = {{"en", lang_builtin_list()[0].table}, {"xx", nullptr}, {nullptr, nullptr}};
    lang_register(list);
    ASSERT_TRUE(lang_select("xx"));
    EXPECT_STREQ(lang_lookup("静音"), "MUTE");
    // A failed select keeps the current language.
    EXPECT_FALSE(lang_select("yy"));
    EXPECT_STREQ(lang_current_name(), "xx");
    lang_register(nullptr);   // an empty list changes nothing
    EXPECT_STREQ(lang_current_name(), "xx");
}

}  // namespace
