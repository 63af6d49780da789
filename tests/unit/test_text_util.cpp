#include <gtest/gtest.h>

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

}  // namespace
