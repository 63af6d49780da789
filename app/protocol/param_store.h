// The surface's copy of every mixer parameter, with the marks that keep it in
// step with the mixer: a write set (values to send) and a read set (values to
// request). The sync engine turns the marks into frames and clears them when
// the mixer answers. One instance per process, owned by the shell; tests make
// their own.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "app/protocol/sync_set.h"

using param_id = uint16_t;
constexpr uint16_t PARAM_COUNT = 2834;
constexpr param_id PARAM_LAST = PARAM_COUNT - 1;
constexpr param_id ID_METER_FIRST = 2;
constexpr param_id ID_METER_LAST = 53;

using param_sync_set = sync_set<PARAM_COUNT>;

struct param_store;

// Ids that a write must announce, in order (filled by the link rules).
using announce_list = std::vector<param_id>;

struct param_store_hooks {
    // Link rules: perform every write a change implies with param_write and
    // list the ids to announce. Empty: write the id itself and announce it.
    std::function<void(param_store&, param_id, uint16_t, announce_list&)> linked_write;
    // Page message page_param_changed (id, value, from-device), delivered to
    // the visible pages.
    std::function<void(param_id, uint16_t, bool)> notify;
    // True while meter ids must stay out of bulk requests (spectrum disabled,
    // screen locked, scene call waiting).
    std::function<bool()> meters_excluded;
    // Panel hook of param_write (from_write = true) and param_take_report.
    std::function<void(param_id, bool from_write)> panel;
    // Every value is read again: clear the engine's read-finished-announced flag.
    std::function<void()> read_restart;
    // Full read: mark the sixteen scene names and 64 channel names for reading.
    std::function<void()> full_read_names;
    // Resync: clear the scene- and channel-name sets, then mark the sixteen
    // scene names for reading (channel names are not read again).
    std::function<void()> resync_names;
};

struct param_store {
    uint16_t values[PARAM_COUNT] = {};
    param_sync_set write_set;
    param_sync_set read_set;
    bool read_finished = false;
    bool notify_suppress = false;
    param_store_hooks hooks;
};

// Sets every value to the given table (PARAM_COUNT words) and empties both sets.
void param_store_init(param_store& s, const uint16_t* defaults);

uint16_t param_get(const param_store& s, param_id id);
void param_write(param_store& s, param_id id, uint16_t value);
void param_set(param_store& s, param_id id, uint16_t value);
void param_set_quiet(param_store& s, param_id id, uint16_t value);
void param_notify(param_store& s, param_id id);
void param_request(param_store& s, param_id id);
void param_request_range(param_store& s, param_id first, param_id last);
void param_request_count(param_store& s, param_id first, int count);
void param_full_read(param_store& s);
// The value half of a full read (names aside): pending writes are abandoned
// and every value is marked for reading. A confirmed scene call uses it.
void param_read_all(param_store& s);
void param_resync(param_store& s);
void param_take_report(param_store& s, param_id id, uint16_t value);
void param_take_ack(param_store& s, param_id id, uint16_t value);

inline bool param_valid(uint32_t id) { return id < PARAM_COUNT; }
inline bool param_is_meter(uint32_t id) { return id >= ID_METER_FIRST && id <= ID_METER_LAST; }
