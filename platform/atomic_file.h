// Writes a whole file through a new temporary file in the same folder and a
// rename, so a crash or a full disk never leaves half a file and a planted
// symlink at the target is replaced, never followed.
#pragma once
#include <cstddef>
#include <string>

bool atomic_write_file(const std::string& path, const void* data, size_t len,
                       std::string* error = nullptr);
