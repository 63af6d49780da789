// The transports on loopback, with ports the system picks (safe to run in
// parallel) and a pseudo-terminal pair standing in for a serial line.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "app/util/ring_buf.h"
#include "platform/link_port.h"
#include "tests/support/link_peer.h"

namespace {

using namespace std::chrono_literals;

bytes queued(const ring_buf* q)
{
    bytes b(static_cast<size_t>(ring_buf_used(q)));
    ring_buf_copy(q, b.data(), static_cast<int32_t>(b.size()), 0);
    return b;
}

// Waits for something a socket or thread does (never for a timeout under test).
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = 2000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

uint16_t free_tcp_port()
{
    tcp_peer p;
    return p.port();   // closed again: nothing listens there
}

struct TcpTest : ::testing::Test {
    manual_clock clock;
    ring_buf_ptr q{ring_buf_create(LINK_RX_QUEUE, false)};
};

TEST_F(TcpTest, RefusedConnectionGoesToStateZeroAndIsRetriedAfterFiveSeconds)
{
    const uint16_t port = free_tcp_port();
    tcp_transport t(clock, ipv4("127.0.0.1"), port);
    t.open();
    EXPECT_EQ(t.state(), TCP_CONNECTING);
    ASSERT_TRUE(eventually([&] { t.poll(q.get()); return t.state() != TCP_CONNECTING; }));
    EXPECT_EQ(t.state(), TCP_CLOSED);
    EXPECT_FALSE(t.has_socket());

    tcp_peer relay(port);   // the relay comes up
    ASSERT_EQ(relay.port(), port);
    clock.advance(5000);
    t.poll(q.get());
    EXPECT_EQ(t.state(), TCP_CLOSED);   // not yet: 5000 ms exactly
    clock.advance(1);
    t.poll(q.get());
    EXPECT_EQ(t.state(), TCP_CONNECTING);
    ASSERT_TRUE(eventually([&] { t.poll(q.get()); return t.state() == TCP_CONNECTED; }));
    ASSERT_TRUE(relay.accept_one(1000));

    // Bytes both ways; then the relay goes away.
    const bytes f = make_frame(CMD_REPORT, pairs_payload({{1, 2}}));
    t.send(f.data(), f.size());
    EXPECT_EQ(relay.recv_some(1000), f);
    ASSERT_TRUE(relay.send(f));
    ASSERT_TRUE(eventually([&] { return t.poll(q.get()) > 0; }));
    EXPECT_EQ(queued(q.get()), f);
    relay.close_client();
    ASSERT_TRUE(eventually([&] { t.poll(q.get()); return t.state() == TCP_CLOSED; }));
}

TEST_F(TcpTest, AttemptThatTakesLongerThanTwoSecondsStartsAgain)
{
    tcp_peer relay;
    tcp_transport t(clock, ipv4("127.0.0.1"), relay.port());
    t.open();
    clock.advance(2001);
    t.poll(q.get());   // abandoned before its completion was looked at: a new attempt
    EXPECT_EQ(t.state(), TCP_CONNECTING);
    ASSERT_TRUE(relay.accept_one(1000));
    ASSERT_TRUE(relay.accept_one(1000));   // two connections reached the relay
}

TEST_F(TcpTest, ReceivesNoMoreThanTheQueueCanTake)
{
    tcp_peer relay;
    tcp_transport t(clock, ipv4("127.0.0.1"), relay.port());
    t.open();
    ASSERT_TRUE(eventually([&] { t.poll(q.get()); return t.state() == TCP_CONNECTED; }));
    ASSERT_TRUE(relay.accept_one(1000));
    const bytes filler(1000, 0x11);
    ring_buf_write(q.get(), filler.data(), static_cast<int32_t>(filler.size()));
    bytes burst(100);
    for (size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(relay.send(burst));
    ASSERT_TRUE(eventually([&] { return t.poll(q.get()) > 0; }));
    EXPECT_EQ(ring_buf_used(q.get()), 1024);
    EXPECT_EQ(t.poll(q.get()), 0);   // full: nothing taken, nothing lost
    ring_buf_drop(q.get(), 1000);
    ASSERT_TRUE(eventually([&] { t.poll(q.get()); return ring_buf_used(q.get()) == 100; }));
    EXPECT_EQ(queued(q.get()), burst);
    EXPECT_EQ(t.state(), TCP_CONNECTED);
}

TEST(UdpTransport, KeepsOnlyNonEmptyDatagramsFromThePeer)
{
    udp_peer mixer("127.0.0.1");
    udp_peer stranger("127.0.0.2");
    std::atomic<int> wakes{0};
    udp_transport t([&] { ++wakes; }, mixer.port());
    ASSERT_TRUE(t.open(ipv4("127.0.0.1")));

    // The surface speaks first; the mixer learns its port from the datagram.
    const bytes hello = make_frame(CMD_IDENTITY, {0});
    t.send(hello.data(), hello.size());
    bytes got;
    uint16_t surface_port = 0;
    ASSERT_TRUE(mixer.recv(got, 1000, &surface_port));
    EXPECT_EQ(got, hello);

    const bytes answer = make_frame(CMD_REPORT, pairs_payload({{7, 7}}));
    ASSERT_TRUE(stranger.send_to("127.0.0.1", surface_port, make_frame(CMD_REPORT, pairs_payload({{6, 6}}))));
    ASSERT_TRUE(mixer.send_to("127.0.0.1", surface_port, {}));
    ASSERT_TRUE(mixer.send_to("127.0.0.1", surface_port, answer));
    ASSERT_TRUE(eventually([&] { return wakes.load() > 0; }));
    ring_buf_ptr q{ring_buf_create(LINK_RX_QUEUE, false)};
    EXPECT_EQ(t.poll(q.get()), static_cast<int>(answer.size()));
    EXPECT_EQ(queued(q.get()), answer);
    EXPECT_EQ(wakes.load(), 1);   // the stranger and the empty datagram woke nobody

    // Without a peer nothing is sent.
    t.set_peer(0);
    t.send(hello.data(), hello.size());
    EXPECT_FALSE(mixer.recv(got, 50));
    t.close();
}

// ---------------------------------------------------------------------------
// Serial over a pseudo-terminal pair

struct pty_pair {
    int master = -1;
    int slave = -1;
    std::string path;
    pty_pair()
    {
        char name[256];
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = name;
        // The surface opens the slave itself; this end only keeps it alive
        // until then.
    }
    ~pty_pair()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    bytes read_master(size_t want, std::chrono::milliseconds limit = 2000ms)
    {
        bytes out;
        eventually([&] {
            uint8_t buf[512];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                out.insert(out.end(), buf, buf + n);
            return out.size() >= want;
        }, limit);
        return out;
    }
};

TEST(SerialTransport, PortNames)
{
    EXPECT_EQ(serial_device_path("COM12"), "/dev/ttyS11");
    EXPECT_EQ(serial_device_path("COM1"), "/dev/ttyS0");
    EXPECT_EQ(serial_device_path("/dev/ttyUSB0"), "/dev/ttyUSB0");
    for (const char* bad : {"", "COM", "COM0", "COMX", "COM1a", "ttyS0", "com3", "/dev/", "COM257"})
        EXPECT_EQ(serial_device_path(bad), "") << bad;
    serial_transport s(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(s.open("tty0", 128000));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "open serial port 'tty0' fail\r\n");
}

TEST(SerialTransport, CarriesFramesBothWaysAt128000Baud)
{
    pty_pair pty;
    ASSERT_FALSE(pty.path.empty());
    ::fcntl(pty.master, F_SETFL, O_NONBLOCK);
    std::atomic<int> wakes{0};
    serial_transport s([&] { ++wakes; });
    testing::internal::CaptureStdout();
    ASSERT_TRUE(s.open(pty.path, 128000));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "open serial port '" + pty.path + "' success!\r\n");
    ::close(pty.slave);   // the port is the surface's alone now
    pty.slave = -1;

    // Exclusive: a second surface cannot open the same port.
    serial_transport second(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(second.open(pty.path, 128000));
    testing::internal::GetCapturedStdout();

    const bytes out = make_frame(CMD_REPORT, {0x00, 0x0A, 0x0D, 0x11, 0x13, 0x03});
    s.send(out.data(), out.size());
    EXPECT_EQ(pty.read_master(out.size()), out);

    // A burst of more than 320 bytes reaches the queue 320 bytes at a time.
    bytes burst;
    while (burst.size() < 700)
        burst = concat({burst, make_frame(CMD_REPORT, pairs_payload({{static_cast<uint16_t>(burst.size()), 0x0D0A}}))});
    ASSERT_EQ(::write(pty.master, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
    ring_buf_ptr q{ring_buf_create(LINK_RX_QUEUE, false)};
    std::vector<int> polls;
    ASSERT_TRUE(eventually([&] {
        const int n = s.poll(q.get());
        if (n > 0)
            polls.push_back(n);
        return ring_buf_used(q.get()) == static_cast<int32_t>(burst.size());
    }));
    EXPECT_EQ(queued(q.get()), burst);
    for (int n : polls)
        EXPECT_LE(n, 320);
    EXPECT_GT(wakes.load(), 0);

    // The device goes away: the port is closed, sends are dropped, no crash.
    ::close(pty.master);
    pty.master = -1;
    ASSERT_TRUE(eventually([&] { s.poll(q.get()); return !s.is_open(); }));
    s.send(out.data(), out.size());
    s.close();
}

TEST(SerialTransport, UsesTheCustomRate)
{
    pty_pair pty;
    serial_transport s(nullptr);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(s.open(pty.path, 128000));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(serial_line_speed(pty.slave), 128000);
}

TEST(LinkPort, FollowsTheKindInTheOptions)
{
    link_options o;
    manual_clock clock;
    o.transport = TRANSPORT_NONE;
    link_port port(o, clock, nullptr);
    port.open();
    ring_buf_ptr q{ring_buf_create(LINK_RX_QUEUE, false)};
    EXPECT_EQ(port.poll(q.get()), 0);

    tcp_peer relay;
    link_port tcp(o, clock, nullptr, {MIXER_UDP_PORT, ipv4("127.0.0.1"), relay.port()});
    o.transport = TRANSPORT_TCP;
    tcp.open();
    ASSERT_NE(tcp.tcp(), nullptr);
    EXPECT_TRUE(relay.accept_one(1000));
    o.transport = TRANSPORT_BLOCKED;   // blocked: nothing is polled or sent any more
    EXPECT_EQ(tcp.poll(q.get()), 0);
    tcp.close();
    EXPECT_EQ(tcp.tcp(), nullptr);   // closed whatever the kind became
}

}  // namespace
