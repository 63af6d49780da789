// Optional names of the parameter enum, read from id_24ch.h, used only by the
// friendly write print.
#pragma once
#include <string>
#include <vector>

constexpr size_t ID_NAMES_COUNT = 2207;
constexpr size_t ID_NAMES_END_INDEX = 2206;   // "ID_M0_END"

struct id_names {
    std::vector<std::string> names;   // empty unless the file was accepted
};

// Parses the text of an enum header. Keeps the table only when it has exactly
// 2207 entries and entry 2206 is "ID_M0_END".
id_names id_names_parse(const std::string& text);
// Reads the file at `path`; a missing or unreadable file gives an empty table.
// Sets `found` when the file could be read.
id_names id_names_load_file(const std::string& path, bool* found = nullptr);
const char* id_name(const id_names& t, size_t index);
