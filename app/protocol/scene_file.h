// The default scene file "preset.bin": sixteen copies of the default scene in
// the mixer's scene block layout. The surface writes and verifies it at every
// start but never reads it back into the store.
//
// scene_block, 12288 bytes, little-endian: the value of every id 0–2833
// (2 bytes each), zeros, then at 12286 the CRC-16/MODBUS of bytes 0–12285,
// low byte first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t SCENE_BLOCK_BYTES = 12288;
constexpr size_t SCENE_BLOCK_CRC_AT = SCENE_BLOCK_BYTES - 2;
constexpr int SCENE_FILE_BLOCKS = 16;
constexpr size_t SCENE_FILE_BYTES = SCENE_BLOCK_BYTES * SCENE_FILE_BLOCKS;   // 196608
constexpr const char* DEFAULT_SCENE_FILE = "preset.bin";

// Fills a block from PARAM_COUNT values: values, zero padding, CRC.
void scene_block_fill(uint8_t* block, const uint16_t* values);
// The block of the default values.
void scene_block_default(uint8_t* block);

// $TMPDIR, else /tmp.
std::string temp_directory();

// Makes sure the temporary directory holds the file `name` with sixteen
// default blocks: a file of any other size, or with any block that differs,
// is replaced whole (through a temporary file and a rename). Returns false
// with a reason when the file is missing or wrong and cannot be written; the
// surface runs on without it.
bool ensure_scene_file(const char* name, std::string* error = nullptr);
