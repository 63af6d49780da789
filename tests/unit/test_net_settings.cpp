// The network page's record, its reply keys and the texts it sends; the
// hotspot names of a scan answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/protocol/net_settings.h"

namespace {

// net_reply returns true when the key belongs to this page and it was stored in the record.
TEST(NetSettings, ReplyKeysFillTheRecord)
{
    struct row {
        const char* value;
        bool checked;
    };
    // Only "off" clears a DHCP box.
    for (const row& r : std::vector<row>{{"on", true}, {"ON", true}, {"1", true}, {"", true}, {"off", false}}) {
        net_settings s;
        // Each box starts in the opposite state, so every check sees the reply change it.
        s.eth.dhcp = !r.checked;
        s.sta.dhcp = !r.checked;
        EXPECT_TRUE(net_reply(s, "ETH_DHCP", r.value));
        EXPECT_TRUE(net_reply(s, "WIFI_DHCP", r.value));
        EXPECT_EQ(s.eth.dhcp, r.checked) << r.value;
        EXPECT_EQ(s.sta.dhcp, r.checked) << r.value;
    }
    // Only "sta" is station mode; only "up" is a link.
    for (const char* v : {"ap", "STA", "", "station"}) {
        net_settings s;
        // Station is set first so its clearing shows the reply wrote it; wifi_up starts from the
        // record's default.
        s.station = true;
        net_reply(s, "WIFI_MODE", v);
        EXPECT_FALSE(s.station) << v;
        net_reply(s, "WIFI_STATE", v);
        EXPECT_FALSE(s.wifi_up);
    }
    net_settings s;
    net_reply(s, "WIFI_MODE", "sta");
    net_reply(s, "WIFI_STATE", "up");
    EXPECT_TRUE(s.station);
    EXPECT_TRUE(s.wifi_up);

    net_reply(s, "ETH_GATEWAY", "10.0.0.1");
    net_reply(s, "WIFI_DNS", "1.1.1.1");
    net_reply(s, "AP_KEY", "hunter22");
    net_reply(s, "STA_SSID", "FOH");
    EXPECT_EQ(s.eth.addr[NET_GATEWAY], "10.0.0.1");
    EXPECT_EQ(s.sta.addr[NET_DNS], "1.1.1.1");
    EXPECT_EQ(s.ap_key, "hunter22");
    EXPECT_EQ(s.sta_ssid, "FOH");
    // The station key is never shown; keys of other pages are not ours.
    EXPECT_FALSE(net_reply(s, "STA_KEY", "secret"));
    EXPECT_FALSE(net_reply(s, "DEVNAME", "x"));
}

TEST(NetSettings, AccessPointLabels)
{
    net_settings s;
    // Before any reply the labels are just their prefixes.
    EXPECT_EQ(net_ap_ip_text(s), "IP: ");
    EXPECT_EQ(net_url_text(s), "URL: ");
    net_reply(s, "APIP", "192.168.4.1");
    net_reply(s, "DOMAIN", "kt40.local");
    EXPECT_EQ(net_ap_ip_text(s), "IP: 192.168.4.1");
    // The domain is wrapped as an http link with a trailing slash, and an empty domain gives the
    // bare prefix again.
    EXPECT_EQ(net_url_text(s), "URL: http://kt40.local/");
    net_reply(s, "DOMAIN", "");
    EXPECT_EQ(net_url_text(s), "URL: ");
}

TEST(NetSettings, TypedAddressMustBeFourOctets)
{
    // Rejected: an octet over 255, too many digits, an empty octet, three or five octets,
    // surrounding whitespace or newline, a leading zero, a sign, and the empty text.
    for (const char* bad : {"192.168.1.256", "192.168.100.2000", "1..2.3.4", "1.2.3", "1.2.3.4.5", " 1.2.3.4",
                            "1.2.3.4 ", "1.2.3.4\n", "01.2.3.4", "-1.2.3.4", ""}) {
        net_iface i;
        EXPECT_FALSE(net_set_address(i, NET_IP, bad)) << bad;
        EXPECT_EQ(i.addr[NET_IP], "0.0.0.0") << "the field keeps its text";
    }
    net_iface i;
    EXPECT_TRUE(net_set_address(i, NET_GATEWAY, "255.255.255.0"));
    EXPECT_EQ(i.addr[NET_GATEWAY], "255.255.255.0");
    // NET_ADDR_COUNT is one past the last field, so it is refused.
    EXPECT_FALSE(net_set_address(i, NET_ADDR_COUNT, "1.2.3.4"));
}

TEST(NetSettings, CheckingDhcpResetsTheAddresses)
{
    net_iface i;
    net_set_address(i, NET_IP, "10.0.0.5");
    // Changing from unchecked to checked sets all four fields to 0.0.0.0.
    net_set_dhcp(i, true);
    EXPECT_EQ(i.addr, (std::array<std::string, NET_ADDR_COUNT>{"0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0"}));
    i.addr[NET_IP] = "10.0.0.9";   // a lease reported by the mixer
    net_set_dhcp(i, true);
    EXPECT_EQ(i.addr[NET_IP], "10.0.0.9") << "only a change to checked resets";
    net_set_dhcp(i, false);
    EXPECT_FALSE(i.dhcp);
    EXPECT_EQ(i.addr[NET_IP], "10.0.0.9");
}

TEST(NetSettings, WiredAndStationTexts)
{
    net_settings s;
    s.eth.dhcp = false;
    // Field order is IP, netmask, gateway, DNS, matching the order of the lines in the text.
    s.eth.addr = {"192.168.1.20", "255.255.255.0", "192.168.1.1", "8.8.4.4"};
    std::string t;
    ASSERT_EQ(net_wired_text(s, t), net_check::ok);
    EXPECT_EQ(t, "ETH_DHCP=off\nETH_IP=192.168.1.20\nETH_NETMASK=255.255.255.0\nETH_GATEWAY=192.168.1.1\n"
                 "ETH_DNS=8.8.4.4\n");
    s.sta.dhcp = true;
    ASSERT_EQ(net_station_text(s, t), net_check::ok);
    EXPECT_EQ(t, "WIFI_MODE=sta\nWIFI_DHCP=on\nWIFI_IP=0.0.0.0\nWIFI_NETMASK=0.0.0.0\nWIFI_GATEWAY=0.0.0.0\n"
                 "WIFI_DNS=8.8.8.8\n");

    // An address the mixer reported in another form is never sent as it is.
    net_reply(s, "ETH_IP", "192.168.001.20");
    // The reply is stored as given, but the wired text refuses it and leaves the output empty.
    EXPECT_EQ(net_wired_text(s, t), net_check::bad_address);
    EXPECT_EQ(t, "");
    // Under DHCP it is unused: it goes as the address checking the box gives.
    net_reply(s, "WIFI_IP", "");
    ASSERT_EQ(net_station_text(s, t), net_check::ok);
    EXPECT_NE(t.find("WIFI_IP=0.0.0.0\n"), std::string::npos);
}

TEST(NetSettings, AccessPointKeyNeedsEightCharacters)
{
    net_settings s;
    s.ap_ssid = "KT40 Stage";
    std::string t;
    s.ap_key = "1234567";
    // Seven characters are short and eight pass; the text lists mode, then SSID, then key.
    EXPECT_EQ(net_ap_text(s, t), net_check::short_key);
    EXPECT_EQ(t, "");
    s.ap_key = "12345678";
    ASSERT_EQ(net_ap_text(s, t), net_check::ok);
    EXPECT_EQ(t, "WIFI_MODE=ap\nAP_SSID=KT40 Stage\nAP_KEY=12345678\n");
    // Characters, not bytes.
    s.ap_key = "密码密码密码密";
    EXPECT_EQ(net_ap_text(s, t), net_check::short_key);
    s.ap_key = "密码密码密码密码";
    EXPECT_EQ(net_ap_text(s, t), net_check::ok);
}

TEST(NetSettings, ValuesThatWouldBreakTheTextAreRefused)
{
    net_settings s;
    s.ap_key = "12345678";
    std::string t;
    // A line break would add a key of its own to the text; carriage return, a zero byte and 64
    // characters are refused too, while 63 characters pass.
    for (const std::string& bad : {std::string("A\nETH_IP=1.2.3.4"), std::string("A\rB"), std::string("A\0B", 3),
                                   std::string(64, 'x')}) {
        s.ap_ssid = bad;
        EXPECT_EQ(net_ap_text(s, t), net_check::bad_value);
        EXPECT_EQ(net_join_text(bad, "12345678", t), net_check::bad_value);
        EXPECT_EQ(net_join_text("FOH", bad, t), net_check::bad_value);
        EXPECT_EQ(t, "");
    }
    s.ap_ssid = std::string(63, 'x');
    EXPECT_EQ(net_ap_text(s, t), net_check::ok);
}

TEST(NetSettings, JoiningAHotspot)
{
    std::string t;
    // An empty SSID is refused, but an empty key is sent as an empty STA_KEY line.
    EXPECT_EQ(net_join_text("", "pw", t), net_check::no_hotspot);
    ASSERT_EQ(net_join_text("Studio 5G", "", t), net_check::ok);
    EXPECT_EQ(t, "WIFI_MODE=sta\nSTA_SSID=Studio 5G\nSTA_KEY=\n");
}

std::vector<std::string> parse(const std::string& payload)
{
    return hotspot_names_parse(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}

TEST(HotspotNames, OnlyWhatThePayloadHolds)
{
    using names = std::vector<std::string>;
    struct row {
        const char* what;
        std::string payload;
        names want;
    };
    // The first byte is a count of zero-terminated names; the count limits the names read but does
    // not require that many, a missing final zero still yields the name, and empty names are
    // skipped. Names over 32 bytes are cut back to whole UTF-8 characters, so a run of lone
    // continuation bytes leaves nothing and is dropped.
    const std::vector<row> rows = {
        {"empty payload", "", {}},
        {"count zero", std::string("\0a\0", 3), {}},
        {"count above the names", std::string("\x09" "ab\0cd\0", 7), {"ab", "cd"}},
        {"count below the names", std::string("\x01" "ab\0cd\0", 7), {"ab"}},
        {"last name unterminated", std::string("\x02" "ab\0cd", 6), {"ab", "cd"}},
        {"empty names left out", std::string("\x03\0\0ab\0", 6), {"ab"}},
        {"long name cut at 32 bytes", "\x01" + std::string(40, 'w'), {std::string(32, 'w')}},
        {"cut never splits a character", "\x01" + std::string(31, 'a') + "中", {std::string(31, 'a')}},
        {"a name cut to nothing is left out", "\x02" + std::string(40, '\x80') + std::string("\0ab", 3), {"ab"}},
        {"line breaks are kept for the join check", std::string("\x01" "a\nb\0", 5), {"a\nb"}},
    };
    for (const row& r : rows)
        EXPECT_EQ(parse(r.payload), r.want) << r.what;
}

TEST(HotspotList, DuplicatesDropAndTheListStopsAtItsLimit)
{
    hotspot_list l;
    // The return is how many names were new: duplicates within one call and against the list are
    // both dropped.
    EXPECT_EQ(hotspot_list_add(l, {"FOH", "Stage", "FOH"}), 2u);
    EXPECT_EQ(hotspot_list_add(l, {"Stage", "Bar"}), 1u);
    EXPECT_EQ(l.names, (std::vector<std::string>{"FOH", "Stage", "Bar"}));
    EXPECT_FALSE(l.cut);

    // A mixer that keeps answering: the list fills up, then says it was cut.
    for (int answer = 0; answer < 100; ++answer) {
        std::vector<std::string> names;
        for (int k = 0; k < 100; ++k)
            names.push_back("AP-" + std::to_string(answer * 100 + k));
        hotspot_list_add(l, names);
    }
    EXPECT_EQ(l.names.size(), HOTSPOT_LIST_MAX);
    EXPECT_EQ(l.names[3], "AP-0");
    EXPECT_TRUE(l.cut);
    // A name already listed is no reason to say more was left out.
    hotspot_list full = l;
    full.cut = false;
    EXPECT_EQ(hotspot_list_add(full, {"FOH", "AP-0"}), 0u);
    EXPECT_FALSE(full.cut);
}

}  // namespace
