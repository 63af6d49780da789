// kt40-mixer is a server: garbage, lying lengths, unknown commands and
// abrupt disconnects from one client never crash it, never corrupt its state
// file, and never stop it serving the others. Runs in a private network
// namespace like the other simulator tests.
#include <gtest/gtest.h>

#include <arpa/inet.h>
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
