// libFuzzer target: the media client's status frames and item stream. The
// input is a script of records, a control byte first:
//   0  a 12-byte status payload follows
//   1  a payload of any length: a length byte, then the bytes
//   2  an item-stream chunk: the claimed length byte, then ten bytes
//   3  bytes for the stream, cut into proper chunks: a length byte, then the bytes
//   4  an answer to the last request: kind, flags, a name length and the
//      name; index and id follow the request, as a mixer's would
//   5  a poll after a step of time (the high bits choose the step)
//   6  scan start, cancel, or a user command (the next byte chooses)
//   7  switches: node allocation failing, cancel from on_item, re-init
// so that the scanner meets hostile records in every state.
//
// Besides the sanitizers' checks it traps when a frame the client sends is
// not a valid command-114 frame, a name handed on is longer than its buffer,
// an event comes from a scan that is not running, a scan ends with an
// unknown code, or a node is left alive once no scan runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/media/media_client.h"
#include "app/protocol/link_frame.h"

namespace {

struct fuzz_state {
    std::vector<uint8_t> last_request;
    bool alloc_fails = false;
    bool cancel_in_item = false;
};

volatile uint32_t sink;
void touch(const char* s)
{
    const size_t n = std::strlen(s);
    if (n > MEDIA_NAME_UTF8_MAX)
        __builtin_trap();
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<uint8_t>(s[i]);
    sink = sum;
}

void feed_stream(media_ctx& m, const uint8_t* b, size_t n)
{
    for (size_t at = 0; at < n; at += MEDIA_CHUNK_MAX) {
        uint8_t p[MEDIA_STATUS_PAYLOAD] = {MEDIA_ITEM_CHUNK};
        const size_t k = std::min(MEDIA_CHUNK_MAX, n - at);
        p[1] = static_cast<uint8_t>(k);
        std::memcpy(p + 2, b + at, k);
        media_on_status(m, p, sizeof p);
    }
}

void setup(media_ctx& m, manual_clock& clock, fuzz_state& st)
{
    m.clock = &clock;
    m.console = [](const char* line) { sink = static_cast<uint32_t>(std::strlen(line)); };
    m.link_send = [&st](const uint8_t* f, size_t n) {
        if (link_frame_at(f, n) != n || f[2] != CMD_MEDIA || n - LINK_MIN_FRAME > 9)
            __builtin_trap();
        st.last_request.assign(f + LINK_HEADER, f + n - LINK_CRC);
        return 0;
    };
    m.node_alloc = [&st](size_t n) { return st.alloc_fails ? nullptr : std::malloc(n); };
    media_set_log_level(m, 3);
    media_init(m);
    media_events e;
    e.on_item = [&m, &st](const media_node* f, const char* name, uint32_t, uint16_t, bool) {
        if (!f || !media_is_scanning(m))
            __builtin_trap();
        touch(f->name());
        touch(name);
        if (st.cancel_in_item)
            media_scan_cancel(m);
    };
    e.on_scan_done = [&m](int count, int code) {
        if (code < MEDIA_SCAN_COMPLETE || code > MEDIA_SCAN_NO_MEMORY || count < 0 || media_is_scanning(m) ||
            m.live_blocks != 0)
            __builtin_trap();
    };
    e.on_playing_file = [](const char* name, uint32_t, uint16_t) { touch(name); };
    e.on_status = [](const uint8_t* p) { sink = p[0] + p[11]; };
    media_set_events(m, e);
}

// The record a mixer would answer the last request with, its kind, flags and
// name taken from the input.
void answer(media_ctx& m, const fuzz_state& st, uint8_t kind, uint8_t flags, const uint8_t* name, size_t n)
{
    uint16_t hi = 0, lo = 0, index = 0;
    for (const media_unit& u : media_units_parse(st.last_request.data(), st.last_request.size())) {
        if (u.op == MEDIA_OP_ARG_HI)
            hi = u.value;
        else if (u.op == MEDIA_OP_ARG_LO)
            lo = u.value;
        else if (u.op == MEDIA_OP_EXEC && u.value == MEDIA_EXEC_NEXT_ITEM)
            index = static_cast<uint16_t>(hi + 1);
    }
    const uint32_t id = (static_cast<uint32_t>(hi) << 16 | lo) * 2654435761u + index;
    const std::vector<uint8_t> r = media_record_encode(kind, index, flags, id, name, n);
    feed_stream(m, r.data(), r.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    manual_clock clock;
    clock.t = 5000;
    fuzz_state st;
    media_ctx m;
    setup(m, clock, st);

    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    auto take = [&](size_t n, const uint8_t*& p) {
        n = std::min(n, size - i);
        p = data + i;
        i += n;
        return n;
    };
    while (i < size) {
        const uint8_t ctl = next();
        const uint8_t* p = nullptr;
        switch (ctl & 7) {
        case 0: {
            uint8_t payload[MEDIA_STATUS_PAYLOAD] = {};
            const size_t n = take(MEDIA_STATUS_PAYLOAD, p);
            std::memcpy(payload, p, n);
            media_on_status(m, payload, sizeof payload);
            break;
        }
        case 1: {
            const size_t n = take(next(), p);
            media_on_status(m, p, n);
            break;
        }
        case 2: {
            uint8_t payload[MEDIA_STATUS_PAYLOAD] = {MEDIA_ITEM_CHUNK, next()};
            const size_t n = take(MEDIA_CHUNK_MAX, p);
            std::memcpy(payload + 2, p, n);
            media_on_status(m, payload, sizeof payload);
            break;
        }
        case 3: {
            const size_t n = take(next(), p);
            feed_stream(m, p, n);
            break;
        }
        case 4: {
            const uint8_t kind = next(), flags = next();
            const size_t n = take(next(), p);
            answer(m, st, kind, flags, p, n);
            break;
        }
        case 5:
            clock.advance(ctl >> 3 ? 37u * (ctl >> 3) : 1u);
            media_poll(m);
            break;
        case 6:
            switch (next() % 8) {
            case 0: media_scan_start(m); break;
            case 1: media_scan_cancel(m); break;
            case 2: media_play(m); break;
            case 3: media_select_spdif(m, ctl >> 3); break;
            case 4: media_play_id(m, static_cast<uint32_t>(ctl) << 24 | 0x123456); break;
            case 5: media_sync(m); break;
            case 6: media_next(m); break;
            default: media_record(m); break;
            }
            break;
        default:
            if (ctl & 0x08)
                st.alloc_fails = !st.alloc_fails;
            if (ctl & 0x10)
                st.cancel_in_item = !st.cancel_in_item;
            if (ctl & 0x20)
                media_init(m);
            break;
        }
        if (m.live_blocks < 0 || (!media_is_scanning(m) && m.live_blocks != 0) ||
            ring_buf_used(m.stream.get()) > static_cast<int32_t>(MEDIA_STREAM_FIFO))
            __builtin_trap();
    }
    if (media_is_scanning(m))
        media_scan_cancel(m);
    if (m.live_blocks != 0)
        __builtin_trap();
    return 0;
}
