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

// A typed name for a buffer of max_bytes: false when it holds a zero byte
// (the mixer's name slots end at the first one, so the rest would be lost
// without a word); else *out is the text cut on a character boundary.
bool name_text_take(std::string_view text, size_t max_bytes, std::string* out);
