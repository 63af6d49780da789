// kt40-mixer is a server: garbage, lying lengths, unknown commands and
// abrupt disconnects from one client never crash it, never corrupt its state
// file, and never stop it serving the others. Runs in a private network
// namespace like the other simulator tests.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

#include "peer/mixer_state.h"
#include "tests/support/link_peer.h"
#include "tests/support/mixer_process.h"

namespace {

int tcp_connect(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bytes read_for(int fd, int ms)
{
    bytes out;
    uint8_t buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, ms) > 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        out.insert(out.end(), buf, buf + n);
        ms = 50;
    }
    return out;
}

// Asks for id 100 and returns the value the simulator reports, or -1. The
// simulator also sends frames of its own (media status twice a second), so
// reading goes on until the answer is among them.
long ask(int fd)
{
    const bytes req = make_frame(CMD_REPORT, ids_payload({100}));
    ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    bytes got;
    for (int tries = 0; tries < 20; ++tries) {
        const bytes more = read_for(fd, 100);
        got.insert(got.end(), more.begin(), more.end());
        for (const decoded_frame& f : decode_all(got))
            if (f.cmd == CMD_REPORT && !f.pairs().empty() && f.pairs()[0].first == 100)
                return f.pairs()[0].second;
    }
    return -1;
}

// The value of id 100 as the simulator reports it to a UDP sender, or -1
// when no answer comes within about a second.
long ask_udp(udp_peer& u)
{
    u.send_to("127.0.0.1", 8086, make_frame(CMD_REPORT, ids_payload({100})));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    bytes got;
    while (std::chrono::steady_clock::now() < end) {
        bytes d;
        if (!u.recv(d, 100))
            continue;
        for (const decoded_frame& f : decode_all(d))
            if (f.cmd == CMD_REPORT && !f.pairs().empty() && f.pairs()[0].first == 100)
                return f.pairs()[0].second;
    }
    return -1;
}

// True when the simulator ends the connection within `ms` (anything it sends
// before that is read and dropped).
bool ended_by_mixer(int fd, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    uint8_t buf[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return true;
    }
    return false;
}

TEST(MixerHostile, ClientsBeyondTheLimitAreRefusedAtOnce)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset", "--max-clients", "2", "--client-timeout", "0"}));
    ASSERT_EQ(mixer.ctl("set 100 9"), "9");
    const int a = tcp_connect(8087);
    const int b = tcp_connect(8087);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(ask(a), 9);
    EXPECT_EQ(ask(b), 9);

    // A third connection is closed at once, not left hanging; so is a UDP
    // sender's request left unanswered.
    const int c = tcp_connect(8087);
    ASSERT_GE(c, 0);
    EXPECT_TRUE(ended_by_mixer(c, 3000));
    ::close(c);
    udp_peer u;
    EXPECT_EQ(ask_udp(u), -1);
    const std::string log = mixer.log();
    EXPECT_NE(log.find("refused a TCP connection from 127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find("2 clients are served already (--max-clients)"), std::string::npos) << log;

    // A place that comes free is taken by the next one.
    ::close(a);
    bool served = false;
    for (int tries = 0; tries < 30 && !served; ++tries) {
        const int d = tcp_connect(8087);
        served = d >= 0 && ask(d) == 9;
        if (d >= 0)
            ::close(d);
    }
    EXPECT_TRUE(served);
    EXPECT_EQ(ask(b), 9);
    ::close(b);
}

TEST(MixerHostile, SilentClientsAreDroppedAndUdpSendersExpire)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset", "--max-clients", "2", "--client-timeout", "400"}));
    ASSERT_EQ(mixer.ctl("set 100 5"), "5");
    const int silent = tcp_connect(8087);
    const int busy = tcp_connect(8087);
    ASSERT_GE(silent, 0);
    ASSERT_GE(busy, 0);
    // The busy client asks again and again for longer than the timeout and
    // keeps its place; the silent one loses its connection.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until)
        ASSERT_EQ(ask(busy), 5);
    EXPECT_TRUE(ended_by_mixer(silent, 3000));
    ::close(silent);
    ::close(busy);
    EXPECT_NE(mixer.log().find("silent for 400 ms; dropped"), std::string::npos) << mixer.log();

    // UDP senders: two hold both places; a third is turned away until one
    // has been quiet for the timeout.
    udp_peer u1, u2, u3;
    ASSERT_EQ(ask_udp(u1), 5);
    ASSERT_EQ(ask_udp(u2), 5);
    EXPECT_EQ(ask_udp(u3), -1);
    // Refused requests leave no record: u3 keeps asking until a place is free.
    long v = -1;
    for (int tries = 0; tries < 5 && v < 0; ++tries)
        v = ask_udp(u3);
    EXPECT_EQ(v, 5);
}

