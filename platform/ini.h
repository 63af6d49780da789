// Private-profile access for nativecfg.ini: "[section]" headers and
// "key=value" lines. Section and key names compare without regard to case,
// values are trimmed, ';' and '#' start comment lines. Anything else in the
// file is ignored, so a damaged file only loses the keys it garbled.
#pragma once
#include <string>

constexpr const char* SETTINGS_FILE = "nativecfg.ini";
constexpr const char* SETTINGS_SECTION = "app";

// The value of `key` in `section`, cut to max_bytes (never inside a UTF-8
// character), or `def` when the file, section or key is missing.
std::string ini_read(const std::string& path, const std::string& section, const std::string& key,
                     size_t max_bytes, const std::string& def = "");

// Sets `key` in `section`, keeping every other line; the file is written to a
// temporary file beside it and renamed over the old one. Refuses values with
// line breaks or zero bytes. Returns false on failure.
bool ini_write(const std::string& path, const std::string& section, const std::string& key,
               const std::string& value);
