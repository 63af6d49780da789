// The play list file "playlist.json" in the working directory: the cache of
// the last complete walk of the mixer's USB disk. Written through a
// temporary file and a rename; read back with every check of playlist_parse,
// so a damaged or foreign file only empties the cache.
#pragma once
#include <functional>
#include <string>

#include "app/media/playlist.h"
#include "app/util/clock.h"

constexpr const char* PLAYLIST_FILE = "playlist.json";
// Far beyond any disk's list (about 100 bytes a file); a larger file is not read.
constexpr long PLAYLIST_FILE_MAX = 64L << 20;

// One console line, with its newline; empty: standard output.
using playlist_console = std::function<void(const char* line)>;

// Writes the list. False (and a console line saying why) when it cannot be
// written; an older file then stays as it was.
bool playlist_save(const std::string& path, const playlist& list, const playlist_console& console = {});

// Reads the file into `list`; a missing, empty, unreadable, oversized,
// unparsable or foreign file leaves it empty. Returns the number of files read.
size_t playlist_load(const std::string& path, const tick_clock& clock, playlist& list,
                     const playlist_console& console = {});
