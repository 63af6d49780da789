#include "app/util/text_util.h"

std::string utf8_cut(std::string_view s, size_t max_bytes)
{
    if (s.size() <= max_bytes)
        return std::string(s);
    size_t n = max_bytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return std::string(s.substr(0, n));
}

bool has_line_break_or_nul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string trim(std::string_view s)
{
    const char* ws = " \t\r\n\v\f";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    const size_t e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

bool name_text_take(std::string_view text, size_t max_bytes, std::string* out)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    *out = utf8_cut(text, max_bytes);
    return true;
}
