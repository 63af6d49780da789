/*
 * Checks that the local relay answers. A fixed request goes out from a loopback socket bound to
 * the local port. The probe then waits for a datagram from the relay's loopback port that begins
 * with a complete frame. probe_socket owns the socket for one session; relay_probe gives up after
 * three short attempts. relay_wait keeps trying, with no time limit, until three answers have
 * come.
 */
#include "platform/relay_probe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "app/protocol/link_frame.h"

namespace {

const uint8_t request_id0[7] = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};
constexpr size_t PROBE_WINDOW = 16;

class probe_socket {
public:
    explicit probe_socket(const relay_probe_ports& ports) : ports_(ports)
    {
        // A failed socket or bind leaves fd_ at -1, which ok() reports. Both callers check it
        // before any attempt.
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(ports.local);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binding to the fixed local port means a second probe bound to that port at the same time
        // fails here.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~probe_socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    // One request; true when a valid answer from the relay arrived within wait_ms.
    bool attempt(int wait_ms)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(ports_.relay);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd_, request_id0, sizeof request_id0, MSG_NOSIGNAL,
                 reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd_, POLLIN, 0};
        // A timeout or poll error counts as a failed attempt. The send result is not checked, so a
        // request that never went out also just times out.
        if (::poll(&p, 1, wait_ms) <= 0)
            return false;
        uint8_t buf[512];
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
        if (n <= 0)
            return false;
        // Only the relay itself may answer: 127.0.0.1 at its port.
        if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) || from.sin_port != htons(ports_.relay))
            return false;
        return probe_answer_valid(buf, static_cast<size_t>(n));
    }

private:
    relay_probe_ports ports_;
    int fd_ = -1;
};

}  // namespace

bool probe_answer_valid(const uint8_t* data, size_t len)
{
    return link_frame_at(data, len < PROBE_WINDOW ? len : PROBE_WINDOW) > 0;
}

bool relay_probe(const relay_probe_ports& ports)
{
    probe_socket s(ports);
    if (!s.ok())
        return false;
    for (int i = 0; i < 3; ++i)
        if (s.attempt(100))
            return true;
    return false;
}

bool relay_wait(const relay_probe_ports& ports, FILE* log)
{
    std::fputs("waiting datacenter...\n", log);
    std::fflush(log);
    probe_socket s(ports);
    if (!s.ok()) {
        std::fputs("error!\n", log);
        return false;
    }
    int answers = 0;
    while (answers < 3) {
        // A failed attempt sends a new request at once. After a timeout that is 200 ms later;
        // after an unaccepted datagram it is immediate.
        if (s.attempt(200)) {
            ++answers;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    std::fputs("ok!\n", log);
    return true;
}
