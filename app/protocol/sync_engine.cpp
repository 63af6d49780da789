/*
 * Turns received bytes into state and sends the link's frames for the surface. Each
 * link_engine_pass polls the transport into rx_queue, and link_decode cuts that into frames for
 * link_dispatch, which routes each frame by its command byte into the param store, the channel
 * name sets, the transfer buffers or a hook. After decoding, the pass notices when the read or
 * write set drains, runs the request phase and, at most once per SEND_PHASE_MS, the send phases in
 * a fixed order. Scene, panel and media work runs only through the hooks other modules install.
 * The retry sets all time their re-sends from link_retry_time.
 */
#include "app/protocol/sync_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/util/text_util.h"

namespace {

// The value request for id 0 and the report answering it (id 0, value 0): a
// serial line's own probe is answered without disturbing the link state.
const uint8_t SERIAL_PROBE[7] = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};
// Sent as is through send_raw, without going through link_encode.
const uint8_t SERIAL_PROBE_ANSWER[9] = {0x80, 0x07, 0x06, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x13};

// A received text: ends at the frame's end or at a zero byte, cut to max
// bytes without splitting a character.
std::string text_of(const uint8_t* p, size_t n, size_t max)
{
    // Bytes after the first zero are dropped: for 'A','B',0,'C' with n 4, the text is "AB" before
    // the cut to max.
    const void* z = std::memchr(p, 0, n);
    if (z)
        n = static_cast<size_t>(static_cast<const uint8_t*>(z) - p);
    return utf8_cut(std::string_view(reinterpret_cast<const char*>(p), n), max);
}

void send_raw(sync_engine& e, const uint8_t* data, size_t len)
{
    const link_options& o = e.options;
    const bool has_transport =
        o.transport == TRANSPORT_SERIAL || o.transport == TRANSPORT_UDP || o.transport == TRANSPORT_TCP;
    // Frames are dropped silently without a transport object, or when the kind is none of the
    // three, such as TRANSPORT_BLOCKED after a foreign identity.
    if (!has_transport || !e.transport)
        return;
    e.transport->send(data, len);
    if (o.print_sent) {
        // A sent frame is one whole frame: only device texts can hold secrets.
        link_redactor r;
        // data[2] is the command byte, as in link_dispatch. The redactor is passed only for the
        // two text commands, with plain_from set where the CRC begins.
        r.plain_from = len - LINK_CRC;
        const bool text = len > 2 && (data[2] == CMD_TEXT || data[2] == CMD_COMMAND_TEXT);
        link_dump(stdout, "S: ", data, len, e.clock.now_ms(), text ? &r : nullptr);
    }
}

// ---------------------------------------------------------------------------
// Received pairs

void announce_pairs(sync_engine& e, const uint8_t* pairs, size_t count, bool from_device)
{
    // Each pair is four bytes: a big-endian id, then a big-endian value.
    param_store& s = e.store;
    for (size_t k = 0; k < count; ++k) {
        const param_id id = be16(pairs + 4 * k);
        const uint16_t value = be16(pairs + 4 * k + 2);
        // ID_LAST_READ and ID_DEVICE_LOCK are handled before the param_valid test, so both reach
        // the notify below even when param_valid rejects them.
        if (id == ID_LAST_READ) {
            s.read_finished = true;
        } else if (param_is_meter(id)) {
            continue;   // meters refresh on their own; pages are not told
        } else if (id == ID_DEVICE_LOCK) {
            const bool locked = value != 0;
            // The hook fires only on a change, so repeated reports of the same lock state stay
            // quiet.
            if (locked != e.device_locked) {
                e.device_locked = locked;
                if (e.hooks.device_lock_changed)
                    e.hooks.device_lock_changed(locked);
            }
        } else if (!param_valid(id)) {
            continue;
        }
        // Only unsolicited changes from the device trigger a resync or a headphone refresh. The
        // refresh also waits until the full read has finished.
        if (from_device) {
            if (id == ID_SCENE_CURRENT)
                param_resync(s);
            else if (id == ID_HEADPHONE && s.read_finished && e.hooks.headphone_refresh)
                e.hooks.headphone_refresh();
        }
        // Pages show what the store holds: a pending write kept its value.
        if (s.hooks.notify)
            s.hooks.notify(id, param_valid(id) ? s.values[id] : value, from_device);
    }
}

