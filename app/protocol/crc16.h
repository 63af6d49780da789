// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final
// inversion. Link frames carry it high byte first; scene blocks in files low
// byte first.
#pragma once
#include <cstddef>
#include <cstdint>

uint16_t crc16_modbus(const uint8_t* data, size_t len);
