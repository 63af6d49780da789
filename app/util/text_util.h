// Byte-limited text helpers: limits are in bytes and never split a UTF-8 character.
#pragma once
#include <string>
#include <string_view>

// The longest prefix of `s` of at most max_bytes bytes that ends on a
// character boundary.
std::string utf8_cut(std::string_view s, size_t max_bytes);

// True when the text holds "\n", "\r" or a zero byte (refused in key=value texts).
bool has_line_break_or_nul(std::string_view s);

std::string trim(std::string_view s);
