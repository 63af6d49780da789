#include "app/media/media_client.h"

#include <cstdio>
#include <cstring>

#include "app/protocol/link_frame.h"

namespace {

template <class F, class... A>
void raise(const F& slot, A... args)
{
    if (slot)
        slot(args...);
}

// A user command: its units, then the quiet period.
void user_command(media_ctx& m, const std::vector<uint8_t>& units)
{
    media_send(m, units.data(), units.size());
    m.quiet = 1;
    m.quiet_since_ms = media_now(m);
}

void single_unit(media_ctx& m, uint8_t op, uint16_t value = 0)
{
    std::vector<uint8_t> u;
    media_unit_put(u, op, value);
    user_command(m, u);
}

// Edge detector of one usb_state value: plugged when it appears, pulled when
// it goes.
void usb_edge(media_ctx& m, uint8_t value, int wanted, uint8_t& present, const char* what,
              const std::function<void()>& plugged, const std::function<void()>& pulled)
{
    if (!present && value == wanted) {
        present = 1;
        media_log(m, MEDIA_LOG_INFO, "[INFO] %s plugged!\n", what);
        raise(plugged);
    } else if (present && value != wanted) {
        present = 0;
        media_log(m, MEDIA_LOG_INFO, "[INFO] %s pulled!\n", what);
        raise(pulled);
    }
}

void state_report(media_ctx& m, const uint8_t* p)
{
    const media_events& ev = m.events;
    if (p[0] != m.usb_state) {
        m.usb_state = p[0];
        usb_edge(m, p[0], MEDIA_USB_DISK, m.udisk_present, "u-disk", ev.on_udisk_plugged, ev.on_udisk_pulled);
        usb_edge(m, p[0], MEDIA_USB_AUDIO, m.usb_audio_present, "usb audio", ev.on_usb_audio_plugged,
                 ev.on_usb_audio_pulled);
    }
    if (p[1] != m.play_device) {
        m.play_device = p[1];
        raise(ev.on_device, m.play_device);
    }
    const uint8_t connected = p[1] == MEDIA_DEV_BT && p[10] == 0;
    const uint8_t playing = connected && p[11] == 0;
    if (connected != m.bt_connected || playing != m.bt_playing) {
        m.bt_connected = connected;
        m.bt_playing = playing;
        raise(ev.on_bt, connected != 0, playing != 0);
    }
    if (p[2] != m.play_state) {
        m.play_state = p[2];
        raise(ev.on_state, m.play_state);
    }
    m.repeat_one = (p[11] & 0x0F) == MEDIA_REPEAT_ONE;
    if (m.play_device == MEDIA_DEV_RECORDER || m.play_device == MEDIA_DEV_UDISK)
        raise(ev.on_progress, static_cast<int>(le16(p + 5)), static_cast<int>(le16(p + 7)),
              static_cast<int>(p[9]), static_cast<int>(p[10]), p[11] >> 4, m.repeat_one != 0);
    raise(ev.on_status, p);
}

// Four seconds without a status frame: the player is reported idle, without
// a device, Bluetooth off and the USB device pulled, each once.
void link_silence(media_ctx& m)
{
    const media_events& ev = m.events;
    if (m.play_state != MEDIA_STATE_IDLE) {
        m.play_state = MEDIA_STATE_IDLE;
        raise(ev.on_state, m.play_state);
    }
    if (m.play_device != MEDIA_DEV_NONE) {
        m.play_device = MEDIA_DEV_NONE;
        raise(ev.on_device, m.play_device);
    }
    if (m.bt_connected || m.bt_playing) {
        m.bt_connected = m.bt_playing = 0;
        raise(ev.on_bt, false, false);
    }
    if (m.udisk_present && m.usb_state != 0) {
        m.udisk_present = 0;
        m.usb_state = 0;
        raise(ev.on_udisk_pulled);
    } else if (m.usb_audio_present && m.usb_state != 0) {
        m.usb_audio_present = 0;
        m.usb_state = 0;
        raise(ev.on_usb_audio_pulled);
    }
}

// Resends the request that went unanswered. Whatever the stream still holds
// belongs to the failed answer (a record cut short by a lost chunk); it is
// dropped with it, so its bytes cannot hide or duplicate the new answer.
void retry(media_ctx& m)
{
    ring_buf_reset(m.stream.get());
    ++m.retry_count;
    if (m.scan_state == MEDIA_SCAN_WAIT_ITEM) {
        media_log(m, MEDIA_LOG_INFO, "[INFO] #### retry read item ####\n");
        media_scan_send_item(m, m.rec.index);
    } else {
        media_log(m, MEDIA_LOG_INFO, "[INFO] #### retry enter folder ####\n");
        media_scan_send_folder(m, m.current->id);
    }
}

// One record from the stream, if a whole one is there; false when none is.
bool stream_step(media_ctx& m)
{
    const size_t len = media_record_take(m.stream.get(), m.raw);
    if (len == 0)
        return false;
    media_item_record r;
    media_record_decode(m.raw, len, r);
    if (r.kind == MEDIA_KIND_PLAYING) {
        // Not part of the walk: the scanner's last record (whose index a
        // retry asks about) stays as it was.
        media_log(m, MEDIA_LOG_INFO, "[INFO] got playing file: %s\n", r.name);
        raise(m.events.on_playing_file, static_cast<const char*>(r.name), r.id, r.index);
        return true;
    }
    if (!media_is_scanning(m))
        return true;
    m.rec = r;
    m.retry_count = 0;
    if (m.scan_state == MEDIA_SCAN_HOLD && ms_since(media_now(m), m.hold_since_ms) <= MEDIA_HOLD_MS &&
        m.hold_count != 0) {
        --m.hold_count;   // the mixer repeated its empty-folder answer
        return true;
    }
    media_scan_advance(m, &m.rec);
    return true;
}

bool hold_over(const media_ctx& m, uint32_t now)
{
    return media_is_scanning(m) && m.scan_state == MEDIA_SCAN_HOLD && ms_since(now, m.hold_since_ms) > MEDIA_HOLD_MS;
}

}  // namespace