void take_reports(sync_engine& e, const uint8_t* pairs, size_t count)
{
    // Called before announce_pairs in both report paths, so notify reads values the store has
    // already taken.
    for (size_t k = 0; k < count; ++k)
        param_take_report(e.store, be16(pairs + 4 * k), be16(pairs + 4 * k + 2));
}

// The first pair of a report answers a request still pending: the time from
// that request's first transmission leaving the line is one round trip. A
// lost request makes the sample long, never short, so a re-send never
// overtakes an answer because of it.
void sample_round_trip(sync_engine& e, const uint8_t* pairs, size_t count)
{
    // An empty report, or one whose first id is not awaited, gives no sample.
    if (count == 0)
        return;
    const param_id id = be16(pairs);
    const param_sync_set& rs = e.store.read_set;
    if (!param_valid(id) || !rs.in_flight(id))
        return;
    // The uint32 subtraction wraps correctly across a clock rollover before the cast to a signed
    // sample.
    round_trip_sample(e.rtt, static_cast<int32_t>(e.clock.now_ms() - rs.first_left[id]));
}

void handle_identity(sync_engine& e, const uint8_t* p, size_t total)
{
    // Counts the whole frame, not the payload. p[0] is skipped, the product id is read from
    // p[1..2] and the variant from p[3].
    if (total < 10)
        return;
    link_options& o = e.options;
    const uint16_t product = be16(p + 1);
    const uint8_t variant = p[3];
    if (product == o.identity.product_id && variant == o.identity.variant)
        return;
    // Not our mixer: the link stays blocked until the program ends. The open
    // transport is released first, while its kind is still known.
    if (e.transport)
        e.transport->close();
    // Each of these options is overwritten on every mismatch, so later identity frames only repeat
    // the block.
    o.reconnect_disabled = true;
    o.online_lock_disabled = true;
    o.heartbeat_enabled = false;
    o.udp_peer = 0;
    o.transport = TRANSPORT_BLOCKED;
    if (e.hooks.identity_blocked)
        e.hooks.identity_blocked();
}

void handle_report(sync_engine& e, const uint8_t* frame, size_t total, const uint8_t* p, size_t n)
{
    // On serial, any seven-byte frame takes this branch. Only an exact probe is answered, and none
    // is treated as a report.
    if (e.options.transport == TRANSPORT_SERIAL && total == sizeof SERIAL_PROBE) {
        if (std::memcmp(frame, SERIAL_PROBE, sizeof SERIAL_PROBE) == 0)
            send_raw(e, SERIAL_PROBE_ANSWER, sizeof SERIAL_PROBE_ANSWER);
        return;
    }
    if (e.hooks.value_report)
        e.hooks.value_report();
    // The round trip is sampled first, so its in-flight test sees the read set as it was before
    // this report is taken.
    sample_round_trip(e, p, n / 4);
    take_reports(e, p, n / 4);
    announce_pairs(e, p, n / 4, false);
    // While writes or a scene request are waiting, no wake follows, and the next request waits for
    // its regular pass.
    const bool busy = e.store.write_set.pending || (e.hooks.scene_busy && e.hooks.scene_busy());
    if (!busy && e.wake)
        e.wake();   // the next request follows the answer at once
}

void announce_channel_names(sync_engine& e)
{
    // Cleared first so that a name arriving after this point starts a fresh timer.
    e.announce_timer = TIMER_NONE;
    for (int m = 0; m < CHAN_NAME_COUNT; ++m) {
        if (!e.chan_changed[m])
            continue;
        e.chan_changed[m] = false;
        if (e.hooks.channel_name)
            e.hooks.channel_name(m, e.chan_names[m]);
    }
}

