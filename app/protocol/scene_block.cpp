/*
 * Lays out one scene block: each of the PARAM_COUNT values as two little-endian bytes, zero
 * padding, then a CRC-16/MODBUS over everything before the last two bytes, stored low byte first.
 */
#include "app/protocol/scene_block.h"

#include <cstring>

#include "app/protocol/crc16.h"
#include "app/protocol/defaults.h"
#include "app/protocol/param_store.h"

void scene_block_fill(uint8_t* block, const uint16_t* values)
{
    // Zeroing first makes the padding: 2834 values fill bytes 0–5667, so bytes 5668–12285 stay
    // zero.
    std::memset(block, 0, SCENE_BLOCK_BYTES);
    for (size_t id = 0; id < PARAM_COUNT; ++id) {
        block[2 * id] = static_cast<uint8_t>(values[id]);
        block[2 * id + 1] = static_cast<uint8_t>(values[id] >> 8);
    }
    const uint16_t crc = crc16_modbus(block, SCENE_BLOCK_CRC_AT);
    block[SCENE_BLOCK_CRC_AT] = static_cast<uint8_t>(crc);
    block[SCENE_BLOCK_CRC_AT + 1] = static_cast<uint8_t>(crc >> 8);
}

void scene_block_default(uint8_t* block)
{
    uint16_t values[PARAM_COUNT];
    build_defaults(values, PARAM_COUNT);
    scene_block_fill(block, values);
}
