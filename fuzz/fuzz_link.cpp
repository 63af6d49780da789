// libFuzzer target: arbitrary bytes arrive on the link in arbitrary chunks and
// go through extraction and dispatch of a real engine. The input is read as
// a script of records: a control byte, then (for a chunk) a length byte and
// that many bytes. A chunk is polled into the receive queue and decoded at
// once (extraction and dispatch); other controls switch the transport kind,
// start transfers with tags from the input, write values, and run whole
// engine passes after a step of time (request and send phases, timers), so
// that every handler meets hostile frames in every state.
//
// Besides the sanitizers' checks it traps when a frame the engine sends is
// not a valid frame, the receive queue ever holds more than its capacity, a
// device-text key or value or a hotspot name breaks its limits, or a
// hotspot name could add a line to the text that joins it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "app/core/app_core.h"
#include "app/util/text_util.h"

namespace {

struct fuzz_transport final : link_transport {
    std::deque<std::vector<uint8_t>> inbox;
    void open() override {}
    void close() override {}
    int poll(ring_buf* q) override
    {
        if (inbox.empty())
            return 0;
        std::vector<uint8_t>& c = inbox.front();
        const int32_t room = q->capacity - ring_buf_used(q);
        const int32_t n = std::min<int32_t>(room, static_cast<int32_t>(c.size()));
        if (n > 0) {
            ring_buf_write(q, c.data(), n);
            c.erase(c.begin(), c.begin() + n);
        }
        if (c.empty() || n <= 0)
            inbox.pop_front();
        return n > 0 ? n : 0;
    }
    void send(const uint8_t* d, size_t len) override
    {
        if (len < LINK_MIN_FRAME || len > LINK_FRAME_MAX || link_frame_at(d, len) != len)
            __builtin_trap();
    }
};

// Hooks that read every byte they are given, so out-of-bounds views show.
volatile uint32_t sink;
void touch(const uint8_t* p, size_t n)
{
    uint32_t s = 0;
    for (size_t i = 0; i < n; ++i)
        s += p[i];
    sink = s;
}

// What the network page keeps of the replies it is handed.
net_settings g_net;

void fill_hooks(app_core& app)
{
    link_hooks& h = app.engine.hooks;
    // Device texts go through the real reader and dispatch, and the network
    // page's keys into its record.
    h.device_text = [&app](uint8_t cmd, std::string_view t) {
        touch(reinterpret_cast<const uint8_t*>(t.data()), t.size());
        device_text_received(app.texts, cmd, t);
    };
    app.texts.hooks.network_value = [](const std::string& k, const std::string& v) {
        // A key is only compared with the known ones; its value is kept and may go back.
        if (k.size() >= DEVICE_TEXT_KEY_SIZE || v.size() >= DEVICE_TEXT_VALUE_SIZE || has_line_break_or_nul(v))
            __builtin_trap();
        net_reply(g_net, k, v);
    };
    h.panel_frame = [](uint8_t, const uint8_t* p, size_t n) { touch(p, n); };
    h.media_frame = [](const uint8_t* p, size_t n) { touch(p, n); };
    h.scene_frame = [](uint8_t, const uint8_t* p, size_t n) {
        touch(p, n);
        return n > 0 && p[0] == 1;
    };
    h.hotspot_names = [](const std::vector<std::string>& names) {
        for (const auto& s : names) {
            if (s.empty() || s.size() > HOTSPOT_NAME_MAX || s.find('\0') != std::string::npos)
                __builtin_trap();
            touch(reinterpret_cast<const uint8_t*>(s.data()), s.size());
            // Joining a hostile name never yields a text with a line of its own.
            std::string text;
            if (net_join_text(s, "", text) == net_check::ok && std::count(text.begin(), text.end(), '\n') != 3)
                __builtin_trap();
        }
    };
    h.channel_name = [](int m, const std::string& s) {
        if (m < 0 || m >= CHAN_NAME_COUNT || s.size() > NAME_MAX_BYTES)
            __builtin_trap();
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    manual_clock clock;
    app_core app(clock);
    param_store_init(app.store, nullptr);
    fuzz_transport t;
    app.engine.transport = &t;
    app.options.transport = TRANSPORT_TCP;
    app.store.hooks.notify = [](param_id id, uint16_t, bool) {
        if (id >= PARAM_COUNT)
            __builtin_trap();
    };
    g_net = {};
    fill_hooks(app);
    sync_engine& e = app.engine;

    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const uint8_t ctl = next();
        switch (ctl & 7) {
        case 0:
        case 1:
        case 2: {   // a chunk of link bytes
            const size_t n = std::min<size_t>(next() + ((ctl & 0x18) << 5), size - i);
            t.inbox.emplace_back(data + i, data + i + n);
            i += n;
            break;
        }
        case 3:   // the kind decides the command-6 special case
            app.options.transport = (ctl & 8) ? TRANSPORT_SERIAL : TRANSPORT_TCP;
            break;
        case 4: {   // a transfer waiting for its reply
            const uint8_t tag = next(), a = next(), b = next();
            switch ((ctl >> 3) & 7) {
            case 0: link_start_value_read(e, tag, a, static_cast<uint16_t>(a << 8 | b)); break;
            case 1: link_start_value_write(e, tag, static_cast<uint16_t>(a << 8 | b), b); break;
            case 2: link_start_name_read(e, tag, a); break;
            case 3: link_start_name_write(e, tag, a); break;
            case 4: link_start_title_read(e, tag); break;
            case 5: link_start_title_write(e, tag); break;
            default: link_commit(e, tag); break;
            }
            break;
        }
        case 5:   // local work for the send phases
            param_set(app.store, static_cast<param_id>(next() << 8 | next()), 1);
            if (ctl == 0x0D)   // rare: a full read walks every id
                param_full_read(app.store);
            break;
        default:   // a whole pass after a step of time
            clock.advance(ctl >> 4 ? 20u * (ctl >> 4) : 1u);
            timers_run(app.timers);
            link_engine_pass(e);
            break;
        }
        if (!t.inbox.empty() && t.poll(e.rx_queue.get()) > 0)
            link_decode(e);
        if (ring_buf_used(e.rx_queue.get()) > static_cast<int32_t>(LINK_RX_QUEUE))
            __builtin_trap();
    }
    // Whatever is left queued is decoded too.
    for (int k = 0; k < 8 && !t.inbox.empty(); ++k)
        link_engine_pass(e);
    return 0;
}
