/*
 * Tests loading and applying the link settings. It checks the defaults when no file exists, and
 * reading LINK, COMPORT, BAUD and MIXER from section [app] of a file. It checks that values which
 * fail to parse are reported under their key while the default is kept, and covers the yes/no
 * panel take-over switch and the transport names. link_settings_apply takes a text record and a
 * stream for its reports. It returns 1 when it refused a value and 0 when it refused none.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "platform/link_settings.h"

namespace {

TEST(LinkSettings, DefaultsWithoutAFile)
{
    link_options o;
    // The path cannot exist, so every field keeps its default.
    link_settings_load(o, "/nonexistent/nativecfg.ini");
    EXPECT_EQ(o.transport, TRANSPORT_UDP);
    EXPECT_EQ(o.serial_port, "COM8");
    EXPECT_EQ(o.serial_baud, 128000);
    EXPECT_EQ(o.udp_peer, 0u);
}

TEST(LinkSettings, ReadsTheFourKeysFromSectionApp)
{
    // mkstemp needs a writable template ending in six X characters. The descriptor is closed at
    // once because ofstream reopens the file by name.
    char path[] = "/tmp/kt40_link_settings_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::ofstream(path) << "[app]\nLINK=serial\nCOMPORT=/dev/serial/by-id/usb-KT40-if00-port0\n"
                           "BAUD=115200\nMIXER=192.168.1.20\n";
    link_options o;
    link_settings_load(o, path);
    std::remove(path);
    EXPECT_EQ(o.transport, TRANSPORT_SERIAL);
    EXPECT_EQ(o.serial_port, "/dev/serial/by-id/usb-KT40-if00-port0");   // longer than 11 bytes
    EXPECT_EQ(o.serial_baud, 115200);
    EXPECT_EQ(o.udp_peer, 0xC0A80114u);
}

TEST(LinkSettings, ValuesThatDoNotParseAreReportedAndTheDefaultKept)
{
    // The first four text fields carry the LINK, COMPORT, BAUD and MIXER values. Each row holds
    // one bad value, so exactly one refusal is expected.
    struct row { link_settings_text t; const char* key; };
    // The MIXER rows fail on an octet of 2000, an empty octet and a trailing space. The BAUD rows
    // fail on a word, zero and a negative number.
    const row rows[] = {
        {{"serial2", "", "", "", ""}, "LINK"},
        {{"", "ttyS0", "", "", ""}, "COMPORT"},
        {{"", "COM123456789", "", "", ""}, "COMPORT"},
        {{"", "", "fast", "", ""}, "BAUD"},
        {{"", "", "0", "", ""}, "BAUD"},
        {{"", "", "-9600", "", ""}, "BAUD"},
        {{"", "", "", "192.168.100.2000", ""}, "MIXER"},
        {{"", "", "", "1..2.3.4", ""}, "MIXER"},
        {{"", "", "", "10.0.0.1 ", ""}, "MIXER"},
    };
    for (const row& r : rows) {
        link_options o;
        char* buf = nullptr;
        size_t len = 0;
        // open_memstream collects the report in memory. The buffer is valid only after fclose and
        // must then be freed.
        FILE* f = open_memstream(&buf, &len);
        EXPECT_EQ(link_settings_apply(o, r.t, f), 1) << r.key;
        std::fclose(f);
        const std::string out(buf, len);
        std::free(buf);
        EXPECT_NE(out.find(r.key), std::string::npos) << out;
        // A default-constructed record to compare with: a refused value must leave every field
        // untouched.
        const link_options d;
        EXPECT_EQ(o.transport, d.transport);
        EXPECT_EQ(o.serial_port, d.serial_port);
        EXPECT_EQ(o.serial_baud, d.serial_baud);
        EXPECT_EQ(o.udp_peer, d.udp_peer);
    }
}

TEST(LinkSettings, PanelTakeOverIsYesOrNo)
{
    struct row {
        const char* text;
        bool start, expect;
        int refused;
    };
    // Only lower-case yes and no change the flag. An empty value keeps the start state without a
    // refusal, while YES and 1 are refused and also keep it.
    const row rows[] = {
        {"yes", false, true, 0}, {"no", true, false, 0}, {"", true, true, 0},
        {"YES", false, false, 1}, {"1", true, true, 1},
    };
    for (const row& r : rows) {
        link_options o;
        o.take_over_panel = r.start;
        link_settings_text t;
        t.panel = r.text;
        char* buf = nullptr;
        size_t len = 0;
        FILE* f = open_memstream(&buf, &len);
        EXPECT_EQ(link_settings_apply(o, t, f), r.refused) << r.text;
        std::fclose(f);
        std::free(buf);
        EXPECT_EQ(o.take_over_panel, r.expect) << r.text;
    }
}

TEST(LinkSettings, KindsByName)
{
    const std::pair<const char*, int> rows[] = {
        {"serial", TRANSPORT_SERIAL}, {"udp", TRANSPORT_UDP}, {"tcp", TRANSPORT_TCP}, {"none", TRANSPORT_NONE}};
    for (auto [name, kind] : rows) {
        link_options o;
        // Reset to 0 so the check shows that the name itself set the kind.
        o.transport = 0;
        // Empty fields raise no refusal, so only the LINK name counts.
        EXPECT_EQ(link_settings_apply(o, {name, "", "", "", ""}, stdout), 0);
        EXPECT_EQ(o.transport, kind) << name;
    }
}

}  // namespace