void handle_channel_name(sync_engine& e, const uint8_t* p, size_t n)
{
    if (n < 1 || p[0] >= CHAN_NAME_COUNT)
        return;
    const int m = p[0];
    // The read is acknowledged even when the answer is then dropped. chan_answered keeps
    // read_finished_handling from asking for this channel again.
    e.chan_read.ack(static_cast<size_t>(m));
    e.chan_answered[m] = true;
    // A rename still to be sent is newer than the mixer's answer: taking the
    // answer would send the old name back and lose the operator's.
    if (e.chan_write.is_pending(static_cast<size_t>(m)))
        return;
    e.chan_names[m] = text_of(p + 1, n - 1, NAME_MAX_BYTES);
    e.chan_changed[m] = true;
    // Names that arrive within CHAN_NAME_ANNOUNCE_MS of the first share one timer and are
    // announced together.
    if (!timer_running(e.timers, e.announce_timer))
        e.announce_timer =
            timer_start(e.timers, CHAN_NAME_ANNOUNCE_MS, [&e] { announce_channel_names(e); });
}

// Hotspot list: a count, then NUL-terminated names. The count is only an
// upper bound; names end where the frame ends.
void handle_network(sync_engine& e, const uint8_t* p, size_t n)
{
    if (e.hooks.hotspot_names)
        e.hooks.hotspot_names(hotspot_names_parse(p, n));
}

