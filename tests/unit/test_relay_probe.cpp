/*
 * Checks the relay probe in two parts. The first is probe_answer_valid on raw byte frames: one
 * accepted report, and the same report cut short, altered in one byte, or given a bad start or
 * length field. The second is relay_probe against a UDP responder thread on loopback. relay_probe
 * finds a relay only when the answer comes back from the port it probed; a reply from another
 * source port counts as no relay.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/relay_probe.h"

namespace {

TEST(RelayProbe, AnswerMustHoldAWholeFrameInsideTheDatagram)
{
    const uint8_t report[9] = {0x80, 0x07, 0x06, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x13};
    // The full nine-byte report is accepted, and each case below changes exactly one thing about
    // it.
    EXPECT_TRUE(probe_answer_valid(report, sizeof report));
    EXPECT_FALSE(probe_answer_valid(report, 8));   // CRC cut off by the datagram end
    uint8_t bad[9];
    std::copy(report, report + 9, bad);
    bad[4] ^= 1;
    EXPECT_FALSE(probe_answer_valid(bad, 9));
    const uint8_t short_len[5] = {0x80, 0x02, 0x06, 0x00, 0x00};   // L below 3
    EXPECT_FALSE(probe_answer_valid(short_len, 5));
    const uint8_t no_start[7] = {0x81, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};
    EXPECT_FALSE(probe_answer_valid(no_start, 7));
    uint8_t long_frame[40] = {0x80, 30};   // longer than the 16-byte window
    EXPECT_FALSE(probe_answer_valid(long_frame, sizeof long_frame));
}

// A relay stand-in on loopback answering from `answer_port`.
struct fake_relay {
    int fd = -1;
    std::thread th;
    std::atomic<bool> stop{false};
    // Binds to listen_port on loopback. When answer_from_port differs, the thread replies through
    // a second socket bound there, so replies carry a different source port. SO_REUSEADDR lets
    // consecutive instances bind the same port again.
    fake_relay(uint16_t listen_port, uint16_t answer_from_port)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(listen_port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        int out = fd;
        if (answer_from_port != listen_port) {
            out = ::socket(AF_INET, SOCK_DGRAM, 0);
            a.sin_port = htons(answer_from_port);
            ::bind(out, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        th = std::thread([this, out] {
            const uint8_t report[9] = {0x80, 0x07, 0x06, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x13};
            while (!stop) {
                pollfd p{fd, POLLIN, 0};
                // The 20 ms poll timeout lets the loop recheck stop, so the destructor's join
                // returns shortly after stop is set.
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                uint8_t buf[64];
                sockaddr_in from{};
                socklen_t fl = sizeof from;
                // Every datagram received is answered with the same fixed report, sent to the
                // sender's address.
                if (::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl) > 0)
                    ::sendto(out, report, sizeof report, 0, reinterpret_cast<sockaddr*>(&from), fl);
            }
            if (out != fd)
                ::close(out);
        });
    }
    ~fake_relay()
    {
        stop = true;
        th.join();
        ::close(fd);
    }
};

TEST(RelayProbe, FindsARelayOnLoopbackAndIgnoresOtherSenders)
{
    const relay_probe_ports ports{41080, 48086};
    // With nothing bound on the probed port, the probe must report no relay.
    EXPECT_FALSE(relay_probe(ports));   // nobody there
    {
        fake_relay relay(48086, 48086);
        EXPECT_TRUE(relay_probe(ports));
    }
    {
        fake_relay impostor(48086, 48099);   // answers from another port
        EXPECT_FALSE(relay_probe(ports));
    }
}

}  // namespace
