/*
 * Checks a typed password against the entry rules and builds the two key=value command texts that
 * carry it.
 */
#include "app/protocol/password_texts.h"

#include "app/util/text_util.h"

password_check password_entry_check(std::string_view text)
{
    // The checks run in this order, so a text with a line break reports bad_character even when it
    // is also too long or holds a space.
    if (has_line_break_or_nul(text))
        return password_check::bad_character;
    if (text.size() > PASSWORD_MAX)
        return password_check::too_long;
    if (text.find(' ') != std::string_view::npos)
        return password_check::has_space;
    return password_check::ok;
}

std::string password_change_text(std::string_view current, std::string_view new_password)
{
    return "CMD=CHGPWD\nPWD=" + std::string(current) + "\nNEWPWD=" + std::string(new_password);
}

std::string lock_command_text(std::string_view password, bool lock)
{
    return "CMD=CHGLOCK\nPWD=" + std::string(password) + "\nLOCK=" + (lock ? "ON" : "OFF");
}
