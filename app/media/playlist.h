// The play list: the audio files of the mixer's USB disk by folder, as the
// last complete walk found them, and its JSON text (the play list file).
//
//   {"folders":[{"c":"0","n":"ROOT","files":[{"c":"305419896","n":"a.mp3"},...]},...]}
//
// Printed without any whitespace; every value is a string, file ids in
// unsigned decimal. A folder appears only if it holds a file, in the order
// the walk first found a file in it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t PLAYLIST_FOLDER_NAME_MAX = 63;   // bytes
constexpr size_t PLAYLIST_FILE_NAME_MAX = 99;     // bytes

struct playlist_entry {
    uint32_t id = 0;
    std::string name;
};

struct playlist_folder {
    std::string name;
    std::vector<playlist_entry> files;
};

struct playlist {
    std::vector<playlist_folder> folders;
    size_t file_count() const;
};

// Adds one file as the scanner reports it (on_item): the first file of a
// folder opens a new folder entry. Names are cut to their limits, never
// inside a character.
void playlist_add_item(playlist& list, const char* folder_name, uint32_t id, const char* name, bool first);

// The file's text.
std::string playlist_print(const playlist& list);

// What reading a text found.
struct playlist_read {
    bool ok = false;        // a JSON object with a "folders" array
    std::string problem;    // why not, for the console
    int skipped = 0;        // folder and file objects of the wrong shape, left out
};

// Reads a text into `list` (cleared first). Folder objects need "c" and "n"
// strings and a "files" array; file objects need "c" and "n" strings, "c"
// holding an unsigned decimal of at most 4294967295. Anything else is
// skipped and counted; nothing in the text is trusted beyond these checks.
playlist_read playlist_parse(std::string_view text, playlist& list);

// Unsigned 32-bit decimal: digits only, no sign or spaces, at most 4294967295.
bool playlist_parse_id(const char* text, uint32_t& id);
