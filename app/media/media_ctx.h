// The state of the media client and its folder scanner, and the thirteen
// events it raises (see media_client.h for what it does).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/media/media_record.h"
#include "app/media/media_wire.h"
#include "app/util/clock.h"
#include "app/util/ring_buf.h"

constexpr uint32_t MEDIA_SILENCE_MS = 4000;     // no status for this long: player reported idle
constexpr uint32_t MEDIA_QUIET_MS = 2000;       // after a user command: no parsing, no retries
constexpr uint32_t MEDIA_RETRY_MS = 2000;       // an unanswered scan request is sent again
constexpr int MEDIA_RETRY_LIMIT = 10;
constexpr uint32_t MEDIA_HOLD_MS = 100;         // after an empty folder: repeats are swallowed
constexpr int MEDIA_LOG_DEFAULT = 2;

// How a scan ended (the end code of on_scan_done).
enum media_scan_end : int {
    MEDIA_SCAN_COMPLETE = 0,
    MEDIA_SCAN_CANCELLED = 1,
    MEDIA_SCAN_NO_ANSWER = 2,
    MEDIA_SCAN_NO_MEMORY = 3,
};

// scan_state values.
enum media_scan_state : int {
    MEDIA_SCAN_WAIT_FOLDER = 0,   // a folder request is out
    MEDIA_SCAN_WAIT_ITEM = 1,     // an item query is out
    MEDIA_SCAN_HOLD = 2,          // holding after an empty folder
};

// One known folder of the disk: the current path and its pending siblings.
// One heap block, sized for the name that follows it.
struct media_node {
    media_node* parent;
    media_node* child;       // first child
    media_node* next;        // next sibling
    uint32_t id;
    uint16_t index;
    const char* name() const { return reinterpret_cast<const char*>(this + 1); }
};

// The thirteen events, in slot order; any slot may be empty.
struct media_events {
    std::function<void()> on_udisk_plugged;
    std::function<void()> on_udisk_pulled;
    std::function<void()> on_usb_audio_plugged;
    std::function<void()> on_usb_audio_pulled;
    std::function<void(int device)> on_device;
    std::function<void(int state)> on_state;
    std::function<void(bool connected, bool playing)> on_bt;
    std::function<void(int total, int current, int minutes, int seconds, int codec, bool repeat_one)>
        on_progress;
    std::function<void(int elapsed_sec, int total_min, int total_sec, uint32_t file_id, uint32_t other)> on_time;
    std::function<void(const uint8_t* payload)> on_status;   // the 12 payload bytes
    std::function<void(const media_node* folder, const char* name, uint32_t id, uint16_t index, bool first)>
        on_item;
    std::function<void(int song_count, int end_code)> on_scan_done;
    std::function<void(const char* name, uint32_t id, uint16_t index)> on_playing_file;
};

struct media_ctx {
    // Set once by whoever owns the instance.
    const tick_clock* clock = nullptr;
    // Hands one whole frame to the link; returns what the link's send returns.
    std::function<int(const uint8_t* frame, size_t len)> link_send;
    // Receives each diagnostic line (with its newline); empty: standard output.
    std::function<void(const char* line)> console;
    // Allocates a folder node block, freed with std::free; empty: std::malloc
    // (tests make it fail).
    std::function<void*(size_t)> node_alloc;
    media_events events;

    // Kept outside the state that media_init clears.
    int live_blocks = 0;                // live node blocks; 0 after every scan
    int log_level = MEDIA_LOG_DEFAULT;
    ring_buf_ptr stream;                // item stream, 512 bytes, no overwrite

    // Cleared by media_init.
    int usb_state = 0;
    int play_device = 0;
    int play_state = 0;
    uint8_t bt_connected = 0;
    uint8_t bt_playing = 0;
    uint8_t repeat_one = 0;
    uint8_t udisk_present = 0;
    uint8_t usb_audio_present = 0;
    uint32_t last_status_ms = 0;
    uint32_t hold_since_ms = 0;
    int hold_count = 0;
    int scan_state = MEDIA_SCAN_WAIT_FOLDER;
    uint8_t first_in_folder = 0;
    uint8_t raw[MEDIA_RECORD_MAX] = {};   // the record being decoded
    media_node* root = nullptr;
    media_node* current = nullptr;
    media_node* last_child = nullptr;
    media_item_record rec;                     // the last decoded record
    int song_count = 0;
    int retry_count = 0;
    uint32_t last_request_ms = 0;
    uint8_t quiet = 0;
    uint32_t quiet_since_ms = 0;
    uint32_t scan_serial = 0;             // changes whenever a scan starts or ends
};

inline uint32_t media_now(const media_ctx& m) { return m.clock ? m.clock->now_ms() : 0; }
inline int media_usb_state(const media_ctx& m) { return m.usb_state; }
inline int media_play_device(const media_ctx& m) { return m.play_device; }
inline int media_play_state(const media_ctx& m) { return m.play_state; }
inline bool media_bt_connected(const media_ctx& m) { return m.bt_connected; }
inline bool media_bt_playing(const media_ctx& m) { return m.bt_playing; }
inline int media_song_count(const media_ctx& m) { return m.song_count; }
inline bool media_is_scanning(const media_ctx& m) { return m.root != nullptr; }
inline int media_live_blocks(const media_ctx& m) { return m.live_blocks; }
