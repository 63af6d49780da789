// Reads one of the programs' own files only when it is a regular file: a
// FIFO, device or folder where such a file should be would block the reader
// (before the window appears) or feed it without end.
#pragma once
#include <cstddef>
#include <string>

enum class file_read { ok, missing, not_regular, failed };

// A descriptor open for reading on the regular file at `path`, or -1 with
// the reason in `status` (and `error`).
int open_regular_file(const std::string& path, file_read& status, std::string* error = nullptr);

// At most max_bytes of the file at `path` into `out`; `more` (when given)
// says whether the file holds more than that. `error` gets the reason of a
// failure.
file_read read_regular_file(const std::string& path, size_t max_bytes, std::string& out, bool* more = nullptr,
                            std::string* error = nullptr);
