// The password rules and the password and lock command texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/protocol/password_texts.h"

namespace {

// Length is measured in bytes, not characters, against a limit of 8. Two CJK characters take 6
// bytes and pass, while three take 9 and are too long. A space anywhere, even leading, is reported
// separately from newline, carriage return or NUL.
TEST(PasswordTexts, EntryRules)
{
    struct row {
        std::string text;
        password_check want;
    };
    const std::vector<row> rows = {
        {"", password_check::ok},
        {"12345678", password_check::ok},
        {"123456789", password_check::too_long},
        {"ab cd", password_check::has_space},
        {" abc", password_check::has_space},
        {"密码", password_check::ok},            // 6 bytes
        {"密码密", password_check::too_long},    // 9 bytes: the mixer keeps 8
        {"ab\ncd", password_check::bad_character},
        {"ab\rcd", password_check::bad_character},
        {std::string("ab\0cd", 5), password_check::bad_character},
    };
    for (const row& r : rows)
        EXPECT_EQ(password_entry_check(r.text), r.want) << r.text;
}

TEST(PasswordTexts, CommandTexts)
{
    // Each text is newline-joined KEY=value lines with no trailing newline. An empty password
    // leaves its value empty, and the lock flag is written as ON or OFF.
    EXPECT_EQ(password_change_text("", "newpw"), "CMD=CHGPWD\nPWD=\nNEWPWD=newpw");
    EXPECT_EQ(password_change_text("old", ""), "CMD=CHGPWD\nPWD=old\nNEWPWD=");
    EXPECT_EQ(lock_command_text("pw", true), "CMD=CHGLOCK\nPWD=pw\nLOCK=ON");
    EXPECT_EQ(lock_command_text("", false), "CMD=CHGLOCK\nPWD=\nLOCK=OFF");
}

}  // namespace
