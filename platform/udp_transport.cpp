/*
 * Opens a UDP socket and a receiver thread that polls it in 10 ms slices while running_ is set.
 * The thread keeps only datagrams whose source is the current peer, pushes their bytes into the
 * staging ring and calls wake_. The main thread drains the ring through poll, and send addresses
 * the peer's port from the same socket.
 */
#include "platform/udp_transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool udp_transport::open(uint32_t peer)
{
    // Any earlier socket and receiver are shut down before a new thread is assigned to thread_.
    close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    peer_ = peer;
    running_ = true;
    thread_ = std::thread([this] { receiver(); });
    return true;
}

void udp_transport::receiver()
{
    uint8_t buf[UDP_RECV_BUFFER];
    while (running_.load()) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fl);
        // Only the mixer's own datagrams count; an empty one adds nothing.
        if (n <= 0 || fl < sizeof from || from.sin_family != AF_INET)
            continue;
        const uint32_t peer = peer_.load();
        // peer_ is in host order and sin_addr in network order; a peer of 0 drops every datagram.
        if (peer == 0 || from.sin_addr.s_addr != htonl(peer))
            continue;
        ring_.push(buf, static_cast<size_t>(n));
        if (wake_)
            wake_();
    }
}

void udp_transport::close()
{
    stop_receiver(running_, thread_, fd_);
}

void udp_transport::send(const uint8_t* data, size_t len)
{
    const uint32_t peer = peer_.load();
    if (fd_ < 0 || peer == 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(peer_port_);
    to.sin_addr.s_addr = htonl(peer);
    ::sendto(fd_, data, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
}
