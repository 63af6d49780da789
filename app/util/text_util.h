// Byte-limited text helpers: limits are in bytes and never split a UTF-8 character.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The longest prefix of `s` of at most max_bytes bytes that ends on a
// character boundary.
std::string utf8_cut(std::string_view s, size_t max_bytes);

// True when the text holds "\n", "\r" or a zero byte (refused in key=value texts).
bool has_line_break_or_nul(std::string_view s);

std::string trim(std::string_view s);

constexpr uint32_t UTF8_REPLACEMENT = 0xFFFD;

// Bytes of the UTF-8 form of a code point (at most U+10FFFF).
inline size_t utf8_length(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }
// Writes the UTF-8 form of cp (utf8_length(cp) bytes) at out.
void utf8_put(uint32_t cp, char* out);
// Next code point of UTF-8 text at s[i] (i < s.size()); a malformed sequence
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut
// short) gives U+FFFD for its first byte alone and sets *bad.
uint32_t utf8_next(std::string_view s, size_t& i, bool* bad = nullptr);

// True when every byte of `s` belongs to a well-formed UTF-8 character.
bool utf8_valid(std::string_view s);
// `s` with every malformed byte replaced by U+FFFD, so that any reader (a
// JSON parser, say) accepts it; valid text comes back unchanged.
std::string utf8_repair(std::string_view s);

// A typed name for a buffer of max_bytes: false when it holds a zero byte
// (the mixer's name slots end at the first one, so the rest would be lost
// without a word); else *out is the text cut on a character boundary.
bool name_text_take(std::string_view text, size_t max_bytes, std::string* out);
