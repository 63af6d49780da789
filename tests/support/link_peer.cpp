/*
 * Builds and decodes link frames for tests, offers engine tests an in-memory transport, and wraps
 * loopback TCP and UDP sockets. Frames are made by link_encode and found in streams by
 * link_frame_at, while the payload helpers write ids and values big-endian. fake_transport feeds
 * poll from inbox chunk by chunk and keeps each sent buffer for later decoding. The socket classes
 * close their descriptors in their destructors and report failure as port 0, false or an empty
 * result.
 */
#include "tests/support/link_peer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/util/ring_buf.h"

bytes make_frame(uint8_t cmd, const bytes& payload)
{
    // The buffer is sized for the payload plus LINK_MIN_FRAME, then shrunk to the length
    // link_encode returns.
    bytes out(payload.size() + LINK_MIN_FRAME);
    out.resize(link_encode(cmd, payload.data(), payload.size(), out.data()));
    return out;
}

bytes text_frame(uint8_t cmd, const std::string& text)
{
    return make_frame(cmd, bytes(text.begin(), text.end()));
}

bytes ids_payload(const std::vector<uint16_t>& ids)
{
    bytes p;
    for (uint16_t id : ids) {
        // The high byte goes first, so id 0x0102 is written as 01 02.
        p.push_back(static_cast<uint8_t>(id >> 8));
        p.push_back(static_cast<uint8_t>(id));
    }
    return p;
}

bytes pairs_payload(const std::vector<std::pair<uint16_t, uint16_t>>& pairs)
{
    bytes p;
    for (auto [id, v] : pairs) {
        p.push_back(static_cast<uint8_t>(id >> 8));
        p.push_back(static_cast<uint8_t>(id));
        p.push_back(static_cast<uint8_t>(v >> 8));
        p.push_back(static_cast<uint8_t>(v));
    }
    return p;
}

bytes pairs_payload(std::initializer_list<std::pair<uint16_t, uint16_t>> pairs)
{
    return pairs_payload(std::vector<std::pair<uint16_t, uint16_t>>(pairs));
}

bytes concat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes& b : parts)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::vector<uint16_t> decoded_frame::ids() const
{
    std::vector<uint16_t> out;
    // A trailing odd byte is ignored.
    for (size_t k = 0; k + 1 < payload.size(); k += 2)
        out.push_back(be16(&payload[k]));
    return out;
}

std::vector<std::pair<uint16_t, uint16_t>> decoded_frame::pairs() const
{
    std::vector<std::pair<uint16_t, uint16_t>> out;
    for (size_t k = 0; k + 3 < payload.size(); k += 4)
        out.emplace_back(be16(&payload[k]), be16(&payload[k + 2]));
    return out;
}

std::vector<decoded_frame> decode_all(const bytes& s)
{
    std::vector<decoded_frame> out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t total = link_frame_at(s.data() + i, s.size() - i);
        // Where no valid frame starts, the scan moves on by one byte and so resynchronises on the
        // next one.
        if (!total) {
            ++i;
            continue;
        }
        decoded_frame f;
        // The payload excludes a three-byte header, whose third byte is the command, and a
        // two-byte tail. For example, a 9-byte frame carries its payload in bytes 3 to 6.
        f.cmd = s[i + 2];
        f.payload.assign(s.begin() + static_cast<long>(i + 3), s.begin() + static_cast<long>(i + total - 2));
        f.raw.assign(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(i + total));
        out.push_back(std::move(f));
        i += total;
    }
    return out;
}

int fake_transport::poll(ring_buf* queue)
{
    int moved = 0;
    while (!inbox.empty()) {
        bytes& chunk = inbox.front();
        const int32_t room = queue->capacity - ring_buf_used(queue);
        const int32_t n = std::min<int32_t>(room, static_cast<int32_t>(chunk.size()));
        // A full queue stops delivery, and the rest waits for the next poll.
        if (n <= 0)
            break;
        ring_buf_write(queue, chunk.data(), n);
        moved += n;
        chunk.erase(chunk.begin(), chunk.begin() + n);
        // A chunk cut short stays at the front, so the order of arriving bytes is kept across
        // polls.
        if (!chunk.empty())
            break;
        inbox.pop_front();
    }
    return moved;
}

std::vector<decoded_frame> fake_transport::sent_frames() const
{
    std::vector<decoded_frame> out;
    for (const bytes& b : sent)
        for (auto& f : decode_all(b))
            out.push_back(std::move(f));
    return out;
}

std::vector<decoded_frame> fake_transport::take_sent()
{
    auto out = sent_frames();
    sent.clear();
    return out;
}

// ---------------------------------------------------------------------------

namespace {
sockaddr_in loopback(const char* address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

// This reads the port the kernel picked when the socket was bound to port 0.
uint16_t bound_port(int fd)
{
    sockaddr_in a{};
    socklen_t l = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
    return ntohs(a.sin_port);
}

bool wait_readable(int fd, int timeout_ms)
{
    pollfd p{fd, POLLIN, 0};
    // This is true only when poll reports the descriptor readable within the timeout; a timeout of
    // -1 waits indefinitely.
    return ::poll(&p, 1, timeout_ms) > 0;
}
}  // namespace

uint32_t ipv4(const char* text)
{
    in_addr a{};
    ::inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

tcp_peer::tcp_peer(uint16_t port)
{
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = loopback("127.0.0.1", port);
    // If bind or listen fails, port_ stays 0.
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listen_fd_, 4) == 0)
        port_ = bound_port(listen_fd_);
}

tcp_peer::~tcp_peer()
{
    close_client();
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
}

bool tcp_peer::accept_one(int timeout_ms)
{
    if (!wait_readable(listen_fd_, timeout_ms))
        return false;
    // A newly accepted connection replaces any earlier client.
    close_client();
    client_fd_ = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_fd_ >= 0;
}

bool tcp_peer::send(const bytes& b)
{
    // MSG_NOSIGNAL turns a write to a closed peer into a failed return instead of SIGPIPE, and a
    // short write also counts as failure.
    return client_fd_ >= 0 &&
           ::send(client_fd_, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
}

bytes tcp_peer::recv_some(int timeout_ms, size_t max)
{
    bytes out;
    if (client_fd_ < 0 || !wait_readable(client_fd_, timeout_ms))
        return out;
    out.resize(max);
    const ssize_t n = ::recv(client_fd_, out.data(), max, 0);
    // An error or an orderly close both give an empty result.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

void tcp_peer::close_client()
{
    if (client_fd_ >= 0)
        ::close(client_fd_);
    client_fd_ = -1;
}

udp_peer::udp_peer(const char* address, uint16_t port)
{
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(address, port);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        port_ = bound_port(fd_);
}

udp_peer::~udp_peer()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool udp_peer::send_to(const char* address, uint16_t port, const bytes& b)
{
    sockaddr_in a = loopback(address, port);
    return ::sendto(fd_, b.data(), b.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
           static_cast<ssize_t>(b.size());
}

bool udp_peer::recv(bytes& out, int timeout_ms, uint16_t* from_port)
{
    if (!wait_readable(fd_, timeout_ms))
        return false;
    // Datagrams longer than 2048 bytes are truncated to the buffer.
    out.resize(2048);
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    const ssize_t n = ::recvfrom(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), &fl);
    if (n < 0)
        return false;
    out.resize(static_cast<size_t>(n));
    if (from_port)
        *from_port = ntohs(from.sin_port);
    return true;
}
