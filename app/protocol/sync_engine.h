// The sync engine: decodes received frames and dispatches them by command,
// and keeps the parameter store, the channel names and the scene transfers in
// step with the mixer by sending dirty values, requesting unknown ones and
// retrying both. One instance per surface; it runs on the main thread only,
// talks to the transport through link_transport and reaches the rest of the
// program only through what it is built with and its hooks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/protocol/id_names.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/link_options.h"
#include "app/protocol/link_transport.h"
#include "app/protocol/net_settings.h"
#include "app/protocol/param_store.h"
#include "app/protocol/round_trip.h"
#include "app/util/clock.h"
#include "app/util/core_timers.h"
#include "app/util/ring_buf.h"

constexpr int CHAN_NAME_COUNT = 64;
constexpr int CHAN_NAME_WRITE_ITEMS = 96;   // items 0-63 used
constexpr size_t NAME_MAX_BYTES = 31;       // names and titles, in bytes
constexpr int LINK_BATCH = 60;              // ids per request, pairs per write, items stepped
constexpr uint32_t SEND_PHASE_MS = 20;
constexpr uint32_t CHAN_NAME_ANNOUNCE_MS = 100;
constexpr param_id ID_DEVICE_LOCK = 2506;
constexpr param_id ID_LAST_READ = 2833;     // its report ends a full read
constexpr param_id ID_SCENE_CURRENT = 2196; // changed by the mixer: every value is read again
constexpr param_id ID_HEADPHONE = 2053;
constexpr param_id ID_LOCK_MODE = 2355;

// Reply flags of the scene-transfer operations, one per command.
enum link_xfer : int {
    XFER_VALUE_READ,    // 90
    XFER_VALUE_WRITE,   // 91
    XFER_COMMIT,        // 92
    XFER_NAME_READ,     // 93
    XFER_NAME_WRITE,    // 94
    XFER_TITLE_READ,    // 106
    XFER_TITLE_WRITE,   // 107
    XFER_COUNT
};

// Where later modules plug into the engine. An empty hook means the frame or
// phase is accepted and ignored.
struct link_hooks {
    // Scene store: its four send phases, run in their place in the send-phase
    // order (call, save, scene-name requests, scene-name writes).
    std::function<void()> scene_call_phase;
    std::function<void()> scene_save_phase;
    std::function<void()> scene_name_request_phase;
    std::function<void()> scene_name_write_phase;
    // Commands 1, 4, 16 and 17 (payload inside the frame). Returns true when
    // a command 1 confirmed the pending call: a scene carries channel names,
    // so the engine then reads them again.
    std::function<bool(uint8_t cmd, const uint8_t* payload, size_t len)> scene_frame;
    // True while a scene call or save waits for its answer (a value report
    // then does not hurry the next pass).
    std::function<bool()> scene_busy;
    // A full read or a resync also covers the sixteen scene names. Resync
    // clears the scene-name sets first.
    std::function<void()> scene_names_full_read;
    std::function<void()> scene_names_resync;

    // Panel surface: its slot send phase, commands 96 and 99, the pairs of a
    // command 37 while the panel is taken over, and the refresh of lights and
    // panel table after a full read.
    std::function<void()> panel_phase;
    std::function<void(uint8_t cmd, const uint8_t* payload, size_t len)> panel_frame;
    std::function<void(param_id, uint16_t)> panel_mirror;
    std::function<void()> panel_refresh;
    // Applies the lock mode (key light, lock overlay) after a full read read it.
    std::function<void(int)> apply_lock_mode;
    // A value report (command 6) was decoded: the link is alive.
    std::function<void()> value_report;

    // Device texts: command 57 (information) and 58 (results); the text ends
    // at the CRC or at a zero byte.
    std::function<void(uint8_t cmd, std::string_view text)> device_text;
    // Media status frames (113) and the media client's poll at the end of a pass.
    std::function<void(const uint8_t* payload, size_t len)> media_frame;
    std::function<void()> media_poll;
    // A scene-transfer answer set its reply flag: the transfer can take its
    // next step at once instead of at its next poll.
    std::function<void()> transfer_reply;
    // Command 56: the hotspot names, each cut to HOTSPOT_NAME_MAX bytes.
    std::function<void(const std::vector<std::string>&)> hotspot_names;

    // The identity check failed: the link is blocked for good; the UI puts up
    // its full-screen message.
    std::function<void()> identity_blocked;
    // Page message page_channel_name (m, name) to the visible pages.
    std::function<void(int, const std::string&)> channel_name;
    // The device lock state (id 2506) changed.
    std::function<void(bool)> device_lock_changed;
    // Id 2053 changed by the mixer after a full read: refresh the headphone display.
    std::function<void()> headphone_refresh;
    // The write set just became empty: the channel copy page clears its
    // copy-in-progress flag.
    std::function<void()> writes_drained;
};

