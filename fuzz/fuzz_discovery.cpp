// libFuzzer target: what device discovery takes from outside. The input is
// at once a stream of datagrams answering a search (each prefixed by its
// length byte and the last byte of the sender's address) and the text of
// the DISCOVER setting.
//
// Besides the sanitizers' checks it traps when an accepted answer gives a
// name longer than 31 bytes or cut inside a character, when the table of
// mixers grows past its limit or lists an address twice, when the targets
// of the setting are more than allowed, repeated, or do not read back from
// their own text, or when answers keep a search going past its time limit.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/protocol/discovery.h"
#include "app/util/text_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const discovery_match match{0xE002, 0x36, "KT40"};
    discovery_search s;
    uint32_t now = 1000;
    discovery_begin(s, now);
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t len = data[at];
        const uint32_t from = 0x0A000000u | data[at + 1];
        at += 2;
        const size_t n = std::min(len, size - at);
        std::string name;
        if (discovery_answer(data + at, n, match, name) &&
            (name.size() > DISCOVERY_NAME_MAX || utf8_cut(name, DISCOVERY_NAME_MAX) != name))
            __builtin_trap();
        discovery_take(s, now, from, data + at, n, match);
        if (discovery_remaining(s, now) + (now - s.started) > DISCOVERY_LIMIT_MS)
            __builtin_trap();
        now += len % 64;
        at += n;
    }
    if (s.table.size() > DISCOVERY_TABLE_MAX)
        __builtin_trap();
    std::set<uint32_t> seen;
    for (const discovery_entry& e : s.table)
        if (!seen.insert(e.address).second || e.name.size() > DISCOVERY_NAME_MAX)
            __builtin_trap();

    std::vector<std::string> refused;
    const std::vector<uint32_t> targets =
        discovery_parse_targets(std::string_view(reinterpret_cast<const char*>(data), size), refused);
    if (targets.size() > DISCOVERY_TARGETS_MAX)
        __builtin_trap();
    std::set<uint32_t> unique(targets.begin(), targets.end());
    if (unique.size() != targets.size())
        __builtin_trap();
    for (uint32_t t : targets) {
        std::vector<std::string> none;
        const std::vector<uint32_t> back = discovery_parse_targets(ipv4_text(t), none);
        if (back.size() != 1 || back[0] != t || !none.empty())
            __builtin_trap();
    }
    return 0;
}
