/*
 * Serves as a mixer for link tests. test_mixer_answer logs each decoded frame in the state and
 * builds the reply from the state's tables. test_mixer binds a loopback socket and runs serve() on
 * its own thread, which polls, gathers bytes into whole frames and answers each one while holding
 * lock_. push() and with_state() take the same lock from the test thread, so replies and state
 * changes never interleave with a frame being answered. The destructor clears running_ and joins,
 * which the 10 ms poll lets serve() notice quickly.
 */
#include "tests/support/test_mixer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bytes test_mixer_answer(test_mixer_state& s, const decoded_frame& f)
{
    // Every frame is kept, including those that get no answer.
    s.received.push_back(f);
    switch (f.cmd) {
    case CMD_IDENTITY:
        // Identity payload: a zero byte, the product's high and low bytes, the variant, then 0x01.
        return make_frame(CMD_IDENTITY, {0, static_cast<uint8_t>(s.product >> 8),
                                         static_cast<uint8_t>(s.product), s.variant, 0x01});
    case CMD_REPORT: {
        ++s.requests;
        std::vector<std::pair<uint16_t, uint16_t>> pairs;
        // Ids at or above PARAM_COUNT are dropped from the answer. The rest are reported with the
        // table's current values.
        for (uint16_t id : f.ids())
            if (id < PARAM_COUNT)
                pairs.emplace_back(id, s.values[id]);
        return make_frame(CMD_REPORT, pairs_payload(pairs));
    }
    case CMD_WRITE: {
        ++s.writes;
        std::vector<std::pair<uint16_t, uint16_t>> pairs;
        // Each accepted pair is stored first and then echoed back, so the answer confirms exactly
        // what the table now holds.
        for (auto [id, v] : f.pairs())
            if (id < PARAM_COUNT) {
                s.values[id] = v;
                pairs.emplace_back(id, v);
            }
        return make_frame(CMD_WRITE, pairs_payload(pairs));
    }
    case CMD_CHAN_NAME:
        // The first payload byte is the channel index and must fall within the 64 names. An empty
        // payload or a larger index gets no answer. The answer is the index followed by the name's
        // bytes.
        if (!f.payload.empty() && f.payload[0] < 64) {
            const std::string& n = s.chan_names[f.payload[0]];
            return make_frame(CMD_CHAN_NAME, concat({bytes(1, f.payload[0]), bytes(n.begin(), n.end())}));
        }
        return {};
    case CMD_CHAN_NAME_WRITE:
        if (!f.payload.empty() && f.payload[0] < 64) {
            // Every byte after the index becomes the new name. The answer echoes only the index.
            s.chan_names[f.payload[0]].assign(f.payload.begin() + 1, f.payload.end());
            return make_frame(CMD_CHAN_NAME_WRITE, {f.payload[0]});
        }
        return {};
    default:
        return {};   // texts, status and the rest: no answer needed here
    }
}

test_mixer::test_mixer(mode m, uint16_t port) : mode_(m)
{
    fd_ = ::socket(AF_INET, (m == mode::tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // If bind or listen fails, the socket is closed and no thread starts, so ok() is false and the
    // destructor has nothing to join.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        (m == mode::tcp && ::listen(fd_, 4) != 0)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    thread_ = std::thread([this] { serve(); });
}

test_mixer::~test_mixer()
{
    // serve() checks running_ on each pass, so it leaves within about one 10 ms poll and join
    // returns.
    running_ = false;
    if (thread_.joinable())
        thread_.join();
    if (client_ >= 0)
        ::close(client_);
    if (fd_ >= 0)
        ::close(fd_);
}

void test_mixer::with_state(const std::function<void(test_mixer_state&)>& f)
{
    std::lock_guard<std::mutex> g(lock_);
    f(state_);
}

// Called only with lock_ held, from serve() and push(). Over TCP it sends only to the connected
// client. Over UDP it sends to the last sender, and before any datagram has arrived (peer_port_ 0)
// the bytes are dropped.
void test_mixer::reply(const bytes& b)
{
    if (b.empty())
        return;
    if (mode_ == mode::tcp) {
        if (client_ >= 0)
            ::send(client_, b.data(), b.size(), MSG_NOSIGNAL);
        return;
    }
    if (peer_port_ == 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = peer_port_;
    to.sin_addr.s_addr = peer_addr_;
    ::sendto(fd_, b.data(), b.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void test_mixer::push(const bytes& b)
{
    std::lock_guard<std::mutex> g(lock_);
    reply(b);
}

void test_mixer::serve()
{
    bytes stream;
    uint8_t buf[2048];
    while (running_) {
        // TCP serves one client at a time. While one is connected, the listening socket is not
        // polled, so further connections wait in its backlog.
        const int fd = mode_ == mode::tcp && client_ >= 0 ? client_ : fd_;
        pollfd p{fd, POLLIN, 0};
        // On a timeout or error the loop starts again, so running_ is checked again.
        if (::poll(&p, 1, 10) <= 0)
            continue;
        if (mode_ == mode::tcp && fd == fd_) {
            std::lock_guard<std::mutex> g(lock_);
            // If accept4 fails, client_ stays -1 and the next pass polls the listener again.
            client_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            continue;
        }
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
        std::lock_guard<std::mutex> g(lock_);
        // Over TCP, 0 or an error means the client is gone. It is closed and any unfinished frame
        // bytes are discarded. Over UDP the read is just skipped.
        if (n <= 0) {
            if (mode_ == mode::tcp) {
                ::close(client_);
                client_ = -1;
                stream.clear();
            }
            continue;
        }
        if (mode_ == mode::udp) {
            // Both values stay in network order, as reply() writes them straight into sockaddr_in.
            peer_addr_ = from.sin_addr.s_addr;
            peer_port_ = from.sin_port;
            stream.clear();   // a datagram holds whole frames
        }
        stream.insert(stream.end(), buf, buf + n);
        // Take every whole frame; keep an unfinished tail for the next read.
        size_t i = 0;
        while (i < stream.size()) {
            if (stream[i] != LINK_START) {
                ++i;
                continue;
            }
            // The byte after LINK_START is taken as the payload length, so a frame needs that many
            // plus 2 bytes from i. A length of 5, for example, waits for 7 bytes. A short tail
            // stops the scan and is kept.
            if (stream.size() - i < 2 || stream.size() - i < static_cast<size_t>(stream[i + 1]) + 2)
                break;
            const size_t total = link_frame_at(&stream[i], stream.size() - i);
            // link_frame_at returning 0 means no valid frame starts here. Skipping only this start
            // byte lets a later LINK_START inside the bytes be found.
            if (!total) {
                ++i;
                continue;
            }
            const bytes one(stream.begin() + static_cast<long>(i), stream.begin() + static_cast<long>(i + total));
            // Answers go out in order, one per frame decoded.
            for (const auto& f : decode_all(one))
                reply(test_mixer_answer(state_, f));
            i += total;
        }
        // Drops what was consumed, including stray bytes before a start byte. An unfinished frame
        // stays at the front for the next read.
        stream.erase(stream.begin(), stream.begin() + static_cast<long>(i));
    }
}
