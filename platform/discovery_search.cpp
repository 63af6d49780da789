/*
 * Runs one blocking search for mixers over UDP. discovery_targets picks the addresses: the
 * DISCOVER setting's list when given, else the adapters' broadcast addresses. discovery_run sends
 * the request to each from one non-blocking socket, then alternates between waiting with poll and
 * reading every waiting datagram. It stops when discovery_remaining reports no time left, cancel
 * is set, or the socket fails. Each answer is handed to discovery_take, and the search's table is
 * returned.
 */
#include "platform/discovery_search.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net_adapters.h"

namespace {

// Larger than any frame (257 bytes), so a longer datagram is seen as longer.
constexpr size_t DISCOVERY_RECV_BUFFER = 512;

// Owns the socket so every early return in discovery_run closes it; copying is deleted so the
// descriptor is closed only once.
class udp_socket {
public:
    // fd_ is -1 when socket fails; discovery_run checks that before any use.
    udp_socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~udp_socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    udp_socket(const udp_socket&) = delete;
    udp_socket& operator=(const udp_socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::vector<uint32_t> discovery_targets(const std::string* setting, FILE* log)
{
    // A null setting means DISCOVER is absent.
    if (!setting)
        return discovery_broadcast_list(net_adapters());
    std::vector<std::string> refused;
    std::vector<uint32_t> out = discovery_parse_targets(*setting, refused);
    for (const std::string& r : refused)
        std::fprintf(log, "nativecfg.ini: DISCOVER entry '%s' is not an IPv4 address, skipped\n", r.c_str());
    return out;
}

std::vector<discovery_entry> discovery_run(const std::vector<uint32_t>& targets,
                                           const discovery_match& match, const tick_clock& clock,
                                           const std::atomic<bool>& cancel, FILE* log, uint16_t port)
{
    discovery_search search;
    // The search's time starts before sending, so the sends count toward its limit.
    discovery_begin(search, clock.now_ms());
    if (targets.empty())
        return {};
    udp_socket s;
    if (s.fd() < 0) {
        std::fprintf(log, "discover: no socket: %s\n", std::strerror(errno));
        return {};
    }
    const int on = 1;
    ::setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    for (uint32_t t : targets) {
        const std::string text = ipv4_text(t);
        std::fprintf(log, "discover %s\n", text.c_str());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        // Targets are kept in host order; the socket wants network order.
        to.sin_addr.s_addr = htonl(t);
        // A failed send is logged and the remaining targets are still tried.
        if (::sendto(s.fd(), DISCOVERY_REQUEST, sizeof DISCOVERY_REQUEST, MSG_NOSIGNAL,
                     reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
            std::fprintf(log, "discover %s: %s\n", text.c_str(), std::strerror(errno));
    }
    // Flushed so the "discover" lines show before the wait of up to about a second.
    std::fflush(log);
    for (;;) {
        const uint32_t left = discovery_remaining(search, clock.now_ms());
        if (left == 0 || cancel.load())
            break;
        pollfd p{s.fd(), POLLIN, 0};
        // Waits at most one slice, so cancel is looked at every 20 ms or sooner: with 7 ms left,
        // poll waits 7 ms.
        const int r = ::poll(&p, 1, static_cast<int>(std::min<uint32_t>(left, DISCOVERY_SLICE_MS)));
        if (r < 0 && errno != EINTR)
            break;
        // Timeout or EINTR: go round and check the time and cancel again.
        if (r <= 0)
            continue;
        // Everything waiting now, while the search lasts: a flood of answers
        // never holds it past its limit.
        bool failed = false;
        while (discovery_remaining(search, clock.now_ms()) > 0 && !cancel.load()) {
            uint8_t buf[DISCOVERY_RECV_BUFFER];
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            const ssize_t n = ::recvfrom(s.fd(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n < 0) {
                // EAGAIN means everything waiting was read, so go back to poll; any other error
                // ends the search.
                failed = errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
                break;
            }
            // Answers from anything but an IPv4 sender are ignored.
            if (fl < sizeof from || from.sin_family != AF_INET)
                continue;
            // A datagram longer than the buffer is cut to 512 bytes, which is still longer than
            // any frame.
            discovery_take(search, clock.now_ms(), ntohl(from.sin_addr.s_addr), buf,
                           static_cast<size_t>(n), match);
        }
        if (failed)
            break;
    }
    return search.table;
}
