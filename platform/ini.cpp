#include "platform/ini.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "app/util/text_util.h"
#include "platform/atomic_file.h"

namespace {

constexpr size_t INI_MAX_FILE = 1 << 20;   // a settings file is tiny; refuse to slurp more

bool iequal(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// complete (when given) is cleared for a file longer than the limit.
bool read_lines(const std::string& path, std::vector<std::string>& lines, bool* complete = nullptr)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::string content;
    content.resize(INI_MAX_FILE);
    f.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<size_t>(f.gcount()));
    if (complete)
        *complete = f.peek() == std::char_traits<char>::eof();
    std::istringstream ss(content);
    std::string line;
    while (std::getline(ss, line))
        lines.push_back(line);
    return true;
}

// Section name of a "[name]" line, or false.
bool section_of(const std::string& line, std::string& name)
{
    const std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    name = trim(std::string_view(t).substr(1, t.size() - 2));
    return true;
}

bool key_value_of(const std::string& line, std::string& key, std::string& value)
{
    const std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#')
        return false;
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = trim(std::string_view(t).substr(0, eq));
    value = trim(std::string_view(t).substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return !key.empty();
}

}  // namespace

std::string ini_read(const std::string& path, const std::string& section, const std::string& key,
                     size_t max_bytes, const std::string& def)
{
    std::vector<std::string> lines;
    if (!read_lines(path, lines))
        return def;
    bool in_section = false;
    for (const std::string& line : lines) {
        std::string name, k, v;
        if (section_of(line, name)) {
            in_section = iequal(name, section);
            continue;
        }
        if (in_section && key_value_of(line, k, v) && iequal(k, key)) {
            // Zero bytes would end the value in a C buffer: stop there too.
            v = v.substr(0, v.find('\0'));
            return utf8_cut(v, max_bytes);
        }
    }
    return def;
}

bool ini_write(const std::string& path, const std::string& section, const std::string& key,
               const std::string& value)
{
    if (has_line_break_or_nul(value) || has_line_break_or_nul(key) || key.find('=') != std::string::npos)
        return false;
    std::vector<std::string> lines;
    bool complete = true;
    // A file that exists but cannot be read whole is never replaced: its
    // other keys and comments would be lost.
    if (!read_lines(path, lines, &complete) && ::access(path.c_str(), F_OK) == 0)
        return false;
    if (!complete)
        return false;
    const std::string entry = key + "=" + value;
    bool in_section = false;
    bool written = false;
    ptrdiff_t section_end = -1;   // index after the last line of the section
    for (size_t i = 0; i < lines.size() && !written; ++i) {
        std::string name, k, v;
        if (section_of(lines[i], name)) {
            in_section = iequal(name, section);
            if (in_section)
                section_end = static_cast<ptrdiff_t>(i) + 1;
            continue;
        }
        if (!in_section)
            continue;
        if (key_value_of(lines[i], k, v) && iequal(k, key)) {
            lines[i] = entry;
            written = true;
        } else if (!trim(lines[i]).empty()) {
            section_end = static_cast<ptrdiff_t>(i) + 1;
        }
    }
    if (!written) {
        if (section_end < 0) {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + section_end, entry);
        }
    }
    std::string out;
    for (const std::string& l : lines) {
        out += l;
        out += '\n';
    }
    return atomic_write_file(path, out.data(), out.size());
}
