/*
 * Checks discovery answers, keeps the table of mixers found, and works out where to send the
 * request and when a search is over. discovery_begin resets the search record; each datagram then
 * goes through discovery_take, which refreshes the quiet timer even when the datagram is no valid
 * answer, and discovery_remaining turns the start and last-heard times into a countdown. Addresses
 * are host-order 32-bit words throughout, turned into dotted text by ipv4_text.
 */
#include "app/protocol/discovery.h"

#include <algorithm>
#include <cstdio>

#include "app/protocol/link_frame.h"
#include "app/util/text_util.h"
#include "app/util/value_parse.h"

const uint8_t DISCOVERY_REQUEST[DISCOVERY_REQUEST_SIZE] = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};

namespace {

constexpr uint32_t MULTICAST_FIRST = 0xE0000000;   // 224.0.0.0: multicast and reserved above

bool strict_ipv4(std::string_view text, uint32_t& out)
{
    const std::string s(text);
    // The shape of the text is checked by text_is_ipv4 first; sscanf only pulls out the four
    // numbers.
    if (!text_is_ipv4(s.c_str()))
        return false;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(s.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4)
        return false;
    out = a << 24 | b << 16 | c << 8 | d;
    return true;
}

}  // namespace

bool discovery_answer(const uint8_t* data, size_t len, const discovery_match& match, std::string& name)
{
    // The frame must lie wholly inside the datagram and hold the header.
    const size_t total = link_frame_at(data, len);
    // data[1] is the length byte L; an L below the answer header size is refused, so the name
    // length computed below cannot underflow.
    if (total == 0 || data[1] < DISCOVERY_ANSWER_HEADER || data[2] != CMD_IDENTITY)
        return false;
    if (be16(data + 4) != match.product_id || data[6] != match.variant)
        return false;
    const size_t end = data[1];   // the CRC follows the text
    const auto* text = reinterpret_cast<const char*>(data + DISCOVERY_ANSWER_HEADER);
    std::string_view raw(text, end - DISCOVERY_ANSWER_HEADER);
    raw = raw.substr(0, raw.find('\0'));
    name = utf8_cut(raw == DISCOVERY_UNNAMED ? std::string_view(match.model) : raw, DISCOVERY_NAME_MAX);
    return true;
}

bool discovery_table_add(std::vector<discovery_entry>& table, uint32_t address, std::string name)
{
    if (table.size() >= DISCOVERY_TABLE_MAX)
        return false;
    // Duplicate addresses are refused, so a mixer heard on two adapters is listed once, under its
    // first name.
    for (const discovery_entry& e : table)
        if (e.address == address)
            return false;
    table.push_back({address, std::move(name)});
    return true;
}

std::vector<uint32_t> discovery_broadcast_list(const std::vector<discovery_adapter>& adapters)
{
    std::vector<uint32_t> out;
    for (const discovery_adapter& a : adapters) {
        if (!a.up || !a.broadcast || a.loopback || a.address == 0)
            continue;
        // A /31 or /32 network has no broadcast address of its own.
        if (~a.netmask < 3)
            continue;
        if (a.name.rfind("vmnet", 0) == 0)
            continue;
        const uint32_t b = ipv4_broadcast(a.address, a.netmask);
        if (std::find(out.begin(), out.end(), b) != out.end())
            continue;   // two addresses on one network: one request
        // Checked after the duplicate test, so a repeated network does not use up one of the
        // sixteen places.
        if (out.size() == DISCOVERY_TARGETS_MAX)
            break;
        out.push_back(b);
    }
    return out;
}

std::vector<uint32_t> discovery_parse_targets(std::string_view text, std::vector<std::string>& refused)
{
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t from = text.find_first_not_of(", \t", i);
        if (from == std::string_view::npos)
            break;
        size_t to = text.find_first_of(", \t", from);
        if (to == std::string_view::npos)
            to = text.size();
        const std::string_view piece = text.substr(from, to - from);
        i = to;
        uint32_t a = 0;
        // Zero is refused along with malformed pieces; duplicates and addresses beyond the limit
        // are dropped without being reported.
        if (!strict_ipv4(piece, a) || a == 0) {
            refused.emplace_back(piece);
            continue;
        }
        if (std::find(out.begin(), out.end(), a) == out.end() && out.size() < DISCOVERY_TARGETS_MAX)
            out.push_back(a);
    }
    return out;
}

bool discovery_parse_address(std::string_view text, uint32_t& address)
{
    uint32_t a = 0;
    if (!strict_ipv4(text, a) || a == 0 || a >= MULTICAST_FIRST)
        return false;
    address = a;
    return true;
}

std::string ipv4_text(uint32_t a)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    return buf;
}

void discovery_begin(discovery_search& s, uint32_t now)
{
    s = {};
    s.started = now;
}

void discovery_take(discovery_search& s, uint32_t now, uint32_t address, const uint8_t* data,
                    size_t len, const discovery_match& match)
{
    s.heard = true;
    s.last_heard = now;
    std::string name;
    // Any datagram counts as heard, even an empty or foreign one; only a valid answer reaches the
    // table.
    if (len >= 1 && discovery_answer(data, len, match, name))
        discovery_table_add(s.table, address, std::move(name));
}

uint32_t discovery_remaining(const discovery_search& s, uint32_t now)
{
    // Unsigned subtraction keeps elapsed right across a wrap of the millisecond clock.
    const uint32_t elapsed = now - s.started;
    uint32_t quiet_from = DISCOVERY_FIRST_WAIT_MS;
    if (s.heard)
        quiet_from = std::max(quiet_from, s.last_heard - s.started);
    // E.g. started 1000, last heard 1500, now 1600: quiet_from is max(200, 500) = 500, end is
    // min(700, 1000) = 700, elapsed is 600, so 100 ms remain.
    const uint32_t end = std::min(quiet_from + DISCOVERY_QUIET_MS, DISCOVERY_LIMIT_MS);
    return end > elapsed ? end - elapsed : 0;
}
