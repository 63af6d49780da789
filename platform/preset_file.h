// The default scene file "preset.bin": sixteen copies of the default scene
// block in the temporary directory. The surface writes and verifies it at
// every start but never reads it back into the store.
#pragma once
#include <string>

#include "app/protocol/scene_block.h"

constexpr const char* DEFAULT_SCENE_FILE = "preset.bin";

// $TMPDIR, else /tmp.
std::string temp_directory();

// Makes sure the temporary directory holds the file `name` with sixteen
// default blocks: a file of any other size, or with any block that differs,
// is replaced whole (through a temporary file and a rename). Returns false
// with a reason when the file is missing or wrong and cannot be written; the
// surface runs on without it.
bool ensure_scene_file(const char* name, std::string* error = nullptr);
