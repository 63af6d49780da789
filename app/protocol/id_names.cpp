/*
 * Reads a list of parameter-id names from C source text: the body of the first typedef enum, with
 * comments removed, split into word runs, and kept only when the run count and the end marker
 * match. Failure at any step yields an empty table, and id_name then answers ID_UNDEF for every
 * index.
 */
#include "app/protocol/id_names.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

std::string strip_comments(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, 2, "/*") == 0) {
            const size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? s.size() : e + 2;
            // A block comment becomes one space so the words on either side stay apart; an
            // unclosed one swallows the rest of the body.
            out += ' ';
        } else if (s.compare(i, 2, "//") == 0) {
            const size_t e = s.find('\n', i);
            // The newline is kept, so it still separates the next word.
            i = e == std::string::npos ? s.size() : e;
        } else {
            out += s[i++];
        }
    }
    return out;
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

id_names id_names_parse(const std::string& text)
{
    id_names t;
    const size_t te = text.find("typedef enum");
    if (te == std::string::npos)
        return t;
    const size_t open = text.find('{', te);
    if (open == std::string::npos)
        return t;
    const size_t close = text.find('}', open);
    if (close == std::string::npos)
        return t;
    const std::string body = strip_comments(text.substr(open + 1, close - open - 1));
    std::vector<std::string> runs;
    for (size_t i = 0; i < body.size();) {
        if (!word_char(body[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < body.size() && word_char(body[j]))
            ++j;
        // Any run of letters, digits and underscores counts, so an explicit value such as = 5 adds
        // a run and throws the count off.
        runs.emplace_back(body, i, j - i);
        if (runs.size() > ID_NAMES_COUNT)
            return t;   // too many: the table is discarded anyway
        i = j;
    }
    if (runs.size() == ID_NAMES_COUNT && runs[ID_NAMES_END_INDEX] == "ID_M0_END")
        t.names = std::move(runs);
    return t;
}

id_names id_names_load_file(const std::string& path, bool* found)
{
    std::ifstream f(path, std::ios::binary);
    if (found)
        *found = static_cast<bool>(f);
    if (!f)
        return {};
    std::ostringstream ss;
    ss << f.rdbuf();
    return id_names_parse(ss.str());
}

const char* id_name(const id_names& t, size_t index)
{
    return index < t.names.size() ? t.names[index].c_str() : "ID_UNDEF";
}
