// Item records: the mixer's answers about the files and folders of its USB
// disk, carried as a byte stream inside status-frame chunks.
//
//   0      start byte 0xAA
//   1..2   L, big-endian; the record is L + 3 bytes, at most 256
//   3      kind: 0 the file now playing, 2 the folder is empty, else a folder item
//   4..5   item index, big-endian
//   6      flags: bit 0 file (else sub-folder), bit 6 last item, bit 7 UTF-16LE name
//   7      unused
//   8..11  item id, big-endian
//   12..   name (L - 10 bytes, not terminated)
//   L + 2  checksum: 8-bit sum of every byte before it
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct ring_buf;

constexpr uint8_t MEDIA_RECORD_START = 0xAA;
constexpr size_t MEDIA_RECORD_NAME_AT = 12;
constexpr uint16_t MEDIA_RECORD_L_MIN = 10;        // a record without a name
constexpr size_t MEDIA_RECORD_MAX = 256;           // L + 3
constexpr size_t MEDIA_NAME_WIRE_MAX = 126;        // name bytes that are decoded
constexpr size_t MEDIA_NAME_UTF8_MAX = 189;        // 63 UTF-16 units, three bytes each
constexpr size_t MEDIA_STREAM_FIFO = 512;

enum media_kind : uint8_t {
    MEDIA_KIND_PLAYING = 0,
    MEDIA_KIND_ITEM = 1,
    MEDIA_KIND_EMPTY = 2,
};

enum media_flag : uint8_t {
    MEDIA_FLAG_FILE = 0x01,
    MEDIA_FLAG_LAST = 0x40,
    MEDIA_FLAG_UTF16 = 0x80,
};

struct media_item_record {
    uint8_t kind = 0;
    bool is_file = false;
    bool is_last = false;
    bool utf16 = false;
    uint16_t index = 0;
    uint32_t id = 0;
    char name[MEDIA_NAME_UTF8_MAX + 1] = {};   // UTF-8, terminated
    size_t name_len = 0;
};

uint8_t media_record_checksum(const uint8_t* data, size_t n);

// Decodes a whole record of len = L + 3 bytes whose start, length and
// checksum have been checked. The name is cut to MEDIA_NAME_WIRE_MAX bytes
// before conversion and ends at a zero byte (8-bit) or zero unit (UTF-16).
void media_record_decode(const uint8_t* rec, size_t len, media_item_record& out);

// Builds a record (the simulator's side and tests). The name bytes are taken
// as given; at most MEDIA_RECORD_MAX - 13 of them.
std::vector<uint8_t> media_record_encode(uint8_t kind, uint16_t index, uint8_t flags, uint32_t id,
                                         const uint8_t* name, size_t name_len);

// Takes the next valid record out of the stream: skips to a start byte,
// drops one byte at a start whose length is impossible (L < 10 or
// L + 3 > 256) or whose checksum is wrong, and waits (returns 0, nothing
// consumed beyond junk) while a plausible record is still incomplete.
// Returns the record length copied to out (MEDIA_RECORD_MAX bytes), or 0.
size_t media_record_take(ring_buf* stream, uint8_t* out);

// UTF-16LE bytes to UTF-8: surrogate pairs are combined, a lone surrogate
// becomes U+FFFD, conversion stops at the first zero unit (an odd last byte
// is ignored). Writes at most cap - 1 bytes and a terminator, never a cut
// character; returns the bytes written.
size_t media_utf16_to_utf8(const uint8_t* le, size_t n_bytes, char* out, size_t cap);

// A UTF-8 name as the mixer puts it on the wire: ASCII as 8-bit text, cut to
// MEDIA_NAME_WIRE_MAX bytes; anything else as UTF-16LE (utf16 = true), cut to
// as many whole characters as fit in MEDIA_NAME_WIRE_MAX bytes. Malformed
// UTF-8 bytes become U+FFFD.
std::vector<uint8_t> media_name_to_wire(std::string_view utf8, bool& utf16);