// Names that are not UTF-8, sent by a client, leave a state file that a
// standard JSON reader takes, and that the simulator loads at its next start.
TEST(MixerHostile, HostileNamesKeepTheStateFileValidJson)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset"}));
    const int fd = tcp_connect(8087);
    ASSERT_GE(fd, 0);
    const bytes hostile = concat({
        make_frame(CMD_CHAN_NAME_WRITE, {5, 'K', 0xFF, 0xFE, 0xC0, 0xAF}),
        make_frame(CMD_SCENE_NAME_WRITE, {3, 0xE4, 0xB8}),
        make_frame(CMD_SCENE_NAME_WRITE, {4, 0xED, 0xA0, 0x80, '"', '\\'}),
        make_frame(CMD_COMMAND_TEXT, {'D', 'E', 'V', 'N', 'A', 'M', 'E', '=', 0x80, 0x81, '\n'}),
    });
    ::send(fd, hostile.data(), hostile.size(), MSG_NOSIGNAL);
    read_for(fd, 500);
    ::close(fd);
    mixer.stop();

    const std::string path = mixer.folder() + "/state.json";
    const std::string cmd = "python3 -c 'import json,sys; json.load(open(sys.argv[1], encoding=\"utf-8\", "
                            "errors=\"strict\"))' " + path;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "not valid UTF-8 JSON: " << path;

    ASSERT_TRUE(mixer.start());
    EXPECT_NE(mixer.log().find("state loaded from"), std::string::npos) << mixer.log();
    EXPECT_EQ(mixer.log().find("damaged"), std::string::npos) << mixer.log();
}

// A state file that is not what the simulator writes is reported, kept aside
// for inspection, and the simulator starts from factory values.
TEST(MixerHostile, ADamagedStateFileIsReportedAndKept)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset"}));
    ASSERT_EQ(mixer.ctl("set 100 11"), "11");
    mixer.stop();
    const std::string path = mixer.folder() + "/state.json";
    std::ofstream(path, std::ios::app) << "{\"values\":[]}";   // a second object after the first

    ASSERT_TRUE(mixer.start());
    EXPECT_NE(mixer.log().find(path + ": not a state file"), std::string::npos) << mixer.log();
    EXPECT_NE(mixer.log().find("starting from factory values"), std::string::npos) << mixer.log();
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    EXPECT_NE(mixer.get(100), 11);
}

TEST(MixerHostile, GarbageFromOneClientHarmsNothing)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset"}));
    ASSERT_EQ(mixer.ctl("set 100 7"), "7");
    const int good = tcp_connect(8087);
    ASSERT_GE(good, 0);
    ASSERT_EQ(ask(good), 7);

    std::mt19937 rng(42);
    for (int round = 0; round < 20; ++round) {
        const int bad = tcp_connect(8087);
        ASSERT_GE(bad, 0);
        bytes junk(4096 + rng() % 8192);
        for (uint8_t& b : junk)
            b = static_cast<uint8_t>(rng());
        // Frames that lie: L = 255, L below 3, counts larger than the frame,
        // names longer than any slot, unknown commands, a frame cut short.
        const bytes lies = concat({
            {0x80, 0xFF, 0x06, 0x01},
            {0x80, 0x02, 0x06, 0x00, 0x00},
            make_frame(CMD_VALUE_WRITE, {1, 200, 0x0B, 0x10, 1, 2}),
            make_frame(CMD_VALUE_READ, {3, 250, 0xFF, 0xFF}),
            make_frame(CMD_CHAN_NAME_WRITE, bytes(250, 'x')),
            make_frame(CMD_SCENE_NAME_WRITE, {0x10, 0xE4, 0xB8}),   // a cut UTF-8 character
            make_frame(200, {1, 2, 3}),
            make_frame(CMD_COMMAND_TEXT, bytes(240, '=')),
            bytes{0x80, 0x09, 0x03, 0x00},
        });
        ::send(bad, junk.data(), junk.size(), MSG_NOSIGNAL);
        ::send(bad, lies.data(), lies.size(), MSG_NOSIGNAL);
        // Abrupt: reset the connection instead of closing it.
        linger hard{1, 0};
        setsockopt(bad, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(bad);
    }
    udp_peer udp;
    bytes big(1500, 0x80);
    for (int i = 0; i < 20; ++i)
        udp.send_to("127.0.0.1", 8086, big);
    udp.send_to("127.0.0.1", 8086, {});

    // The other client is still served, and so is the control port.
    EXPECT_EQ(ask(good), 7);
    EXPECT_EQ(mixer.get(100), 7);
    ::close(good);

    // The state file it writes on the way out is whole and reads back.
    mixer.stop();
    mixer_state state;
    std::string err;
    ASSERT_TRUE(mixer_state_load(mixer.folder() + "/state.json", state, err)) << err;
    EXPECT_EQ(state.values[100], 7);
}

}  // namespace
