// The local relay (data center) probe: from 127.0.0.1 port 1080, send the
// value request for id 0 to 127.0.0.1 port 8086 and wait for a valid frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint16_t PROBE_LOCAL_PORT = 1080;
constexpr uint16_t PROBE_RELAY_PORT = 8086;

struct relay_probe_ports {
    uint16_t local = PROBE_LOCAL_PORT;
    uint16_t relay = PROBE_RELAY_PORT;
};

// True when a datagram from the relay counts as an answer: it holds, inside
// its first 16 bytes, a whole frame (start byte, length, CRC) starting at byte 0.
bool probe_answer_valid(const uint8_t* data, size_t len);

// Start-up probe: up to three requests, 100 ms each. True when the relay answered.
bool relay_probe(const relay_probe_ports& ports = {});

// "-wdc": wait until three valid answers arrived (200 ms per attempt, a pause
// of 200 ms after each answer). Returns false only when the socket cannot be
// created or bound.
bool relay_wait(const relay_probe_ports& ports = {}, FILE* log = stdout);