void media_init(media_ctx& m)
{
    if (m.root)
        media_scan_end(m, MEDIA_SCAN_CANCELLED);
    m.usb_state = m.play_device = m.play_state = 0;
    m.bt_connected = m.bt_playing = m.repeat_one = 0;
    m.udisk_present = m.usb_audio_present = 0;
    m.last_status_ms = m.hold_since_ms = 0;
    m.hold_count = 0;
    m.scan_state = MEDIA_SCAN_WAIT_FOLDER;
    m.first_in_folder = 0;
    std::memset(m.raw, 0, sizeof m.raw);
    m.root = m.current = m.last_child = nullptr;
    m.rec = media_item_record{};
    m.song_count = m.retry_count = 0;
    m.last_request_ms = 0;
    m.quiet = 0;
    m.quiet_since_ms = 0;
    if (!m.stream)
        m.stream.reset(ring_buf_create(static_cast<int32_t>(MEDIA_STREAM_FIFO), false));
    else
        ring_buf_reset(m.stream.get());
}

void media_set_events(media_ctx& m, const media_events& events) { m.events = events; }

void media_set_log_level(media_ctx& m, int level) { m.log_level = level; }

void media_on_frame(media_ctx& m, const uint8_t* frame, size_t total)
{
    if (total != MEDIA_STATUS_FRAME)
        return;
    media_on_status(m, frame + LINK_HEADER, MEDIA_STATUS_PAYLOAD);
}

