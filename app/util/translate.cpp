/*
 * Holds the built-in language tables and the process-wide current language. lang_lookup maps a
 * source text through the current table by exact string comparison and returns the text itself
 * when nothing matches. The state lives in two file-level pointers, so lang_register or
 * lang_startup must run before any lookup translates.
 */
#include "app/util/translate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const lang_pair en_table[] = {
#include "app/util/translate_en_table.inc"
    {nullptr, nullptr},
};

const lang_pair zh_table[] = {
    {"主页", "主页"},
    {nullptr, nullptr},
};

const language builtin[] = {
    {"en", en_table},
    {"zh-cn", zh_table},
    {nullptr, nullptr},
};

const language* registered = nullptr;
const language* current = nullptr;

const char* scan(const lang_pair* table, const char* text)
{
    for (const lang_pair* p = table; p->source; ++p)
        if (p->translation && std::strcmp(p->source, text) == 0)
            return p->translation;
    // An unmatched text comes back as the same pointer, so untranslated texts show as written.
    return text;
}

}  // namespace

const language* lang_builtin_list() { return builtin; }

void lang_register(const language* list)
{
    if (!list || !list->name)
        return;
    registered = list;
    current = list;
}

bool lang_select(const char* name)
{
    if (!registered || !name)
        return false;
    for (const language* l = registered; l->name; ++l) {
        if (std::strcmp(l->name, name) == 0) {
            current = l;
            return true;
        }
    }
    return false;
}

const char* lang_current_name() { return current ? current->name : ""; }

const char* lang_lookup(const char* text)
{
    if (!current || !text)
        return text;
    if (current->table)
        return scan(current->table, text);
    // A language without a table falls back to the table of the first registered language.
    if (current != registered && registered->table)
        return scan(registered->table, text);
    return text;
}

bool lang_startup(const std::string& setting)
{
    lang_register(builtin);
    const std::string name = setting.empty() ? "zh-cn" : setting;
    lang_select(name.c_str());
    return name == "en";
}

std::string tr_format(const char* fmt, ...)
{
    const char* f = lang_lookup(fmt);
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // vsnprintf consumes a va_list, so the second, writing pass needs its own copy.
    va_copy(ap2, ap);
    const int n = std::vsnprintf(nullptr, 0, f, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n));
        // size() + 1 lets vsnprintf place its terminator in the string's own trailing zero slot. A
        // format error or an empty result leaves the string empty.
        std::vsnprintf(out.data(), out.size() + 1, f, ap2);
    }
    va_end(ap2);
    return out;
}
