// The texts of the mixer's password and surface lock: the entry rules of a
// typed password and the two command texts (command 58). The mixer judges
// the password; the surface only collects it and keeps it out of any text
// it could break.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A password holds at most this many bytes (the mixer's buffer).
constexpr size_t PASSWORD_MAX = 8;

enum class password_check {
    ok,
    too_long,        // more than PASSWORD_MAX bytes
    has_space,
    bad_character,   // a line break or a zero byte would break the key=value text
};

// The rules of the password dialog's fields; an empty text is accepted.
password_check password_entry_check(std::string_view text);

// "CMD=CHGPWD\nPWD=<current>\nNEWPWD=<new>".
std::string password_change_text(std::string_view current, std::string_view new_password);
// "CMD=CHGLOCK\nPWD=<password>\nLOCK=ON" (lock) or "...LOCK=OFF" (unlock).
std::string lock_command_text(std::string_view password, bool lock);