void media_on_status(media_ctx& m, const uint8_t* p, size_t n)
{
    if (n != MEDIA_STATUS_PAYLOAD)
        return;   // not a sign of life either
    m.last_status_ms = media_now(m);
    if (p[0] == MEDIA_ITEM_CHUNK) {
        // A chunk never holds more than the frame; one that claims to, or
        // does not fit whole, is lost and the scan's retry asks again.
        if (p[1] <= MEDIA_CHUNK_MAX && p[1] > 0 && m.stream)
            ring_buf_write(m.stream.get(), p + 2, p[1]);
        return;
    }
    if (p[0] == MEDIA_TIME_REPORT) {
        raise(m.events.on_time, static_cast<int>(p[1]), static_cast<int>(p[2]), static_cast<int>(p[3]),
              be32(p + 4), be32(p + 8));
        return;
    }
    if (p[0] & MEDIA_SPECIAL)
        return;
    state_report(m, p);
}

void media_poll(media_ctx& m)
{
    const uint32_t t = media_now(m);
    if (ms_since(t, m.last_status_ms) > MEDIA_SILENCE_MS)
        link_silence(m);

    bool skip_retries = false;
    if (m.quiet) {
        if (ms_since(t, m.quiet_since_ms) < MEDIA_QUIET_MS)
            return;
        m.quiet = 0;
        skip_retries = true;
    }

    if (media_is_scanning(m) && !skip_retries && m.scan_state != MEDIA_SCAN_HOLD &&
        ms_since(t, m.last_request_ms) > MEDIA_RETRY_MS) {
        // The last retry gets its full time to be answered before the scan
        // gives up.
        if (m.retry_count >= MEDIA_RETRY_LIMIT) {
            media_scan_end(m, MEDIA_SCAN_NO_ANSWER);
            return;
        }
        retry(m);
    }

    if (!m.stream)
        return;
    if (ring_buf_used(m.stream.get()) == 0) {
        if (hold_over(m, t) && m.hold_count == 0)
            media_scan_advance(m, nullptr);
        if (m.hold_count != 0)
            --m.hold_count;
        return;
    }
    // The hold does not retry, so a record cut short (its rest lost) would
    // keep it waiting for good: once its time is over it ends whatever the
    // stream still holds, and the leftover goes with it.
    if (!stream_step(m) && hold_over(m, t)) {
        ring_buf_reset(m.stream.get());
        m.hold_count = 0;
        media_scan_advance(m, nullptr);
    }
}

void media_play(media_ctx& m) { single_unit(m, MEDIA_OP_PLAY); }
void media_pause(media_ctx& m) { single_unit(m, MEDIA_OP_PAUSE); }
void media_prev(media_ctx& m) { single_unit(m, MEDIA_OP_PREV); }
void media_next(media_ctx& m) { single_unit(m, MEDIA_OP_NEXT); }
void media_repeat(media_ctx& m) { single_unit(m, MEDIA_OP_REPEAT); }
void media_record(media_ctx& m) { single_unit(m, MEDIA_OP_RECORD); }
void media_bt_toggle(media_ctx& m) { single_unit(m, MEDIA_OP_BT_TOGGLE); }
void media_select_udisk(media_ctx& m) { single_unit(m, MEDIA_OP_SRC_UDISK); }
void media_select_record(media_ctx& m) { single_unit(m, MEDIA_OP_SRC_RECORD); }
void media_select_bt(media_ctx& m) { single_unit(m, MEDIA_OP_SRC_BT); }
void media_select_usb_audio(media_ctx& m) { single_unit(m, MEDIA_OP_SRC_USB_AUDIO); }

void media_select_spdif(media_ctx& m, int sub_input)
{
    if (sub_input < 0 || sub_input > SPDIF_SUB_MAX)
        return;
    single_unit(m, MEDIA_OP_SRC_SPDIF, static_cast<uint16_t>(sub_input + 1));
}

void media_play_id(media_ctx& m, uint32_t file_id) { user_command(m, media_id_command(MEDIA_EXEC_PLAY_ID, file_id)); }

void media_sync(media_ctx& m)
{
    std::vector<uint8_t> u;
    media_unit_put(u, MEDIA_OP_EXEC, MEDIA_EXEC_SYNC);
    user_command(m, u);
}
