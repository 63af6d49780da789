// Private-profile access for nativecfg.ini: "[section]" headers and
// "key=value" lines. Section and key names compare without regard to case,
// values are trimmed, ';' and '#' start comment lines, a UTF-8 byte-order
// mark at the start is accepted. Anything else in the file is ignored, so a
// damaged file only loses the keys it garbled; lines over 4096 bytes and
// everything past the first MiB are skipped, and ini_problems says so. A
// path that is not a regular file (a FIFO, a folder) is neither read nor
// replaced, and ini_problems says that too.
#pragma once
#include <string>
#include <string_view>
#include <vector>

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

// The same on a file's text already in memory: what the file functions do
// between reading and writing.
std::string ini_read_text(std::string_view content, const std::string& section, const std::string& key,
                          size_t max_bytes, const std::string& def = "");
bool ini_write_text(std::string_view content, const std::string& section, const std::string& key,
                    const std::string& value, std::string& out);

// One message per thing the reader skips in the file at `path`: each line
// over the line limit (with its number), and the part of a file past the
// size limit (from which line on). Empty for a sound or missing file.
std::vector<std::string> ini_problems(const std::string& path);
