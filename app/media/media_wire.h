// What the media player's traffic looks like on the link: the 3-byte command
// units the surface sends with command 114, and the 12-byte payload of the
// status frames (command 113) the mixer sends back. Shared by the media
// client and the simulator's player, so both speak one layout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Command unit: value (u16, little-endian), then the opcode.
constexpr size_t MEDIA_UNIT_BYTES = 3;

enum media_op : uint8_t {
    MEDIA_OP_PLAY = 0xA0,
    MEDIA_OP_PAUSE = 0xA1,
    MEDIA_OP_BT_TOGGLE = 0xA2,
    MEDIA_OP_PREV = 0xA4,
    MEDIA_OP_NEXT = 0xA6,
    MEDIA_OP_SRC_UDISK = 0xA8,
    MEDIA_OP_REPEAT = 0xAA,
    MEDIA_OP_SRC_USB_AUDIO = 0xB5,
    MEDIA_OP_SRC_SPDIF = 0xC3,      // value = sub-input + 1
    MEDIA_OP_SRC_BT = 0xC7,
    MEDIA_OP_SRC_RECORD = 0xC8,
    MEDIA_OP_EXEC = 0xD0,           // value = sub-command
    MEDIA_OP_ARG_HI = 0xD1,         // high 16 bits of an id, or an item index
    MEDIA_OP_ARG_LO = 0xD2,         // low 16 bits of an id
    MEDIA_OP_RECORD = 0xE0,
};

enum media_exec : uint16_t {
    MEDIA_EXEC_PLAY_ID = 1,
    MEDIA_EXEC_LIST_FOLDER = 2,
    MEDIA_EXEC_SYNC = 5,
    MEDIA_EXEC_NEXT_ITEM = 8,
};

// S/PDIF sub-inputs (the value sent is the sub-input + 1).
constexpr int SPDIF_COAXIAL = 0;
constexpr int SPDIF_OPTICAL = 2;
constexpr int SPDIF_SUB_MAX = 2;

struct media_unit {
    uint16_t value;
    uint8_t op;
};

// Appends one unit.
void media_unit_put(std::vector<uint8_t>& out, uint8_t op, uint16_t value);
// The units of a command payload; a trailing partial unit is ignored.
std::vector<media_unit> media_units_parse(const uint8_t* payload, size_t n);

// The 9-byte command that plays a file or opens a folder by its 32-bit id.
std::vector<uint8_t> media_id_command(media_exec exec, uint32_t id);
// The 6-byte query for the item after `index` in the open folder.
std::vector<uint8_t> media_next_item_command(uint16_t index);

// Status frames: command 113 with exactly 12 payload bytes (17 in all).
constexpr size_t MEDIA_STATUS_PAYLOAD = 12;
constexpr size_t MEDIA_STATUS_FRAME = MEDIA_STATUS_PAYLOAD + 5;
constexpr uint8_t MEDIA_SPECIAL = 0x80;       // bit 7 of p[0]
constexpr uint8_t MEDIA_TIME_REPORT = 0x80;
constexpr uint8_t MEDIA_ITEM_CHUNK = 0x82;
constexpr size_t MEDIA_CHUNK_MAX = MEDIA_STATUS_PAYLOAD - 2;   // bytes of stream per chunk

// usb_state values.
constexpr int MEDIA_USB_DISK = 2;
constexpr int MEDIA_USB_AUDIO = 4;

// play_device values.
enum media_device : int {
    MEDIA_DEV_NONE = 0,
    MEDIA_DEV_SD = 1,
    MEDIA_DEV_UDISK = 2,
    MEDIA_DEV_FM = 3,
    MEDIA_DEV_LINEIN = 4,
    MEDIA_DEV_RECORDER = 5,
    MEDIA_DEV_BT = 6,
    MEDIA_DEV_LINEIN_UDISK = 7,
    MEDIA_DEV_LINEIN_SD = 8,
    MEDIA_DEV_USB_AUDIO = 9,
    MEDIA_DEV_SPDIF = 10,
};

// play_state values.
enum media_play_state : int {
    MEDIA_STATE_IDLE = 1,
    MEDIA_STATE_PLAYING = 2,
    MEDIA_STATE_PAUSED = 3,
    MEDIA_STATE_STOPPED = 4,
    MEDIA_STATE_RECORDING = 5,
};

// Codec numbers in the high nibble of p[11]; the low nibble 8 means repeat-one.
enum media_codec : int { MEDIA_CODEC_NONE = 0, MEDIA_CODEC_MP3 = 1, MEDIA_CODEC_WAV, MEDIA_CODEC_WMA,
                         MEDIA_CODEC_APE, MEDIA_CODEC_FLAC };
constexpr uint8_t MEDIA_REPEAT_ONE = 8;

// The name of a play device for the console ("none", "u-disk", ...; any
// value above 10 is "unknown").
const char* media_device_name(int device);

// A state report as the mixer fills it.
struct media_state_report {
    uint8_t usb_state = 0;
    uint8_t play_device = 0;
    uint8_t play_state = 0;          // the S/PDIF sub-input while the device is 10
    uint16_t total_files = 0;
    uint16_t current_file = 0;
    uint8_t elapsed_min = 0;
    uint8_t elapsed_sec = 0;         // Bluetooth: 0 = connected
    uint8_t codec_repeat = 0;        // codec << 4 | repeat; Bluetooth: 0 = playing
};
void media_state_report_encode(const media_state_report& r, uint8_t* payload);

// A time report: elapsed seconds (0..59), total minutes and seconds, the id
// of the file playing and a second value the surface does not use.
void media_time_report_encode(uint8_t elapsed_sec, uint8_t total_min, uint8_t total_sec, uint32_t file_id,
                              uint32_t other, uint8_t* payload);

inline uint32_t be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline void put_be32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
