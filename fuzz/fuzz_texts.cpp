// libFuzzer target: the parsers of what the mixer sends as text or lists,
// called directly on the input, so that millions of executions take minutes
// (fuzz_link reaches the same code through a whole engine, a thousand times
// slower). The input's first byte picks the command (57 or 58) and where the
// received bytes are cut into two chunks for the dump; the rest is, at once:
//   * a hotspot scan answer (command 56): count, then NUL-terminated names;
//   * a device text, through the reader and the dispatch, with the network
//     page's record, the system page and the dialogs' handlers behind it;
//   * received bytes printed as "R: " with password values hidden, in two
//     chunks so that a line cut at the chunk boundary carries over.
//
// Besides the sanitizers' checks it traps when a hotspot name is empty,
// longer than its limit or holds a zero byte, when there are more names than
// the answer counts or bytes to hold them, when a key or value handed on is
// too long or a value holds a line break or zero byte, or when a value that
// came from the mixer adds a line to a settings text sent back to it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/protocol/device_text.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/net_settings.h"
#include "app/util/text_util.h"

namespace {

size_t lines_of(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

void check_value(const std::string& v)
{
    if (v.size() >= DEVICE_TEXT_VALUE_SIZE || has_line_break_or_nul(v))
        __builtin_trap();
}

void check_hotspots(const uint8_t* p, size_t n)
{
    const std::vector<std::string> names = hotspot_names_parse(p, n);
    // Each name ends at a zero byte or the payload's end and needs one byte at least.
    if (names.size() > (n > 0 ? std::min<size_t>(p[0], n - 1) : 0))
        __builtin_trap();
    for (const std::string& s : names) {
        if (s.empty() || s.size() > HOTSPOT_NAME_MAX || s.find('\0') != std::string::npos)
            __builtin_trap();
        // Joining a hostile name never yields a text with a line of its own.
        std::string text;
        if (net_join_text(s, "", text) == net_check::ok && lines_of(text) != 3)
            __builtin_trap();
    }
}

void check_device_text(uint8_t cmd, std::string_view text)
{
    net_settings net;
    device_texts d;
    d.hooks.send_command_text = [](std::string_view t) {
        if (t.find('\0') != std::string_view::npos)
            __builtin_trap();
        return true;
    };
    d.hooks.notice = [](const char* t, bool, uint32_t, bool) {
        if (!t)
            __builtin_trap();
    };
    d.hooks.device_name = check_value;
    d.hooks.firmware = check_value;
    d.hooks.network_value = [&net](const std::string& k, const std::string& v) {
        // A key is only compared with the known ones; its value is kept and may go back.
        if (k.size() >= DEVICE_TEXT_KEY_SIZE)
            __builtin_trap();
        check_value(v);
        net_reply(net, k, v);
    };
    d.hooks.network_saved = [] {};
    d.hooks.password_changed = [] {};
    d.hooks.reset_done = [] {};
    device_text_received(d, cmd, text);

    // The settings the mixer reported, sent back unchanged, stay the lines
    // they are made of.
    std::string out;
    if (net_wired_text(net, out) == net_check::ok && lines_of(out) != 5)
        __builtin_trap();
    if (net_station_text(net, out) == net_check::ok && lines_of(out) != 6)
        __builtin_trap();
    if (net_ap_text(net, out) == net_check::ok && lines_of(out) != 3)
        __builtin_trap();
}

FILE* null_out()
{
    static FILE* f = std::fopen("/dev/null", "w");
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t ctl = data[0];
    const uint8_t* p = data + 1;
    const size_t n = size - 1;

    check_hotspots(p, n);
    check_device_text((ctl & 1) ? CMD_COMMAND_TEXT : CMD_TEXT,
                      std::string_view(reinterpret_cast<const char*>(p), n));

    if (FILE* f = null_out()) {
        link_redactor r;
        const size_t cut = std::min<size_t>(ctl >> 1, n);
        link_dump(f, "R: ", p, cut, 0, &r);
        link_dump(f, "R: ", p + cut, n - cut, 0, &r);
    }
    return 0;
}