struct sync_engine {
    sync_engine(const tick_clock& clock, timer_list& timers, param_store& store, link_options& options);
    sync_engine(const sync_engine&) = delete;
    sync_engine& operator=(const sync_engine&) = delete;

    const tick_clock& clock;
    timer_list& timers;
    param_store& store;
    link_options& options;      // the identity check sets the transport kind to blocked
    const id_names* names = nullptr;   // for the friendly write print
    // Asks the main loop for an engine pass now (transport threads and value
    // reports); safe to call from any thread.
    std::function<void()> wake;
    link_transport* transport = nullptr;   // none: frames go nowhere
    link_hooks hooks;

    ring_buf_ptr rx_queue;
    // Decoded frames land in rx_frame; frames are built in tx_frame, so a
    // reply sent while a frame is handled never overwrites it.
    uint8_t rx_frame[LINK_FRAME_MAX] = {};
    uint8_t tx_frame[LINK_FRAME_MAX] = {};
    link_redactor rx_redact;

    uint32_t last_send_phase = 0;
    bool prev_read_pending = false;
    bool prev_write_pending = false;

    // The link's round trip, measured from requests to their reports.
    round_trip rtt;

    std::string chan_names[CHAN_NAME_COUNT];
    sync_set<CHAN_NAME_COUNT> chan_read;
    sync_set<CHAN_NAME_WRITE_ITEMS> chan_write;
    bool chan_changed[CHAN_NAME_COUNT] = {};
    // Names answered since every value was last marked for reading: the end
    // of that read does not ask for them again.
    bool chan_answered[CHAN_NAME_COUNT] = {};
    timer_id announce_timer = TIMER_NONE;

    bool read_finished_announced = false;   // the read-finished flag is the store's

    uint8_t xfer_tag = 0;
    uint16_t xfer_start = 0;
    uint8_t xfer_index = 0;
    bool xfer_reply[XFER_COUNT] = {};
    uint8_t xfer_count = 0;   // values the last accepted value block held
    uint16_t xfer_values[PARAM_COUNT] = {};
    std::string xfer_names[CHAN_NAME_COUNT];
    std::string xfer_title;

    bool device_locked = false;             // last value of id 2506
};

// One pass: poll and decode, read-finished handling, request phase, the send
// phases every 20 ms, media poll.
void link_engine_pass(sync_engine& e);

// The time for the retry step of every set: now, when a frame sent now
// leaves the line (a serial port's queued bytes at the baud rate), and the
// wait before a re-send (twice the round trip).
sync_time link_retry_time(const sync_engine& e);
// A new connection: the round trip is measured afresh.
void link_round_trip_reset(sync_engine& e);

// Decodes every frame waiting in the receive queue (strict, then scan).
void link_decode(sync_engine& e);
// Handles one decoded frame of total bytes (in e.rx_frame or elsewhere).
void link_dispatch(sync_engine& e, const uint8_t* frame, size_t total);

// Builds a frame and hands it to the transport (payload at most 251 bytes).
void link_send_frame(sync_engine& e, uint8_t cmd, const uint8_t* payload, size_t len);
// Hands a frame built elsewhere (the media client's) to the transport.
void link_send_built(sync_engine& e, const uint8_t* frame, size_t len);
void link_send_text(sync_engine& e, std::string_view text);            // command 57
bool link_send_command_text(sync_engine& e, std::string_view text);    // 58, at most 249 bytes
void link_send_identity_query(sync_engine& e);
void link_send_pair_now(sync_engine& e, param_id id, uint16_t value);
// One command-3 frame writing the reset trigger to id 56, outside the write
// set: the mixer acknowledges it with another value, so a retried write
// would reset the mixer again.
void link_request_factory_reset(sync_engine& e);

void link_set_channel_name(sync_engine& e, int m, std::string_view text);
void link_set_channel_name_announce(sync_engine& e, int m, std::string_view text);
const std::string& link_channel_name(const sync_engine& e, int m);
// Marks all 64 channel names for reading.
void link_request_channel_names(sync_engine& e);

// Scene-transfer operations; the caller polls e.xfer_reply.
void link_start_value_read(sync_engine& e, uint8_t tag, uint8_t count, uint16_t start);
void link_start_value_write(sync_engine& e, uint8_t tag, uint16_t start, uint8_t count);
void link_start_name_read(sync_engine& e, uint8_t tag, uint8_t index);
void link_start_name_write(sync_engine& e, uint8_t tag, uint8_t index);
void link_start_title_read(sync_engine& e, uint8_t tag);
void link_start_title_write(sync_engine& e, uint8_t tag);
void link_commit(sync_engine& e, uint8_t tag);

// The largest count one command 91 frame carries.
constexpr uint8_t XFER_WRITE_MAX = (LINK_PAYLOAD_MAX - 4) / 2;
