/*
 * UTF-8 helpers that work on raw bytes. utf8_next decodes one character strictly and is the base
 * of validation and repair; utf8_put and utf8_length encode; utf8_cut shortens text without
 * splitting a character. Malformed input never stops a scan, because each bad byte is consumed on
 * its own.
 */
#include "app/util/text_util.h"

std::string utf8_cut(std::string_view s, size_t max_bytes)
{
    if (s.size() <= max_bytes)
        return std::string(s);
    // s[n] is the first byte dropped; if it continues a character, that whole character is
    // dropped. Example: "aé" (61 C3 A9) cut to 2 bytes: s[2] is A9, so the result is "a".
    size_t n = max_bytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return std::string(s.substr(0, n));
}

bool has_line_break_or_nul(std::string_view s)
{
    // The explicit length of 3 keeps the zero byte in the set; a plain literal would end before
    // it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string trim(std::string_view s)
{
    const char* ws = " \t\r\n\v\f";
    const size_t b = s.find_first_not_of(ws);
    // Blank-only or empty text trims to an empty string.
    if (b == std::string_view::npos)
        return {};
    const size_t e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

void utf8_put(uint32_t cp, char* out)
{
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (cp < 0x80) {
        o[0] = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
        o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
        o[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        o[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
        o[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
}

uint32_t utf8_next(std::string_view s, size_t& i, bool* bad)
{
    auto malformed = [&] {
        ++i;
        if (bad)
            *bad = true;
        return UTF8_REPLACEMENT;
    };
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t need;
    uint32_t cp, min;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        need = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return malformed();
    }
    // The continuation bytes run up to s[i + need], which must lie inside the text. Example: E2 82
    // at the very end fails here.
    if (i + need >= s.size())
        return malformed();
    for (size_t k = 1; k <= need; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return malformed();
        cp = cp << 6 | (b & 0x3F);
    }
    // min refuses overlong forms, such as C0 80 for U+0000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return malformed();
    i += need + 1;
    return cp;
}

bool utf8_valid(std::string_view s)
{
    bool bad = false;
    for (size_t i = 0; i < s.size() && !bad;)
        utf8_next(s, i, &bad);
    return !bad;
}

std::string utf8_repair(std::string_view s)
{
    // Valid text is copied without rebuilding.
    if (utf8_valid(s))
        return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        bool bad = false;
        const uint32_t cp = utf8_next(s, i, &bad);
        if (!bad) {
            out.append(s.substr(at, i - at));
            continue;
        }
        char buf[4];
        utf8_put(cp, buf);
        // Each bad byte becomes the three bytes of U+FFFD, so repaired text can be longer than the
        // input.
        out.append(buf, utf8_length(cp));
    }
    return out;
}

bool name_text_take(std::string_view text, size_t max_bytes, std::string* out)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    *out = utf8_cut(text, max_bytes);
    return true;
}
