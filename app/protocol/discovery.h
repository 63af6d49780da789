// Finding mixers on the local networks: the request broadcast to UDP port
// 8086, the check of each answer, the table of mixers found and the timing of
// one search. Pure functions and records; the sockets and the adapter list
// are the platform's, the dialog is the UI's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr uint16_t DISCOVERY_PORT = 8086;
constexpr size_t DISCOVERY_REQUEST_SIZE = 6;
constexpr size_t DISCOVERY_TABLE_MAX = 256;
constexpr size_t DISCOVERY_NAME_MAX = 31;        // bytes
constexpr size_t DISCOVERY_TARGETS_MAX = 16;     // broadcast addresses per search
constexpr size_t DISCOVERY_ANSWER_HEADER = 8;    // start, length, command, 0, product id, variant, 0
constexpr uint32_t DISCOVERY_FIRST_WAIT_MS = 200;
constexpr uint32_t DISCOVERY_QUIET_MS = 200;     // a search ends after this long without a datagram
constexpr uint32_t DISCOVERY_LIMIT_MS = 1000;    // ... and never lasts longer than this
constexpr const char* DISCOVERY_UNNAMED = "unnamed";

// Command 0 with one zero byte: 80 04 00 00 25 68.
extern const uint8_t DISCOVERY_REQUEST[DISCOVERY_REQUEST_SIZE];

// What an answer must carry to be one of ours, and the name listed for a
// mixer that calls itself "unnamed".
struct discovery_match {
    uint16_t product_id = 0;
    uint8_t variant = 0;
    std::string model;
};

// Checks one datagram: a valid frame lying wholly inside it, L >= 8,
// command 0, our product id and variant. On success sets `name` to the
// listed name: the text from offset 8 up to the CRC (ending early at a zero
// byte), "unnamed" replaced by the model, cut to 31 bytes on a character
// boundary.
bool discovery_answer(const uint8_t* data, size_t len, const discovery_match& match, std::string& name);

struct discovery_entry {
    uint32_t address = 0;   // IPv4, host order
    std::string name;       // may be empty: listed by its address alone
};

// Adds a mixer unless its address is already listed or the table is full.
bool discovery_table_add(std::vector<discovery_entry>& table, uint32_t address, std::string name);

// One network adapter as the operating system lists it (IPv4 only).
struct discovery_adapter {
    std::string name;
    uint32_t address = 0;   // host order
    uint32_t netmask = 0;
    bool up = false;
    bool broadcast = false; // the adapter can broadcast
    bool loopback = false;
};

// The broadcast address of a network: address OR NOT mask.
inline uint32_t ipv4_broadcast(uint32_t address, uint32_t netmask) { return address | ~netmask; }

// The broadcast addresses of the usable adapters, in adapter order, each
// once, at most DISCOVERY_TARGETS_MAX. Usable: up, broadcast-capable, not
// loopback, an address other than 0.0.0.0, a network with room for a
// broadcast address (/30 or wider), and not one of VMware's virtual
// adapters (vmnetN), which lead to no mixer.
std::vector<uint32_t> discovery_broadcast_list(const std::vector<discovery_adapter>& adapters);

// The DISCOVER setting: IPv4 addresses separated by commas or blanks, each
// exactly four decimal octets. Every valid address is kept (each once, at
// most DISCOVERY_TARGETS_MAX); refused pieces are appended to `refused`.
std::vector<uint32_t> discovery_parse_targets(std::string_view text, std::vector<std::string>& refused);

// A typed mixer address: exactly four decimal octets, and an address a
// single mixer can have (not 0.0.0.0, not the limited broadcast address, not
// multicast or reserved, 224.0.0.0 and above).
bool discovery_parse_address(std::string_view text, uint32_t& address);

// Dotted text of a host-order address.
std::string ipv4_text(uint32_t address);

// The timing of one search. Answers are read as they arrive; the search ends
// DISCOVERY_QUIET_MS after the last datagram (but not before the first wait
// and its quiet period have passed), and in any case DISCOVERY_LIMIT_MS after
// it began, even while answers keep arriving.
struct discovery_search {
    uint32_t started = 0;
    uint32_t last_heard = 0;
    bool heard = false;
    std::vector<discovery_entry> table;
};

void discovery_begin(discovery_search& s, uint32_t now);
// A datagram from `address` arrived at `now`: it keeps the search going; an
// answer from a mixer of ours is added to the table.
void discovery_take(discovery_search& s, uint32_t now, uint32_t address, const uint8_t* data,
                    size_t len, const discovery_match& match);
// Milliseconds until the search ends; 0 once it has ended.
uint32_t discovery_remaining(const discovery_search& s, uint32_t now);
