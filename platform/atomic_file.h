// Writes a whole file through a new temporary file in the same folder and a
// rename, so a crash or a full disk never leaves half a file and a planted
// symlink at the target is replaced, never followed. The folder is synced
// after the rename, so the new name survives a power loss.
//
// The temporary of "DIR/NAME" is "DIR/.NAME.kt40tmp-XXXXXX", locked by its
// writer until the rename. One that a killed writer left behind (unlocked)
// is stale: each write of a target removes its stale temporaries first, and
// atomic_remove_stale does it on its own (the programs call it at start for
// their own files). Nothing else in the folder can be taken for one.
#pragma once
#include <cstddef>
#include <string>

bool atomic_write_file(const std::string& path, const void* data, size_t len,
                       std::string* error = nullptr);

// True when `name` (a file name, no folder) is a temporary of the target
// file named `target_name`.
bool atomic_temp_of(const std::string& target_name, const std::string& name);

// Removes the stale temporaries of `path`; returns how many it removed.
int atomic_remove_stale(const std::string& path);
