/*
 * Runs the relay connection as a state machine that only poll advances, with no thread. connect()
 * opens a non-blocking socket and enters CONNECTING. Each poll then settles that attempt to
 * CONNECTED or CLOSED, or abandons it after the timeout and starts again. A CLOSED link reconnects
 * once TCP_RETRY_MS has passed since since_. While CONNECTED, poll moves received bytes into the
 * caller's queue, and send writes to the socket only when one is open.
 */
#include "platform/tcp_transport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/util/ring_buf.h"

// Unlike close, this stamps since_, so poll's CLOSED branch waits TCP_RETRY_MS from this moment
// before reconnecting.
void tcp_transport::drop()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    state_ = TCP_CLOSED;
    since_ = clock_.now_ms();
}

void tcp_transport::open()
{
    close();
    // close leaves since_ as it was; open stamps it itself and then connects at once rather than
    // after the retry delay.
    state_ = TCP_CLOSED;
    since_ = clock_.now_ms();
    connect();
}

void tcp_transport::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    state_ = TCP_CLOSED;
}

void tcp_transport::connect()
{
    if (fd_ >= 0)
        drop();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        state_ = TCP_CLOSED;
        since_ = clock_.now_ms();
        return;
    }
    // Frames are small and each must leave at once: without this a frame sent
    // while an earlier one is unacknowledged waits for the relay's ACK.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(address_);
    // Cleared for each attempt, so an earlier immediate failure is not reported again.
    connect_error_ = 0;
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS)
        connect_error_ = errno;   // seen by the next poll, like a late failure
    state_ = TCP_CONNECTING;
    since_ = clock_.now_ms();
}

// A zero timeout makes this a non-blocking check; it returns revents, or 0 when nothing is ready
// or poll fails.
static short ready(int fd, short events)
{
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, 0) > 0 ? p.revents : 0;
}

int tcp_transport::poll(ring_buf* queue)
{
    const uint32_t now = clock_.now_ms();
    switch (state_) {
    case TCP_CONNECTED: {
        if (!(ready(fd_, POLLIN) & (POLLIN | POLLHUP | POLLERR)))
            return 0;
        // Never more than the queue can take: nothing received is thrown away.
        const int32_t free_bytes = queue->capacity - ring_buf_used(queue);
        // Example: a queue of capacity 4096 with 3500 bytes used gives min(1024, 596) = 596 bytes.
        const size_t want = std::min(TCP_RECV_MAX, static_cast<size_t>(free_bytes));
        // A full queue leaves the data in the socket for a later poll.
        if (want == 0)
            return 0;
        uint8_t buf[TCP_RECV_MAX];
        const ssize_t n = ::recv(fd_, buf, want, MSG_DONTWAIT);
        if (n > 0) {
            ring_buf_write(queue, buf, static_cast<int32_t>(n));
            return static_cast<int>(n);
        }
        // EAGAIN and EINTR keep the link; a zero-byte read or any other error falls through to
        // drop.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return 0;
        drop();   // closed by the relay, or reset
        return 0;
    }
    case TCP_CONNECTING:
        // Example: with since_ at 1000, a poll at 3001 sees 2001 ms, over the limit, so connect()
        // drops the socket and tries again.
        if (ms_since(now, since_) <= TCP_CONNECT_TIMEOUT_MS) {
            if (connect_error_ == 0 && !(ready(fd_, POLLOUT) & (POLLOUT | POLLERR | POLLHUP)))
                return 0;
            int err = connect_error_;
            socklen_t len = sizeof err;
            // Once the socket is writable, SO_ERROR holds the outcome of the non-blocking connect;
            // a failing getsockopt counts as an error itself.
            if (err == 0 && ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
            if (err == 0) {
                state_ = TCP_CONNECTED;
                since_ = now;
            } else {
                drop();
            }
        } else {
            connect();
        }
        return 0;
    default:
        // Example: after a drop at tick 10000, the first poll past 15000 starts a new attempt.
        if (ms_since(now, since_) > TCP_RETRY_MS)
            connect();
        return 0;
    }
}

void tcp_transport::send(const uint8_t* data, size_t len)
{
    // The result is ignored, so a short or failed send is neither retried nor reported.
    if (fd_ >= 0)
        ::send(fd_, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
}
