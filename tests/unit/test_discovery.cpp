/*
 * Tests mixer discovery over UDP: the request datagram, turning an answer into a listed name, the
 * table of found mixers, broadcast addresses from adapters and from a setting, a typed address,
 * and the timing of a search. answer builds a frame the way a mixer does, and listed_name checks
 * it against OURS. A search runs through discovery_begin, then discovery_take for each datagram,
 * with discovery_remaining read at explicit millisecond ticks, so no test waits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/protocol/discovery.h"
#include "tests/support/link_peer.h"

namespace {

// Product id, variant and model. The model is the name shown for a mixer that calls itself
// "unnamed".
const discovery_match OURS{0xE002, 0x36, "KT40"};

// An answer as a mixer sends it: command 0, a zero byte, product id,
// variant, revision, then the name.
bytes answer(const std::string& name, uint16_t product = 0xE002, uint8_t variant = 0x36)
{
    // The product id goes high byte first, followed by the variant and revision 0x01, so an empty
    // name gives five payload bytes.
    bytes p{0, static_cast<uint8_t>(product >> 8), static_cast<uint8_t>(product), variant, 0x01};
    for (char c : name)
        p.push_back(static_cast<uint8_t>(c));
    return make_frame(CMD_IDENTITY, p);
}

bool listed_name(const bytes& b, std::string& name)
{
    return discovery_answer(b.data(), b.size(), OURS, name);
}

TEST(Discovery, RequestIsCommandZeroWithOneZeroByte)
{
    const bytes request(DISCOVERY_REQUEST, DISCOVERY_REQUEST + DISCOVERY_REQUEST_SIZE);
    EXPECT_EQ(request, make_frame(CMD_IDENTITY, {0x00}));
    EXPECT_EQ(request, (bytes{0x80, 0x04, 0x00, 0x00, 0x25, 0x68}));
}

TEST(Discovery, AnswersThatAreNotOursAreIgnored)
{
    const bytes good = answer("FOH");
    bytes bad_crc = good;
    // Flipping one bit of the last byte must be enough to make the frame fail its check.
    bad_crc.back() ^= 0x01;
    // The same payload under another command must be refused.
    const bytes other_cmd = make_frame(CMD_REPORT, bytes(good.begin() + 3, good.end() - 2));
    // A length byte that claims more than the datagram holds.
    bytes longer = good;
    // Dropping the last byte leaves a length byte that counts one byte more than the datagram
    // holds.
    longer.pop_back();
    // Without the revision byte the frame falls one short of the smallest answer, an empty name at
    // L = 8.
    const bytes short_header = make_frame(CMD_IDENTITY, {0, 0xE0, 0x02, 0x36});   // L = 7
    struct {
        const char* what;
        bytes datagram;
    } cases[] = {
        {"bad CRC", bad_crc},
        {"command 6", other_cmd},
        {"variant 0x37", answer("FOH", 0xE002, 0x37)},
        {"product 0xE003", answer("FOH", 0xE003)},
        {"frame longer than the datagram", longer},
        {"L below 8", short_header},
        {"empty", {}},
        {"no start byte", bytes{0x00, 0x04, 0x00, 0x00, 0x25, 0x68}},
    };
    for (const auto& c : cases) {
        // The name starts as "untouched" to show that a refused datagram leaves the output alone.
        std::string name = "untouched";
        EXPECT_FALSE(listed_name(c.datagram, name)) << c.what;
        EXPECT_EQ(name, "untouched") << c.what;
    }
    std::string name;
    EXPECT_TRUE(listed_name(good, name));
    EXPECT_EQ(name, "FOH");
    // Bytes after a whole frame are no reason to refuse it.
    EXPECT_TRUE(listed_name(concat({good, {0x00, 0x11}}), name));
}

TEST(Discovery, NamesAsListed)
{
    // 13 ASCII bytes plus 9 three-byte characters make 40 bytes.
    const std::string cjk_40 = std::string(13, 'x') + "调音台调音台调音台";   // 13 + 27 bytes
    struct {
        std::string sent;
        std::string listed;
    } cases[] = {
        {"unnamed", "KT40"},
        {"Unnamed", "Unnamed"},
        {"", ""},
        {std::string(40, 'a'), std::string(31, 'a')},
        {std::string(31, 'b'), std::string(31, 'b')},
        // Cut in bytes, never inside a character: 13 + 6 * 3 = 31.
        {cjk_40, cjk_40.substr(0, 31)},
        {std::string(14, 'x') + "调音台调音台", std::string(14, 'x') + "调音台调音"},
        // A text ends at a zero byte.
        {std::string("Stage\0junk", 10), "Stage"},
    };
    // Only an exact "unnamed" is replaced by the model. cjk_40 cuts after its sixth character at
    // 13 + 18 = 31. With 14 leading bytes the sixth character would end at 32, so the cut falls
    // after the fifth, at 29 bytes.
    for (const auto& c : cases) {
        std::string name;
        ASSERT_TRUE(listed_name(answer(c.sent), name)) << c.sent;
        EXPECT_EQ(name, c.listed) << c.sent;
        EXPECT_LE(name.size(), DISCOVERY_NAME_MAX);
    }
}

TEST(Discovery, TableListsEachAddressOnceAndStopsAt256)
{
    std::vector<discovery_entry> t;
    EXPECT_TRUE(discovery_table_add(t, 0x0A4D0001, "A"));
    EXPECT_FALSE(discovery_table_add(t, 0x0A4D0001, "B"));   // by address, not by name
    EXPECT_TRUE(discovery_table_add(t, 0x0A4D0002, "A"));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].name, "A");
    // The table stops at DISCOVERY_TABLE_MAX: 2 earlier entries plus addresses 0 to 253 make 256,
    // in the order added.
    for (uint32_t i = 0; i < 300; ++i)
        discovery_table_add(t, 0x0A000000 + i, "m");
    EXPECT_EQ(t.size(), DISCOVERY_TABLE_MAX);
    EXPECT_EQ(t[0].address, 0x0A4D0001u);   // in the order found
    EXPECT_EQ(t.back().address, 0x0A000000u + 253);
}

TEST(Discovery, BroadcastAddressIsAddressOrNotMask)
{
    // 0x0A4D0001 | ~0xFFFFFE00 = 0x0A4D0001 | 0x000001FF = 0x0A4D01FF.
    EXPECT_EQ(ipv4_broadcast(0x0A4D0001, 0xFFFFFE00), 0x0A4D01FFu);   // 10.77.0.1/23 -> 10.77.1.255
    EXPECT_EQ(ipv4_broadcast(0xC0A80114, 0xFFFFFF00), 0xC0A801FFu);
    EXPECT_EQ(ipv4_broadcast(0xAC100A05, 0xFFF00000), 0xAC1FFFFFu);   // 172.16.10.5/12
    EXPECT_EQ(ipv4_text(0x0A4D01FF), "10.77.1.255");
}

TEST(Discovery, BroadcastListTakesUsableAdaptersOnce)
{
    auto adapter = [](const char* name, uint32_t addr, uint32_t mask) {
        discovery_adapter a;
        a.name = name;
        a.address = addr;
        a.netmask = mask;
        a.up = a.broadcast = true;
        return a;
    };
    std::vector<discovery_adapter> list{
        adapter("eth0", 0xC0A80114, 0xFFFFFF00),
        adapter("eth0", 0xC0A80115, 0xFFFFFF00),   // second address, same network
        adapter("vmnet8", 0xC0A88501, 0xFFFFFF00),
        adapter("eth1", 0x00000000, 0xFF000000),
        adapter("tun0", 0x0A080001, 0xFFFFFFFF),   // /32
        adapter("wlan0", 0x0A4D0001, 0xFFFFFE00),
    };
    discovery_adapter lo = adapter("lo", 0x7F000001, 0xFF000000);
    lo.loopback = true;
    discovery_adapter down = adapter("eth2", 0xAC100001, 0xFFFF0000);
    down.up = false;
    discovery_adapter ptp = adapter("ppp0", 0xAC110001, 0xFFFF0000);
    ptp.broadcast = false;
    list.insert(list.end(), {lo, down, ptp});
    // Only eth0's network, listed once for its two addresses, and wlan0 remain. vmnet8, the zero
    // address, the /32, loopback, the down adapter and the one without broadcast are all left out.
    EXPECT_EQ(discovery_broadcast_list(list), (std::vector<uint32_t>{0xC0A801FF, 0x0A4D01FF}));

    std::vector<discovery_adapter> many;
    for (uint32_t i = 0; i < 20; ++i)
        many.push_back(adapter("eth", 0x0A000001 + (i << 8), 0xFFFFFF00));
    const std::vector<uint32_t> b = discovery_broadcast_list(many);
    ASSERT_EQ(b.size(), DISCOVERY_TARGETS_MAX);
    EXPECT_EQ(b.back(), 0x0A000FFFu);
}

TEST(Discovery, DiscoverSettingListsStrictAddresses)
{
    std::vector<std::string> refused;
    // Commas, spaces and tabs separate entries, empty entries are ignored, a repeated address is
    // kept once, and loopback is accepted.
    EXPECT_EQ(discovery_parse_targets("10.77.1.255, 127.0.0.1 10.77.1.255,,\t192.168.1.255", refused),
              (std::vector<uint32_t>{0x0A4D01FF, 0x7F000001, 0xC0A801FF}));
    EXPECT_TRUE(refused.empty());
    // Refused entries come back in order: an octet over 255, an empty octet, a leading zero, the
    // all-zero address and a word.
    EXPECT_TRUE(discovery_parse_targets("10.77.1.256 1..2.3 010.1.1.1 0.0.0.0 lan", refused).empty());
    EXPECT_EQ(refused, (std::vector<std::string>{"10.77.1.256", "1..2.3", "010.1.1.1", "0.0.0.0", "lan"}));
}

TEST(Discovery, TypedAddressMustBeOneMixer)
{
    struct {
        const char* text;
        bool ok;
        uint32_t address;
    } cases[] = {
        {"10.77.0.2", true, 0x0A4D0002},
        {"127.0.0.1", true, 0x7F000001},
        {"223.255.255.254", true, 0xDFFFFFFE},
        {"192.168.100.2000", false, 0},
        {"1..2.3.4", false, 0},
        {"10.77.0.2 ", false, 0},
        {"10.77.0", false, 0},
        {"0.0.0.0", false, 0},
        {"255.255.255.255", false, 0},
        {"224.0.0.1", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // The 7 shows that a refused text leaves the output unchanged. A text is refused for a
        // trailing blank, only three octets, all zeros, all ones, or 224.0.0.1.
        uint32_t a = 7;
        EXPECT_EQ(discovery_parse_address(c.text, a), c.ok) << c.text;
        EXPECT_EQ(a, c.ok ? c.address : 7u) << c.text;
    }
}

struct SearchTiming : ::testing::Test {
    discovery_search s;
    const bytes foh = answer("FOH");

    // Every search starts at tick 1000.
    void SetUp() override { discovery_begin(s, 1000); }
    void hear(uint32_t at, uint32_t from, const bytes& b = {})
    {
        discovery_take(s, at, from, b.data(), b.size(), OURS);
    }
};

TEST_F(SearchTiming, EndsAfterTheFirstWaitAndAQuietPeriod)
{
    // The first wait is 400 ms, so the search ends at tick 1400.
    EXPECT_EQ(discovery_remaining(s, 1000), 400u);
    EXPECT_EQ(discovery_remaining(s, 1399), 1u);
    EXPECT_EQ(discovery_remaining(s, 1400), 0u);
}

TEST_F(SearchTiming, EachDatagramRestartsTheQuietPeriod)
{
    // An answer at 1100 falls inside the first wait, and the end stays at 1400.
    hear(1100, 1, foh);   // inside the first wait: no change
    EXPECT_EQ(discovery_remaining(s, 1100), 300u);
    // An answer at 1350 starts a 200 ms quiet period ending at 1550. The datagram at 1549 then
    // moves the end to 1749.
    hear(1350, 2, foh);
    EXPECT_EQ(discovery_remaining(s, 1549), 1u);
    hear(1549, 3, {0x01});   // not an answer, but a datagram
    EXPECT_EQ(discovery_remaining(s, 1748), 1u);
    EXPECT_EQ(discovery_remaining(s, 1749), 0u);
    // Only the two answers enter the table, each under its own sender address.
    ASSERT_EQ(s.table.size(), 2u);
    EXPECT_EQ(s.table[1].address, 2u);
}

TEST_F(SearchTiming, AnswersThatKeepComingStopAtTheLimit)
{
    uint32_t t = 1000;
    // An answer every 10 ms never lets the quiet period run out, so the limit ends the search. 100
    // entries, one per step, match a limit of 1000 ms.
    for (; discovery_remaining(s, t) > 0; t += 10)
        hear(t, 0x0A000000 + (t - 1000), foh);
    EXPECT_EQ(t, 1000u + DISCOVERY_LIMIT_MS);
    EXPECT_EQ(s.table.size(), 100u);
}

TEST_F(SearchTiming, TicksThatWrapAroundStillTime)
{
    // The search starts 256 ms before the tick counter wraps to zero.
    discovery_begin(s, 0xFFFFFF00);
    hear(0xFFFFFFF0, 1, foh);
    // Heard 240 ms in, so it ends 440 ms in; 272 ms have passed.
    EXPECT_EQ(discovery_remaining(s, 0x00000010), 168u);
}

}  // namespace
