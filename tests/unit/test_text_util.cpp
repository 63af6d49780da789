// UTF-8 text from outside: repair of malformed bytes, and byte limits of
// names (a cut never splits a character, a zero byte is refused).
#include <gtest/gtest.h>

#include <string>

#include "app/util/text_util.h"

namespace {

// Each malformed byte becomes one U+FFFD; the result is always valid.
TEST(Utf8Repair, KeepsValidTextAndReplacesEachMalformedByte)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct row {
        const char* what;
        std::string in;
        bool valid;
        std::string repaired;
    };
    const row rows[] = {
        {"ASCII", "Kick 1", true, "Kick 1"},
        {"Chinese", "\xE9\xBC\x93", true, "\xE9\xBC\x93"},
        {"four-byte character", "\xF0\x9F\x8E\xB8", true, "\xF0\x9F\x8E\xB8"},
        {"a U+FFFD that was sent", fffd, true, fffd},
        {"stray continuation byte", "a\x80z", false, "a" + fffd + "z"},
        {"lone lead byte at the end", "ab\xE4", false, "ab" + fffd},
        {"cut three-byte character", "\xE4\xB8z", false, fffd + fffd + "z"},
        {"overlong slash", "\xC0\xAF", false, fffd + fffd},
        {"surrogate", "\xED\xA0\x80", false, fffd + fffd + fffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},
        {"byte 0xFF", "\xFF", false, fffd},
    };
    for (const row& r : rows) {
        EXPECT_EQ(utf8_valid(r.in), r.valid) << r.what;
        const std::string out = utf8_repair(r.in);
        EXPECT_EQ(out, r.repaired) << r.what;
        EXPECT_TRUE(utf8_valid(out)) << r.what;
    }
}

TEST(TextUtil, NameTextTakeCutsOnCharacterBoundaries)
{
    using namespace std::string_literals;
    struct row {
        std::string text;
        size_t max;
        bool taken;
        std::string out;
    };
    const std::string ten_zh = "一二三四五六七八九十";   // 30 bytes, 3 per character
    const row rows[] = {
        {"Vocal", 31, true, "Vocal"},
        {"", 31, true, ""},
        {std::string(31, 'x'), 31, true, std::string(31, 'x')},
        {std::string(40, 'x'), 31, true, std::string(31, 'x')},
        {ten_zh + "a", 31, true, ten_zh + "a"},            // exactly 31 bytes
        {ten_zh + "十", 31, true, ten_zh},                 // the 11th character would need bytes 31-33
        {"a" + ten_zh, 31, true, "a" + ten_zh},
        {"ab" + ten_zh, 31, true, "ab" + ten_zh.substr(0, 27)},
        {"\xF0\x9F\x8E\xA4 mic", 3, true, ""},             // a 4-byte character does not fit in 3
        {std::string(21, 'x') + ten_zh + ten_zh, 64, true, std::string(21, 'x') + ten_zh + ten_zh.substr(0, 12)},
        {"Kick\0drum"s, 31, false, ""},
        {"\0"s, 31, false, ""},
        {std::string(40, 'x') + "\0"s, 31, false, ""},    // refused even beyond the cut
    };
    for (const row& r : rows) {
        std::string out = "untouched";
        EXPECT_EQ(name_text_take(r.text, r.max, &out), r.taken) << r.text.size() << " bytes";
        EXPECT_EQ(out, r.taken ? r.out : "untouched") << r.text.size() << " bytes";
    }
}

}  // namespace
