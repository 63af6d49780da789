// Link frames: start byte 0x80, length L (payload + 3), command, payload,
// CRC-16/MODBUS over the first L bytes, high byte first. Everything here is a
// pure function over byte buffers so that the simulator and the tests can use
// the same codec as the surface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ring_buf;

constexpr uint8_t LINK_START = 0x80;
constexpr size_t LINK_HEADER = 3;           // start, length, command
constexpr size_t LINK_CRC = 2;
constexpr size_t LINK_MIN_FRAME = 5;        // no payload
constexpr size_t LINK_FRAME_MAX = 256;      // frame buffer; longer frames are skipped
constexpr size_t LINK_PAYLOAD_MAX = 251;    // largest payload a sender builds
constexpr size_t LINK_RX_QUEUE = 1024;      // receive queue filled by the transport

// Commands by code.
enum link_cmd : uint8_t {
    CMD_IDENTITY = 0,
    CMD_SCENE_CALL = 1,
    CMD_WRITE = 3,
    CMD_SCENE_NAME = 4,
    CMD_REPORT = 6,
    CMD_SCENE_NAME_WRITE = 16,
    CMD_SCENE_SAVE = 17,
    CMD_DEVICE_CHANGE = 37,
    CMD_CHAN_NAME = 46,
    CMD_CHAN_NAME_WRITE = 47,
    CMD_NETWORK = 56,
    CMD_TEXT = 57,
    CMD_COMMAND_TEXT = 58,
    CMD_STATUS = 70,
    CMD_VALUE_READ = 90,
    CMD_VALUE_WRITE = 91,
    CMD_COMMIT = 92,
    CMD_NAME_READ = 93,
    CMD_NAME_WRITE = 94,
    CMD_PANEL_EVENTS = 96,
    CMD_PANEL = 99,
    CMD_TITLE_READ = 106,
    CMD_TITLE_WRITE = 107,
    CMD_MEDIA_STATUS = 113,
    CMD_MEDIA = 114,
};

// A factory reset is a value write (command 3) of id 56 with this trigger
// value; the mixer knows it and stores nothing.
constexpr uint16_t ID_FACTORY_RESET = 56;
constexpr uint16_t FACTORY_RESET_TRIGGER = 0xFAC7;

// Builds a frame into out (at least len + 5 bytes). Returns the frame size, or
// 0 when the payload is longer than LINK_PAYLOAD_MAX.
size_t link_encode(uint8_t cmd, const uint8_t* payload, size_t len, uint8_t* out);

// Length of the valid frame that starts at data[0] and lies wholly inside
// len bytes (start byte, L >= 3, CRC), else 0.
size_t link_frame_at(const uint8_t* data, size_t len);

// Takes the next frame out of the receive queue into frame (LINK_FRAME_MAX
// bytes) and returns its size, or 0 when none can be taken now.
// Strict mode drops bytes ahead of a start byte and waits at an incomplete
// frame; scan mode looks past incomplete or damaged frames without dropping
// them, so a frame behind them is recovered. A length byte below 3 is a bad
// start byte; a frame longer than the buffer is dropped whole.
size_t link_extract(ring_buf* queue, uint8_t* frame, bool scan);

inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline void put_be16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v & 0xFF);
}

// Hex dump "S: "/"R: " of sent frames and received chunks. The value of a
// password key in a key=value text is printed as one "***", which hides its
// length too; the state carries a line that a chunk boundary cut in two over
// to the next chunk.
struct link_redactor {
    char key[16] = {};      // the tail of the key being read
    uint8_t key_len = 0;
    bool in_value = false;  // after "=" on the current line
    bool secret = false;    // that value is a password
    bool marked = false;    // its "***" is printed
    uint8_t budget = 0;     // value bytes still hidden (values are short)
    // Bytes of one dump from this index on are printed as they are (a sent
    // frame's CRC); received chunks have no end known.
    size_t plain_from = SIZE_MAX;
};

// True when a key names a password (PWD, NEWPWD, AP_KEY, STA_KEY, …).
bool link_key_is_secret(const char* key, size_t len);

// Prints prefix, each byte as "%02X" (a secret value as "***") and
// " ts: %u\n" with the tick. With redact = nullptr nothing is hidden.
void link_dump(FILE* out, const char* prefix, const uint8_t* data, size_t len, uint32_t tick,
               link_redactor* redact);