// A transfer answer that matches the request: its content is stored and its
// reply flag set. True when it matched.
bool take_transfer(sync_engine& e, uint8_t cmd, const uint8_t* p, size_t n)
{
    // An answer whose first byte does not match the current tag belongs to an older request and is
    // ignored.
    if (n < 1 || p[0] != e.xfer_tag)
        return false;
    switch (cmd) {
    case CMD_VALUE_READ: {
        if (n < 4 || be16(p + 2) != e.xfer_start)
            return false;
        // The count is limited to the values the frame really holds.
        const size_t count = std::min<size_t>(p[1], (n - 4) / 2);
        for (size_t k = 0; k < count; ++k) {
            // Ids at or past PARAM_COUNT are skipped but still counted in xfer_count.
            const size_t id = e.xfer_start + k;
            if (id < PARAM_COUNT)
                e.xfer_values[id] = be16(p + 4 + 2 * k);
        }
        e.xfer_count = static_cast<uint8_t>(count);
        e.xfer_reply[XFER_VALUE_READ] = true;
        return true;
    }
    case CMD_VALUE_WRITE:
        if (n < 4 || be16(p + 2) != e.xfer_start)
            return false;
        e.xfer_reply[XFER_VALUE_WRITE] = true;
        return true;
    case CMD_COMMIT:
        e.xfer_reply[XFER_COMMIT] = true;
        return true;
    case CMD_NAME_READ:
        if (n < 2 || p[1] >= CHAN_NAME_COUNT || p[1] != e.xfer_index)
            return false;
        e.xfer_names[p[1]] = text_of(p + 2, n - 2, NAME_MAX_BYTES);
        e.xfer_reply[XFER_NAME_READ] = true;
        return true;
    case CMD_NAME_WRITE:
        if (n < 2 || p[1] != e.xfer_index)
            return false;
        e.xfer_reply[XFER_NAME_WRITE] = true;
        return true;
    case CMD_TITLE_READ:
        // Only the tag is checked, and n is at least one here, so n - 1 never wraps.
        e.xfer_title = text_of(p + 1, n - 1, NAME_MAX_BYTES);
        e.xfer_reply[XFER_TITLE_READ] = true;
        return true;
    case CMD_TITLE_WRITE:
        e.xfer_reply[XFER_TITLE_WRITE] = true;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Phases

void read_finished_handling(sync_engine& e)
{
    // A new read that has not finished clears the flag, so its completion is announced again.
    if (!e.store.read_finished) {
        e.read_finished_announced = false;
        return;
    }
    if (e.read_finished_announced)
        return;
    std::printf("read finished!\n");
    e.read_finished_announced = true;
    if (e.hooks.panel_refresh)
        e.hooks.panel_refresh();
    // These two text requests go out once per finished read, after the panel refresh.
    link_send_text(e, "DEVNAME=");
    link_send_text(e, "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n");
    // Every channel name, except those already answered during this read.
    for (int m = 0; m < CHAN_NAME_COUNT; ++m)
        if (!e.chan_answered[m])
            e.chan_read.mark_read(static_cast<size_t>(m));
    const uint16_t v = param_get(e.store, ID_LOCK_MODE);
    // 1 maps to media only, 2 to locked, and any other value to free.
    const int mode = v == 1 ? LOCK_MEDIA_ONLY : v == 2 ? LOCK_LOCKED : LOCK_FREE;
    if (e.hooks.apply_lock_mode)
        e.hooks.apply_lock_mode(mode);
}

void request_phase(sync_engine& e)
{
    param_sync_set& rs = e.store.read_set;
    if (!rs.pending)
        return;
    const sync_time t = link_retry_time(e);
    uint16_t ids[LINK_BATCH];
    sync_scan scan;
    // The device lock goes first: it decides what the surface may show.
    if (rs.is_pending(ID_DEVICE_LOCK)) {
        // Once its tries are spent, the lock bit is cleared rather than sent again.
        if (sync_tries(rs.state[ID_DEVICE_LOCK]) == 0) {
            rs.clear_bit(ID_DEVICE_LOCK);   // the scan below passes it over
        } else {
            // The lock counts as one scan step, and its slot already used, before sync_collect
            // fills the rest of the batch. ID_DEVICE_LOCK is passed so the scan skips it.
            ++scan.steps;
            if (rs.step(ID_DEVICE_LOCK, t))
                ids[scan.out++] = ID_DEVICE_LOCK;
        }
    }
    sync_collect(rs, t, ids, LINK_BATCH, LINK_BATCH, scan, ID_DEVICE_LOCK);
    if (scan.out == 0)
        return;
    uint8_t payload[2 * LINK_BATCH];
    for (int k = 0; k < scan.out; ++k)
        put_be16(payload + 2 * k, ids[k]);
    // A request carries only ids, two bytes each. The answers arrive as CMD_REPORT pairs.
    link_send_frame(e, CMD_REPORT, payload, 2 * static_cast<size_t>(scan.out));
}

void value_send_phase(sync_engine& e)
{
    param_store& s = e.store;
    if (!s.write_set.pending)
        return;
    uint16_t ids[LINK_BATCH];
    sync_scan scan;
    sync_collect(s.write_set, link_retry_time(e), ids, LINK_BATCH, LINK_BATCH, scan);
    if (scan.out == 0)
        return;
    uint8_t payload[4 * LINK_BATCH];
    const bool friendly = e.options.print_friendly_writes;
    if (friendly)
        std::printf("##");
    for (int k = 0; k < scan.out; ++k) {
        // The value is taken from the store at send time, so a re-send carries the latest value,
        // not the one first queued.
        const uint16_t v = s.values[ids[k]];
        put_be16(payload + 4 * k, ids[k]);
        put_be16(payload + 4 * k + 2, v);
        if (friendly)
            std::printf("  %s(%u) --> hex: %04X    dec: %u\n", e.names ? id_name(*e.names, ids[k]) : "ID_UNDEF",
                        static_cast<unsigned>(ids[k]), static_cast<unsigned>(v), static_cast<unsigned>(v));
    }
    link_send_frame(e, CMD_WRITE, payload, 4 * static_cast<size_t>(scan.out));
}

void chan_name_request_phase(sync_engine& e)
{
    if (!e.chan_read.pending)
        return;
    // At most one channel name request per send phase.
    const int m = sync_next_single(e.chan_read, link_retry_time(e));
    if (m < 0)
        return;
    const uint8_t b = static_cast<uint8_t>(m);
    link_send_frame(e, CMD_CHAN_NAME, &b, 1);
}

void chan_name_write_phase(sync_engine& e)
{
    if (!e.chan_write.pending)
        return;
    const int m = sync_next_single(e.chan_write, link_retry_time(e));
    if (m < 0)
        return;
    // The stored names are cut to NAME_MAX_BYTES when set, so the copy fits the payload.
    uint8_t payload[1 + NAME_MAX_BYTES];
    payload[0] = static_cast<uint8_t>(m);
    const std::string& name = link_channel_name(e, m);
    std::memcpy(payload + 1, name.data(), name.size());
    link_send_frame(e, CMD_CHAN_NAME_WRITE, payload, 1 + name.size());
}

void run(const std::function<void()>& f)
{
    // A hook left empty is skipped.
    if (f)
        f();
}

void send_phases(sync_engine& e)
{
    // Values first, then panel, scene call, scene save, scene names and channel names. Each phase
    // may send at most the frames it builds here.
    value_send_phase(e);
    run(e.hooks.panel_phase);
    run(e.hooks.scene_call_phase);
    run(e.hooks.scene_save_phase);
    run(e.hooks.scene_name_request_phase);
    run(e.hooks.scene_name_write_phase);
    chan_name_request_phase(e);
    chan_name_write_phase(e);
}

}  // namespace

sync_engine::sync_engine(const tick_clock& c, timer_list& t, param_store& s, link_options& o)
    : clock(c), timers(t), store(s), options(o), rx_queue(ring_buf_create(LINK_RX_QUEUE, false))
{
    param_store_hooks& sh = store.hooks;
    // These lambdas hold this, so the engine must stay at the same address for as long as the
    // store can call them.
    sh.read_restart = [this] {
        read_finished_announced = false;
        std::fill(std::begin(chan_answered), std::end(chan_answered), false);
    };
    sh.full_read_names = [this] {
        // A full read asks for scene names before channel names.
        run(hooks.scene_names_full_read);
        link_request_channel_names(*this);
    };
    sh.resync_names = [this] {
        // A resync drops pending channel reads and writes before the scene hook runs.
        chan_read.clear_all();
        chan_write.clear_all();
        run(hooks.scene_names_resync);
    };
}

// ---------------------------------------------------------------------------
// Decoding and dispatch

void link_dispatch(sync_engine& e, const uint8_t* frame, size_t total)
{
    if (total < LINK_MIN_FRAME)
        return;
    const uint8_t cmd = frame[2];
    const uint8_t* p = frame + LINK_HEADER;
    // n is the payload length between the header and the CRC.
    const size_t n = total - LINK_HEADER - LINK_CRC;
    param_store& s = e.store;
    switch (cmd) {
    case CMD_IDENTITY:
        handle_identity(e, p, total);
        break;
    case CMD_SCENE_CALL:
    case CMD_SCENE_NAME:
    case CMD_SCENE_NAME_WRITE:
    case CMD_SCENE_SAVE:
        // Channel names are asked for again only after a scene call the store confirmed. Saves and
        // name frames never trigger it.
        if (e.hooks.scene_frame && e.hooks.scene_frame(cmd, p, n) && cmd == CMD_SCENE_CALL)
            link_request_channel_names(e);
        break;
    case CMD_WRITE:
        for (size_t k = 0; k < n / 4; ++k)
            param_take_ack(s, be16(p + 4 * k), be16(p + 4 * k + 2));
        break;
    case CMD_REPORT:
        handle_report(e, frame, total, p, n);
        break;
    case CMD_DEVICE_CHANGE:
        // Order matters: the store takes the values, the frame is echoed as the acknowledgement,
        // and only then are pages told.
        take_reports(e, p, n / 4);
        send_raw(e, frame, total);   // acknowledged byte for byte
        announce_pairs(e, p, n / 4, true);
        if (e.options.take_over_panel && e.hooks.panel_mirror)
            for (size_t k = 0; k < n / 4; ++k)
                e.hooks.panel_mirror(be16(p + 4 * k), be16(p + 4 * k + 2));
        break;
    case CMD_CHAN_NAME:
        handle_channel_name(e, p, n);
        break;
    case CMD_CHAN_NAME_WRITE:
        // An index of CHAN_NAME_WRITE_ITEMS or more is ignored.
        if (n >= 1 && p[0] < CHAN_NAME_WRITE_ITEMS)
            e.chan_write.ack(p[0]);
        break;
    case CMD_NETWORK:
        handle_network(e, p, n);
        break;
    case CMD_TEXT:
    case CMD_COMMAND_TEXT:
        if (e.hooks.device_text) {
            const void* z = std::memchr(p, 0, n);
            const size_t len = z ? static_cast<size_t>(static_cast<const uint8_t*>(z) - p) : n;
            e.hooks.device_text(cmd, std::string_view(reinterpret_cast<const char*>(p), len));
        }
        break;
    case CMD_VALUE_READ:
    case CMD_VALUE_WRITE:
    case CMD_COMMIT:
    case CMD_NAME_READ:
    case CMD_NAME_WRITE:
    case CMD_TITLE_READ:
    case CMD_TITLE_WRITE:
        if (take_transfer(e, cmd, p, n) && e.hooks.transfer_reply)
            e.hooks.transfer_reply();
        break;
    case CMD_PANEL_EVENTS:
    case CMD_PANEL:
        if (e.hooks.panel_frame)
            e.hooks.panel_frame(cmd, p, n);
        break;
    case CMD_MEDIA_STATUS:
        if (e.hooks.media_frame)
            e.hooks.media_frame(p, n);
        break;
    default:
        break;   // 70 (status bytes) and unknown commands
    }
}

void link_decode(sync_engine& e)
{
    ring_buf* q = e.rx_queue.get();
    size_t total;
    // Strict extraction runs first. If bytes remain, a second loop runs with the last argument
    // true.
    while ((total = link_extract(q, e.rx_frame, false)) > 0)
        link_dispatch(e, e.rx_frame, total);
    if (ring_buf_used(q) > 0)
        while ((total = link_extract(q, e.rx_frame, true)) > 0)
            link_dispatch(e, e.rx_frame, total);
}

void link_engine_pass(sync_engine& e)
{
    const uint32_t now = e.clock.now_ms();
    const int kind = e.options.transport;
    // The round-trip state follows the current transport kind and UDP peer on every pass.
    round_trip_follow_link(e.rtt, kind, e.options.udp_peer);
    if (e.transport && (kind == TRANSPORT_SERIAL || kind == TRANSPORT_UDP || kind == TRANSPORT_TCP)) {
        ring_buf* q = e.rx_queue.get();
        const int moved = e.transport->poll(q);
        if (moved > 0) {
            if (e.options.print_received) {
                uint8_t chunk[LINK_RX_QUEUE];
                const int32_t used = ring_buf_used(q);
                // Copies only the bytes this poll added, the last moved ones. With 50 used and 20
                // moved, the copy starts at offset 30.
                const int32_t k = ring_buf_copy(q, chunk, moved, used - moved);
                link_dump(stdout, "R: ", chunk, static_cast<size_t>(k), now, &e.rx_redact);
            }
            link_decode(e);
        }
    }

    param_store& s = e.store;
    // Edge detection: each handler runs once, on the pass where its set goes from pending to
    // empty.
    if (e.prev_read_pending && !s.read_set.pending)
        read_finished_handling(e);
    if (e.prev_write_pending && !s.write_set.pending && e.hooks.writes_drained)
        e.hooks.writes_drained();
    e.prev_read_pending = s.read_set.pending;
    e.prev_write_pending = s.write_set.pending;

    // Requests are checked on every pass; the send phases are throttled to SEND_PHASE_MS.
    request_phase(e);
    if (ms_since(now, e.last_send_phase) >= SEND_PHASE_MS) {
        e.last_send_phase = now;
        send_phases(e);
    }
    run(e.hooks.media_poll);
}

// ---------------------------------------------------------------------------
// Sending

void link_send_built(sync_engine& e, const uint8_t* frame, size_t len) { send_raw(e, frame, len); }

void link_send_frame(sync_engine& e, uint8_t cmd, const uint8_t* payload, size_t len)
{
    const size_t total = link_encode(cmd, payload, len, e.tx_frame);
    // A zero from link_encode sends nothing.
    if (total)
        send_raw(e, e.tx_frame, total);
}

void link_send_text(sync_engine& e, std::string_view text)
{
    // A longer text is dropped without notice, while the command text below reports false past 249
    // bytes.
    if (text.size() <= LINK_PAYLOAD_MAX)
        link_send_frame(e, CMD_TEXT, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool link_send_command_text(sync_engine& e, std::string_view text)
{
    constexpr size_t COMMAND_TEXT_MAX = 249;
    if (text.size() > COMMAND_TEXT_MAX)
        return false;
    link_send_frame(e, CMD_COMMAND_TEXT, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return true;
}

void link_send_identity_query(sync_engine& e)
{
    const uint8_t zero = 0;
    link_send_frame(e, CMD_IDENTITY, &zero, 1);
}

void link_send_pair_now(sync_engine& e, param_id id, uint16_t value)
{
    uint8_t pair[4];
    put_be16(pair, id);
    put_be16(pair + 2, value);
    link_send_frame(e, CMD_WRITE, pair, sizeof pair);
}

// Sent at once as a one-pair write, outside the write set and its retries.
void link_request_factory_reset(sync_engine& e) { link_send_pair_now(e, ID_FACTORY_RESET, FACTORY_RESET_TRIGGER); }

// ---------------------------------------------------------------------------
// Channel names

void link_set_channel_name(sync_engine& e, int m, std::string_view text)
{
    if (m < 0 || m >= CHAN_NAME_COUNT)
        return;
    const size_t z = text.find('\0');
    // The name is cut at its first zero, then to NAME_MAX_BYTES, and stored before being marked
    // for writing.
    e.chan_names[m] = utf8_cut(text.substr(0, z), NAME_MAX_BYTES);
    e.chan_write.mark(static_cast<size_t>(m));
}

void link_set_channel_name_announce(sync_engine& e, int m, std::string_view text)
{
    if (m < 0 || m >= CHAN_NAME_COUNT)
        return;
    link_set_channel_name(e, m, text);
    // Pages are told at once, without waiting for the mixer's acknowledgement.
    if (e.hooks.channel_name)
        e.hooks.channel_name(m, e.chan_names[m]);
}

const std::string& link_channel_name(const sync_engine& e, int m)
{
    static const std::string empty;
    return m >= 0 && m < CHAN_NAME_COUNT ? e.chan_names[m] : empty;
}

void link_request_channel_names(sync_engine& e)
{
    for (int m = 0; m < CHAN_NAME_COUNT; ++m)
        e.chan_read.mark_read(static_cast<size_t>(m));
}

// ---------------------------------------------------------------------------
// Retry timing

sync_time link_retry_time(const sync_engine& e)
{
    sync_time t;
    t.now = e.clock.now_ms();
    // leaves is when a frame queued now would start to leave.
    t.leaves = t.now;
    // Ten bits per byte (8N1): what is still queued leaves before a new frame.
    if (e.options.transport == TRANSPORT_SERIAL && e.transport && e.options.serial_baud > 0) {
        const uint64_t bits = 10ull * e.transport->queued_bytes();
        const uint64_t baud = static_cast<uint64_t>(e.options.serial_baud);
        // Rounded up. For example, 96 queued bytes at 9600 baud give 960 bits, so (960000 + 9599)
        // / 9600 = 100 ms.
        t.leaves += static_cast<uint32_t>((bits * 1000 + baud - 1) / baud);
    }
    t.resend_gap = round_trip_resend_gap(e.rtt);
    return t;
}

void link_round_trip_reset(sync_engine& e) { round_trip_reset(e.rtt); }

// ---------------------------------------------------------------------------
// Scene transfers

namespace {
void xfer_begin(sync_engine& e, link_xfer which, uint8_t tag)
{
    e.xfer_tag = tag;
    // Only the reply flag of this kind is cleared; the other flags keep their values.
    e.xfer_reply[which] = false;
}
}  // namespace

void link_start_value_read(sync_engine& e, uint8_t tag, uint8_t count, uint16_t start)
{
    xfer_begin(e, XFER_VALUE_READ, tag);
    e.xfer_start = start;
    const uint8_t p[4] = {tag, count, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start)};
    link_send_frame(e, CMD_VALUE_READ, p, sizeof p);
}

void link_start_value_write(sync_engine& e, uint8_t tag, uint16_t start, uint8_t count)
{
    xfer_begin(e, XFER_VALUE_WRITE, tag);
    e.xfer_start = start;
    if (count > XFER_WRITE_MAX)
        count = XFER_WRITE_MAX;   // what one frame can carry
    uint8_t p[4 + 2 * XFER_WRITE_MAX];
    p[0] = tag;
    p[1] = count;
    put_be16(p + 2, start);
    for (size_t k = 0; k < count; ++k) {
        const size_t id = static_cast<size_t>(start) + k;
        // Ids at or past PARAM_COUNT are sent as 0.
        put_be16(p + 4 + 2 * k, id < PARAM_COUNT ? e.xfer_values[id] : 0);
    }
    link_send_frame(e, CMD_VALUE_WRITE, p, 4 + 2 * static_cast<size_t>(count));
}

void link_start_name_read(sync_engine& e, uint8_t tag, uint8_t index)
{
    xfer_begin(e, XFER_NAME_READ, tag);
    e.xfer_index = index;
    const uint8_t p[2] = {tag, index};
    link_send_frame(e, CMD_NAME_READ, p, sizeof p);
}

void link_start_name_write(sync_engine& e, uint8_t tag, uint8_t index)
{
    // An index out of range sends nothing and leaves the tag and reply flag unchanged.
    if (index >= CHAN_NAME_COUNT)
        return;
    xfer_begin(e, XFER_NAME_WRITE, tag);
    e.xfer_index = index;
    uint8_t p[2 + NAME_MAX_BYTES];
    p[0] = tag;
    p[1] = index;
    // Cut again so the copy always fits p.
    const std::string name = utf8_cut(e.xfer_names[index], NAME_MAX_BYTES);
    std::memcpy(p + 2, name.data(), name.size());
    link_send_frame(e, CMD_NAME_WRITE, p, 2 + name.size());
}

void link_start_title_read(sync_engine& e, uint8_t tag)
{
    xfer_begin(e, XFER_TITLE_READ, tag);
    link_send_frame(e, CMD_TITLE_READ, &tag, 1);
}

void link_start_title_write(sync_engine& e, uint8_t tag)
{
    xfer_begin(e, XFER_TITLE_WRITE, tag);
    uint8_t p[1 + NAME_MAX_BYTES];
    p[0] = tag;
    const std::string title = utf8_cut(e.xfer_title, NAME_MAX_BYTES);
    std::memcpy(p + 1, title.data(), title.size());
    link_send_frame(e, CMD_TITLE_WRITE, p, 1 + title.size());
}

void link_commit(sync_engine& e, uint8_t tag)
{
    xfer_begin(e, XFER_COMMIT, tag);
    link_send_frame(e, CMD_COMMIT, &tag, 1);
}
