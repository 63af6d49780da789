// The mixer's scene block layout, of which the default scene file holds
// sixteen copies (platform/preset_file.h).
//
// scene_block, 12288 bytes, little-endian: the value of every id 0–2833
// (2 bytes each), zeros, then at 12286 the CRC-16/MODBUS of bytes 0–12285,
// low byte first.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t SCENE_BLOCK_BYTES = 12288;
constexpr size_t SCENE_BLOCK_CRC_AT = SCENE_BLOCK_BYTES - 2;
constexpr int SCENE_FILE_BLOCKS = 16;
constexpr size_t SCENE_FILE_BYTES = SCENE_BLOCK_BYTES * SCENE_FILE_BLOCKS;   // 196608

// Fills a block from PARAM_COUNT values: values, zero padding, CRC.
void scene_block_fill(uint8_t* block, const uint16_t* values);
// The block of the default values.
void scene_block_default(uint8_t* block);
