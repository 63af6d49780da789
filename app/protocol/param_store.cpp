#include "app/protocol/param_store.h"

#include <cstring>

void param_store_init(param_store& s, const uint16_t* defaults)
{
    if (defaults)
        std::memcpy(s.values, defaults, sizeof s.values);
    else
        std::memset(s.values, 0, sizeof s.values);
    s.write_set = {};
    s.read_set = {};
    s.read_finished = false;
    s.notify_suppress = false;
}

uint16_t param_get(const param_store& s, param_id id)
{
    return param_valid(id) ? s.values[id] : 0;
}

void param_write(param_store& s, param_id id, uint16_t value)
{
    if (!param_valid(id))
        return;
    s.values[id] = value;
    s.write_set.mark(id);
    if (s.hooks.panel)
        s.hooks.panel(id, true);
}

void param_notify(param_store& s, param_id id)
{
    if (s.notify_suppress || !param_valid(id) || !s.hooks.notify)
        return;
    s.hooks.notify(id, s.values[id], false);
}

void param_set(param_store& s, param_id id, uint16_t value)
{
    if (!param_valid(id))
        return;
    announce_list announce;
    if (s.hooks.linked_write) {
        s.hooks.linked_write(s, id, value, announce);
    } else {
        param_write(s, id, value);
        announce.push_back(id);
    }
    for (param_id a : announce)
        param_notify(s, a);
}

void param_set_quiet(param_store& s, param_id id, uint16_t value)
{
    const bool was = s.notify_suppress;
    s.notify_suppress = true;
    param_set(s, id, value);
    s.notify_suppress = was;
}

static bool meters_excluded(const param_store& s)
{
    return s.hooks.meters_excluded && s.hooks.meters_excluded();
}

// Marks one id for reading, keeping meter ids out while they are excluded.
static void request_filtered(param_store& s, param_id id, bool exclude_meters)
{
    if (exclude_meters && param_is_meter(id))
        s.read_set.arm_without_bit(id);
    else
        s.read_set.mark_read(id);
}

void param_request(param_store& s, param_id id)
{
    if (param_valid(id))
        request_filtered(s, id, meters_excluded(s));
}

void param_request_range(param_store& s, param_id first, param_id last)
{
    if (last < first)
        return;
    const bool excl = meters_excluded(s);
    for (uint32_t id = first; id <= last && param_valid(id); ++id)
        request_filtered(s, static_cast<param_id>(id), excl);
}

void param_request_count(param_store& s, param_id first, int count)
{
    const bool excl = meters_excluded(s);
    for (int i = 0; i < count; ++i) {
        const uint32_t id = static_cast<uint32_t>(first) + static_cast<uint32_t>(i);
        if (param_valid(id))
            request_filtered(s, static_cast<param_id>(id), excl);
    }
}

void param_read_all(param_store& s)
{
    s.read_finished = false;
    if (s.hooks.read_restart)
        s.hooks.read_restart();
    const bool excl = meters_excluded(s);
    for (uint32_t id = 0; id < PARAM_COUNT; ++id) {
        s.write_set.clear_bit(id);
        request_filtered(s, static_cast<param_id>(id), excl);
    }
}

void param_full_read(param_store& s)
{
    param_read_all(s);
    if (s.hooks.full_read_names)
        s.hooks.full_read_names();
}

void param_resync(param_store& s)
{
    s.write_set.clear_all();
    s.read_set.clear_all();
    param_read_all(s);
    if (s.hooks.resync_names)
        s.hooks.resync_names();
}

void param_take_report(param_store& s, param_id id, uint16_t value)
{
    if (!param_valid(id))
        return;
    // A write still to be confirmed carries the operator's newer value: a
    // report sent before the mixer had it (the answer to a page's read, say)
    // must not replace it, or the write would go out with the old value.
    if (!s.write_set.is_pending(id)) {
        s.values[id] = value;
        if (s.hooks.panel)
            s.hooks.panel(id, false);
    }
    s.read_set.ack(id);
}

void param_take_ack(param_store& s, param_id id, uint16_t value)
{
    if (!param_valid(id))
        return;
    // Only a value already sent can be acknowledged: after a move back to
    // an earlier value, the late acknowledgement of that earlier write must
    // not cancel the new one, or the mixer keeps the value in between.
    if (s.values[id] == value && s.write_set.in_flight(id))
        s.write_set.ack(id);
}
