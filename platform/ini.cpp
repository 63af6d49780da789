/*
 * Reads and writes INI settings as a list of text lines. split_lines turns the text into that
 * list, dropping a leading BOM and, when the file was cut at the size limit, the possibly cut last
 * line. lookup and set_key walk the list with the same rules for sections, comments, key=value
 * lines and over-long lines, so a value written is found again by a read. The file functions wrap
 * these with read_regular_file and atomic_write_file, the _text functions work on text already in
 * memory, and ini_problems reports what the reading skips.
 */
#include "platform/ini.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "app/util/text_util.h"
#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace {

// read_regular_file reads at most this much (1 MiB) and reports through `more` whether the file
// goes on.
constexpr size_t INI_MAX_FILE = 1 << 20;   // a settings file is tiny; refuse to slurp more
constexpr size_t INI_MAX_LINE = 4096;      // no key or value comes near this
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// Sizes must match first; each byte is then compared after std::tolower.
bool iequal(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

struct ini_text {
    std::vector<std::string> lines;
    bool bom = false;        // some editors save one; it is not part of the first line
    bool complete = true;    // false: the file is longer than INI_MAX_FILE
};

// Splits on '\n' only: "a\n\nb" gives "a", "", "b", and "a\n" gives just "a", with no empty last
// line.
ini_text split_lines(std::string_view content, bool complete)
{
    ini_text t;
    t.complete = complete;
    if (content.substr(0, UTF8_BOM.size()) == UTF8_BOM) {
        t.bom = true;
        content.remove_prefix(UTF8_BOM.size());
    }
    while (!content.empty()) {
        const size_t nl = content.find('\n');
        t.lines.emplace_back(content.substr(0, nl));
        // No newline left: this was the last line.
        content = nl == std::string_view::npos ? std::string_view{} : content.substr(nl + 1);
    }
    // The last line of a file cut at the limit may itself be cut.
    if (!t.complete && !t.lines.empty())
        t.lines.pop_back();
    return t;
}

file_read read_file_lines(const std::string& path, ini_text& t)
{
    std::string content;
    bool more = false;
    const file_read r = read_regular_file(path, INI_MAX_FILE, content, &more);
    if (r == file_read::ok)
        t = split_lines(content, !more);
    return r;
}

bool read_lines(const std::string& path, ini_text& t) { return read_file_lines(path, t) == file_read::ok; }

// Section name of a "[name]" line, or false.
bool section_of(const std::string& line, std::string& name)
{
    const std::string t = trim(line);
    // "[x]" is the shortest header with a name; "[]" gives an empty name.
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
    // One pair of matching quotes is removed: 'x' and "x" become x, while "x' is kept as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // A line like "=v" has no key and is not a setting.
    return !key.empty();
}

std::string lookup(const ini_text& t, const std::string& section, const std::string& key, size_t max_bytes,
                   const std::string& def)
{
    bool in_section = false;
    for (const std::string& line : t.lines) {
        // An over-long line is no setting; the lines after it still count.
        if (line.size() > INI_MAX_LINE)
            continue;
        std::string name, k, v;
        if (section_of(line, name)) {
            // A later header leaves the section; the same header again re-enters it.
            in_section = iequal(name, section);
            continue;
        }
        // The first matching key in the section wins.
        if (in_section && key_value_of(line, k, v) && iequal(k, key)) {
            // Zero bytes would end the value in a C buffer: stop there too.
            v = v.substr(0, v.find('\0'));
            return utf8_cut(v, max_bytes);
        }
    }
    return def;
}

// The text with `key` set; false when the key or value cannot be stored.
bool set_key(ini_text& t, const std::string& section, const std::string& key, const std::string& value,
             std::string& out)
{
    // An '=' in the key would make the written line read back with a different key.
    if (has_line_break_or_nul(value) || has_line_break_or_nul(key) || key.find('=') != std::string::npos)
        return false;
    std::vector<std::string>& lines = t.lines;
    const std::string entry = key + "=" + value;
    bool in_section = false;
    bool written = false;
    // After the header or after the section's last non-blank line, so a new key follows the
    // existing ones and comes before blank lines: "[app]", "A=1", "", "[x]" gives index 2, and B=2
    // lands between "A=1" and "".
    ptrdiff_t section_end = -1;   // index after the last line of the section
    // Stops at the first key replaced; later duplicates stay as they are.
    for (size_t i = 0; i < lines.size() && !written; ++i) {
        std::string name, k, v;
        if (lines[i].size() > INI_MAX_LINE)
            continue;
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
            // No such section: a new header and the entry go at the end of the file.
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + section_end, entry);
        }
    }
    // The BOM is written back if there was one, and every line, the last too, ends with '\n'.
    out.assign(t.bom ? UTF8_BOM : std::string_view{});
    for (const std::string& l : lines) {
        out += l;
        out += '\n';
    }
    return true;
}

}  // namespace

std::string ini_read_text(std::string_view content, const std::string& section, const std::string& key,
                          size_t max_bytes, const std::string& def)
{
    // Text in memory is never cut, so its last line is kept.
    return lookup(split_lines(content, true), section, key, max_bytes, def);
}

bool ini_write_text(std::string_view content, const std::string& section, const std::string& key,
                    const std::string& value, std::string& out)
{
    ini_text t = split_lines(content, true);
    return set_key(t, section, key, value, out);
}

std::string ini_read(const std::string& path, const std::string& section, const std::string& key,
                     size_t max_bytes, const std::string& def)
{
    ini_text t;
    if (!read_lines(path, t))
        return def;
    return lookup(t, section, key, max_bytes, def);
}

bool ini_write(const std::string& path, const std::string& section, const std::string& key,
               const std::string& value)
{
    ini_text t;
    // A file that exists but cannot be read whole is never replaced: its
    // other keys and comments would be lost.
    if (!read_lines(path, t) && ::access(path.c_str(), F_OK) == 0)
        return false;
    std::string out;
    // A file past the size limit is never written back: everything after the limit would be lost.
    if (!t.complete || !set_key(t, section, key, value, out))
        return false;
    // The first setting saved in the user's configuration folder makes it.
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    return atomic_write_file(path, out.data(), out.size());
}

std::vector<std::string> ini_problems(const std::string& path)
{
    std::vector<std::string> out;
    ini_text t;
    const file_read r = read_file_lines(path, t);
    // Other read failures, such as a missing file, give no message.
    if (r == file_read::not_regular)
        out.push_back(path + " is not a regular file; ignored");
    if (r != file_read::ok)
        return out;
    for (size_t i = 0; i < t.lines.size(); ++i)
        if (t.lines[i].size() > INI_MAX_LINE)
            out.push_back(path + " line " + std::to_string(i + 1) + " is longer than " +
                          std::to_string(INI_MAX_LINE) + " bytes; skipped");
    if (!t.complete) {
        const size_t first_ignored = t.lines.size() + 1;
        out.push_back(path + " is larger than " + std::to_string(INI_MAX_FILE >> 20) + " MiB; line " +
                      std::to_string(first_ignored) + " and everything after it are ignored");
    }
    return out;
}
