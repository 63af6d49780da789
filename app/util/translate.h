// Text translation. The interface is written in Simplified Chinese; every text
// a page shows passes through lang_lookup, which returns the text of the
// current language. The language is chosen once at start-up from "LANG".
#pragma once
#include <string>

struct lang_pair {
    const char* source;        // nullptr ends a table
    const char* translation;   // nullptr: the pair is skipped by the lookup
};

struct language {
    const char* name;          // nullptr ends a list
    const lang_pair* table;    // nullptr: no table of its own
};

// The two languages of the surface, "en" first, ended by {nullptr, nullptr}.
const language* lang_builtin_list();

// Remembers the list and makes its first entry current; an empty list changes nothing.
void lang_register(const language* list);
// Makes the language with exactly that name current; false and no change when none.
bool lang_select(const char* name);
const char* lang_current_name();
const char* lang_lookup(const char* text);

// Registers the built-in languages and selects `setting` (empty means
// "zh-cn"). Returns true when the English interface was chosen ("en").
bool lang_startup(const std::string& setting);

// Translates a printf format, then fills it.
std::string tr_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
