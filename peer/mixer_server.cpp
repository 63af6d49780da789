/*
 * Runs a one-thread poll loop that serves a simulated mixer over either a serial line or a TCP
 * listener plus a UDP port, with a loopback control port beside them. When the UDP side is bound
 * to one address, it also runs a broadcast listener that answers discovery requests. Bytes read
 * from a client go into that client's ring buffer and are decoded into frames handed to
 * mixer_peer. The peer's replies come back through callbacks into a per-client delay queue. After
 * each poll, a tick sends datagrams straight out or moves frames into the client's send buffer.
 * The same tick runs the media and peer ticks, expires silent clients and old control connections,
 * and saves dirty state at most every 500 ms and once more when run ends. open must succeed before
 * run. clients_, by_fd_ and by_addr_ are kept in step only by drop_client.
 */
#include "peer/mixer_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "app/protocol/discovery.h"
#include "app/protocol/link_frame.h"
#include "app/util/ring_buf.h"
#include "peer/mixer_ctl.h"
#include "peer/mixer_peer.h"
#include "peer/serial_line.h"
#include "platform/net_adapters.h"

namespace {

// Capacity of each client's receive ring buffer. When it is full and holds no complete frame,
// receive resets it.
constexpr int32_t CLIENT_RX = 4096;
constexpr size_t CTL_CONN_MAX = 16;           // control connections open at once
constexpr int ACCEPT_PER_WAKE = 64;            // a connection flood cannot starve the others
constexpr uint32_t REFUSAL_LOG_MS = 1000;      // refusals are summed up, not logged one by one
// Smallest gap between two saves of dirty state. The save when run ends ignores it.
constexpr uint32_t SAVE_INTERVAL_MS = 500;
constexpr size_t CLIENT_TX_LIMIT = 1 << 20;   // a client that reads nothing is dropped
// A control command is cut at this many bytes. A connection that sends this much without a newline
// runs its first 4096 bytes as the command.
constexpr size_t CTL_LINE_MAX = 4096;
constexpr auto PACE_WAIT_MAX = std::chrono::milliseconds(10);   // a long backlog is written piece by piece
constexpr auto PACE_WAIT_MIN = std::chrono::microseconds(100);  // a line that takes nothing is no busy loop

// Milliseconds of the monotonic clock, cut to 32 bits, so the value wraps after about 49.7 days.
// Callers therefore compare times by unsigned difference (now - then) or by its signed cast, never
// by size.
uint32_t tick_ms()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

enum class client_kind { tcp, udp, serial };

// A frame held back until tick_ms reaches due.
struct pending_out {
    uint32_t due;
    std::vector<uint8_t> bytes;
};

// One served peer. For UDP, fd is the shared UDP socket and addr tells senders apart. For serial,
// fd is the line's descriptor.
struct client {
    client_kind kind;
    int fd = -1;
    sockaddr_in addr{};          // UDP sender
    ring_buf_ptr rx{ring_buf_create(CLIENT_RX, false)};
    std::deque<pending_out> delayed;   // frames held back by --delay
    std::vector<uint8_t> tx;           // bytes the socket or line did not take yet
    uint32_t last_seen = 0;            // last bytes or datagram from it
};

// Puts the address (as stored, network order) in bits 16 to 47 and the port in the low 16 bits.
// Each distinct address and port pair therefore gets its own key.
uint64_t addr_key(const sockaddr_in& a)
{
    return static_cast<uint64_t>(a.sin_addr.s_addr) << 16 | a.sin_port;
}

// One control connection: in collects the command line, out holds the answer until it is sent, and
// opened is the tick expire_ctl ages it from.
struct ctl_conn {
    int fd;
    std::string in;
    std::string out;
    uint32_t opened;
};

// Adds O_NONBLOCK and keeps the other flags. The fcntl result is returned, but listen_socket does
// not look at it.
int make_nonblocking(int fd)
{
    const int fl = fcntl(fd, F_GETFL, 0);
    return fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

// Creates an IPv4 socket of the given type, binds it and, for streams only, listens on it. On any
// failure it closes the socket, puts strerror text or "bad address" in err and returns -1. The
// socket it returns is non-blocking.
int listen_socket(int type, const std::string& bind_addr, uint16_t port, std::string& err)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        err = std::strerror(errno);
        return -1;
    }
    int one = 1;
    // Lets a restarted server bind the port again while connections from the previous run linger.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, bind_addr.c_str(), &a.sin_addr) != 1) {
        err = "bad address " + bind_addr;
        ::close(fd);
        return -1;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, SOMAXCONN) != 0)) {
        err = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    make_nonblocking(fd);
    return fd;
}

// Formats the address for logs as dotted address, colon, host-order port.
std::string addr_text(const sockaddr_in& a)
{
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf);
    return std::string(buf) + ":" + std::to_string(ntohs(a.sin_port));
}

// Owns every descriptor and client record. It is the only caller of the peer's callbacks and
// ticks, so peer and state are only touched from the loop thread.
class server {
public:
    server(const mixer_options& o, mixer_state& s)
        : opt_(o), state_(s), peer_(s, o), rng_(o.seed ? o.seed : std::random_device{}())
    {
        // Every frame the peer sends passes through queue_out, so --drop and --delay apply to
        // replies and broadcasts alike.
        peer_.send = [this](int c, const std::vector<uint8_t>& f) { queue_out(c, f); };
        // Sends to every current client except the given id; an id that matches no client excludes
        // nobody.
        peer_.send_others = [this](int except, const std::vector<uint8_t>& f) {
            for (auto& [id, c] : clients_)
                if (id != except)
                    queue_out(id, f);
        };
        peer_.clients = [this] {
            std::vector<int> ids;
            for (const auto& [id, c] : clients_)
                ids.push_back(id);
            return ids;
        };
        peer_.log = [this](const std::string& l) { log_line(l); };
        peer_.now = [] { return tick_ms(); };
        peer_.verbose = !o.quiet;
        // Built after the callbacks are in place.
        media_io_ = mixer_media_io_of(peer_);
    }

    // UDP clients own no descriptor, since they share udp_fd_, which is closed with the listeners.
    // The serial descriptor is closed through serial_.
    ~server()
    {
        for (auto& [id, c] : clients_)
            if (c.kind == client_kind::tcp)
                ::close(c.fd);
        for (ctl_conn& k : ctl_)
            ::close(k.fd);
        for (int fd : {tcp_fd_, udp_fd_, bcast_fd_, ctl_fd_})
            if (fd >= 0)
                ::close(fd);
        serial_.close();
    }

    // Opens the control port first. It then opens the serial line or the TCP and UDP ports, never
    // both, and last the media folder. On failure, err names the part that failed, and descriptors
    // already opened are left for the destructor to close.
    bool open(std::string& err)
    {
        ctl_fd_ = listen_socket(SOCK_STREAM, "127.0.0.1", opt_.ctl_port, err);
        if (ctl_fd_ < 0) {
            err = "control port " + std::to_string(opt_.ctl_port) + ": " + err;
            return false;
        }
        if (!opt_.serial_device.empty()) {
            if (!serial_.open(opt_.serial_device, opt_.baud, err))
                return false;
            // The serial line becomes a client with an id like any other. It is registered in
            // by_fd_ so service_fd finds it, and expire_silent never drops it.
            serial_id_ = next_id_++;
            client& c = clients_[serial_id_];
            c.kind = client_kind::serial;
            c.fd = serial_.fd();
            by_fd_[c.fd] = serial_id_;
            std::printf("serving serial line %s at %d baud%s\n", opt_.serial_device.c_str(), opt_.baud,
                        opt_.pace ? " (paced)" : "");
        } else {
            tcp_fd_ = listen_socket(SOCK_STREAM, opt_.bind, opt_.tcp_port, err);
            if (tcp_fd_ < 0) {
                err = "TCP port " + std::to_string(opt_.tcp_port) + ": " + err;
                return false;
            }
            udp_fd_ = listen_socket(SOCK_DGRAM, opt_.bind, opt_.udp_port, err);
            if (udp_fd_ < 0) {
                err = "UDP port " + std::to_string(opt_.udp_port) + ": " + err;
                return false;
            }
            std::printf("serving %s: TCP %u, UDP %u\n", opt_.bind.c_str(), opt_.tcp_port, opt_.udp_port);
            // A failed broadcast listener is reported but does not stop the server.
            open_broadcast();
        }
        if (!opt_.media_dir.empty()) {
            peer_.media.dir = opt_.media_dir;
            if (!mixer_media_plug(peer_.media, media_io_, err)) {
                err = "media folder: " + err;
                return false;
            }
        }
        std::printf("control port 127.0.0.1:%u\n", opt_.ctl_port);
        std::fflush(stdout);
        return true;
    }

    void run(const std::atomic<bool>& stop)
    {
        while (!stop.load()) {
            // The poll set is rebuilt on every pass because clients and control connections come
            // and go between passes.
            std::vector<pollfd> fds;
            auto add = [&](int fd, short ev) { fds.push_back({fd, ev, 0}); };
            if (tcp_fd_ >= 0)
                add(tcp_fd_, POLLIN);
            if (udp_fd_ >= 0)
                add(udp_fd_, POLLIN);
            if (bcast_fd_ >= 0)
                add(bcast_fd_, POLLIN);
            add(ctl_fd_, POLLIN);
            for (auto& [id, c] : clients_) {
                // A paced line is written by the loop tick, not on writability.
                const bool want_out = !c.tx.empty() && !(c.kind == client_kind::serial && opt_.pace);
                // UDP clients share udp_fd_, which is already polled once, so only TCP and serial
                // clients add a descriptor.
                if (c.kind != client_kind::udp)
                    add(c.fd, static_cast<short>(POLLIN | (want_out ? POLLOUT : 0)));
            }
            for (ctl_conn& k : ctl_)
                add(k.fd, static_cast<short>(k.out.empty() ? POLLIN : POLLOUT));
            const timespec wait = poll_wait();
            ::ppoll(fds.data(), fds.size(), &wait, nullptr);
            for (const pollfd& p : fds) {
                if (!p.revents)
                    continue;
                if (p.fd == tcp_fd_)
                    accept_tcp();
                else if (p.fd == udp_fd_)
                    read_udp();
                else if (p.fd == bcast_fd_)
                    read_discovery();
                else if (p.fd == ctl_fd_)
                    accept_ctl();
                else
                    service_fd(p.fd, p.revents);
            }
            // The ticks run after I/O, so frames received in this pass are handled before due
            // output is written.
            const uint32_t now = tick_ms();
            mixer_media_tick(peer_.media, media_io_, now);
            mixer_peer_tick(peer_, now);
            flush_all(now);
            expire_silent(now);
            expire_ctl(now);
            maybe_save(now, false);
        }
        // One forced save, so changes from the last 500 ms are not lost.
        maybe_save(tick_ms(), true);
    }

private:
    void log_line(const std::string& l)
    {
        std::printf("%s\n", l.c_str());
        std::fflush(stdout);
    }

    // Each call with drop p draws one uniform number in [0,1) and drops when it is below p. With
    // drop 0 nothing is drawn.
    bool roll_drop() { return opt_.drop > 0 && std::uniform_real_distribution<>(0, 1)(rng_) < opt_.drop; }

    // Frames for an id that is gone are ignored. A dropped frame is not counted in frames_out.
    void queue_out(int id, const std::vector<uint8_t>& f)
    {
        auto it = clients_.find(id);
        if (it == clients_.end())
            return;
        if (roll_drop())
            return;
        ++peer_.counters.frames_out;
        // due is the current tick plus --delay. With delay 0 the frame is still queued and goes
        // out in this pass's flush_all.
        it->second.delayed.push_back({tick_ms() + static_cast<uint32_t>(opt_.delay_ms), f});
    }

    // TCP connections and UDP senders count against --max-clients; a serial
    // line does not.
    bool full() const
    {
        // For example, with --max-clients 2 and two UDP senders known, a third sender's datagrams
        // are refused. With a serial line alone, served is 0.
        const size_t served = clients_.size() - (serial_id_ >= 0 && clients_.count(serial_id_) ? 1 : 0);
        return served >= static_cast<size_t>(opt_.max_clients);
    }

    // One line a second at most, however many are turned away.
    void refused(const char* what, const sockaddr_in& from, uint32_t now)
    {
        ++refused_;
        // Every refusal is counted. The first is logged at once and the rest at most once per
        // REFUSAL_LOG_MS; refused_logged_ keeps a last_refusal_log_ of 0 from being taken as a
        // recent log.
        if (refused_logged_ && now - last_refusal_log_ < REFUSAL_LOG_MS)
            return;
        log_line(std::string("refused ") + what + " from " + addr_text(from) + ": " +
                 std::to_string(opt_.max_clients) + " clients are served already (--max-clients); " +
                 std::to_string(refused_) + " refused in all");
        last_refusal_log_ = now;
        refused_logged_ = true;
    }

    void accept_tcp()
    {
        // Connections beyond 64 stay in the backlog, and the listener is reported readable again
        // on the next pass.
        for (int k = 0; k < ACCEPT_PER_WAKE; ++k) {
            sockaddr_in a{};
            socklen_t l = sizeof a;
            const int fd = ::accept4(tcp_fd_, reinterpret_cast<sockaddr*>(&a), &l, SOCK_NONBLOCK | SOCK_CLOEXEC);
            // The non-blocking listener fails with EAGAIN once the backlog is empty.
            if (fd < 0)
                return;
            const uint32_t now = tick_ms();
            if (full()) {
                // Closed at once: the client sees the end of the connection
                // instead of a server that never answers.
                ::close(fd);
                refused("a TCP connection", a, now);
                continue;
            }
            int one = 1;
            // Turns off Nagle's algorithm so short frames are sent at once instead of waiting to
            // be merged.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const int id = next_id_++;
            client& c = clients_[id];
            c.kind = client_kind::tcp;
            c.fd = fd;
            c.last_seen = now;
            by_fd_[fd] = id;
            log_line("client " + std::to_string(id) + " connected over TCP from " + addr_text(a) + " (" +
                         std::to_string(clients_.size()) + " clients)");
        }
    }

    // A socket bound to one address does not see broadcasts; a second one
    // bound to the broadcast address of that address's network hears the
    // surfaces' discovery requests (several simulators may share it).
    // Bound to every address, the UDP socket hears them itself.
    void open_broadcast()
    {
        // No broadcast listener is opened when the bind address does not parse, is the wildcard
        // address, or net_broadcast_of finds no broadcast address for it.
        in_addr a{};
        uint32_t bcast = 0;
        if (inet_pton(AF_INET, opt_.bind.c_str(), &a) != 1 || a.s_addr == htonl(INADDR_ANY) ||
            !net_broadcast_of(ntohl(a.s_addr), bcast))
            return;
        std::string err;
        const std::string text = ipv4_text(bcast);
        bcast_fd_ = listen_socket(SOCK_DGRAM, text, opt_.udp_port, err);
        if (bcast_fd_ < 0)
            std::printf("discovery requests to %s are not heard: %s\n", text.c_str(), err.c_str());
        else
            std::printf("answering discovery requests to %s:%u\n", text.c_str(), opt_.udp_port);
    }

    // Only the discovery request is taken from the broadcast address; the
    // answer leaves from the mixer's own address, so the surface lists that.
    void read_discovery()
    {
        // Reads until recvfrom fails, which on this non-blocking socket happens once the queue is
        // empty.
        for (;;) {
            uint8_t buf[2048];
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            const ssize_t n = ::recvfrom(bcast_fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n < 0)
                return;
            // A datagram that holds no frame, or whose command byte is not CMD_IDENTITY, is
            // skipped without a log or a client entry.
            const size_t len = link_frame_at(buf, static_cast<size_t>(n));
            if (len == 0 || buf[2] != CMD_IDENTITY)
                continue;
            ++peer_.counters.frames_in[CMD_IDENTITY];
            if (!opt_.quiet)
                log_line("discovery request from " + addr_text(from));
            // A discovery request creates no client; only the answer goes back to the sender.
            const std::vector<uint8_t> answer = mixer_identity_frame(peer_);
            ++peer_.counters.frames_out;
            ::sendto(udp_fd_, answer.data(), answer.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&from),
                     sizeof from);
        }
    }

    // Each sender address and port becomes a client on its first datagram, unless the server is
    // full. Empty datagrams are skipped and do not refresh last_seen.
    void read_udp()
    {
        for (;;) {
            uint8_t buf[2048];
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            const ssize_t n = ::recvfrom(udp_fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n < 0)
                return;
            if (n == 0)
                continue;
            const uint32_t now = tick_ms();
            int id;
            if (const auto known = by_addr_.find(addr_key(from)); known != by_addr_.end()) {
                id = known->second;
            } else {
                if (full()) {
                    refused("UDP datagrams", from, now);
                    continue;
                }
                id = next_id_++;
                client& c = clients_[id];
                c.kind = client_kind::udp;
                c.fd = udp_fd_;
                c.addr = from;
                by_addr_[addr_key(from)] = id;
                if (!opt_.quiet)
                    log_line("client " + std::to_string(id) + " speaks UDP from " + addr_text(from));
            }
            client& c = clients_[id];
            // Only incoming datagrams refresh last_seen, and that is all that keeps a UDP client
            // from expire_silent.
            c.last_seen = now;
            receive(id, c, buf, static_cast<size_t>(n));
        }
    }

    void receive(int id, client& c, const uint8_t* data, size_t n)
    {
        // Take what fits; the decoder resynchronises on the rest like any receiver.
        while (n > 0) {
            // k is how much of the input fits. When the buffer is full (room 0), the buffered
            // bytes are discarded so the input still goes in. For example, with 4096 used and 100
            // bytes arriving, the buffer is reset and all 100 are written.
            const int32_t room = CLIENT_RX - ring_buf_used(c.rx.get());
            const size_t k = std::min<size_t>(n, static_cast<size_t>(room));
            if (k == 0) {
                ring_buf_reset(c.rx.get());
                continue;
            }
            ring_buf_write(c.rx.get(), data, static_cast<int32_t>(k));
            data += k;
            n -= k;
            // Decoding after each chunk frees room, so an input longer than the buffer still
            // yields every frame it holds.
            decode(id, c);
        }
    }

    void decode(int id, client& c)
    {
        uint8_t frame[LINK_FRAME_MAX];
        for (bool scan : {false, true}) {
            size_t len;
            while ((len = link_extract(c.rx.get(), frame, scan)) > 0) {
                // A dropped incoming frame is neither logged nor handled, nor counted here.
                if (roll_drop())
                    continue;
                if (!opt_.quiet)
                    log_line("client " + std::to_string(id) + " -> command " + std::to_string(frame[2]) +
                             " (" + std::to_string(len - LINK_MIN_FRAME) + " bytes)");
                mixer_handle_frame(peer_, id, frame, len);
                // Stops once handling has removed this client, since c would then refer to an
                // erased entry.
                if (!clients_.count(id))
                    return;
            }
        }
    }

    void service_fd(int fd, short revents)
    {
        // Control connections are looked up first; there are at most CTL_CONN_MAX of them.
        for (auto it = ctl_.begin(); it != ctl_.end(); ++it)
            if (it->fd == fd) {
                service_ctl(it, revents);
                return;
            }
        const auto known = by_fd_.find(fd);
        if (known == by_fd_.end())
            return;
        const int id = known->second;
        const auto it = clients_.find(id);
        if (it == clients_.end())
            return;
        client& c = it->second;
        // On POLLHUP or POLLERR the read is still tried, so its 0 or error result drops the
        // client.
        if (revents & (POLLIN | POLLHUP | POLLERR)) {
            uint8_t buf[2048];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                c.last_seen = tick_ms();
                // Counted before receive, so the paced clock records the request before any answer
                // it triggers is queued.
                line_received(c, static_cast<size_t>(n));
                receive(id, c, buf, static_cast<size_t>(n));
                if (!clients_.count(id))
                    return;
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                drop_client(id);
                return;
            }
        }
        if (revents & POLLOUT)
            write_tx(id, c);
    }

    // Removes the client from the index that matches its kind. The shared UDP socket stays open,
    // while a closed serial line leaves the server running with no line. The peer is told last,
    // after the record is gone.
    void drop_client(int id)
    {
        auto it = clients_.find(id);
        if (it == clients_.end())
            return;
        if (it->second.kind == client_kind::tcp) {
            by_fd_.erase(it->second.fd);
            ::close(it->second.fd);
            log_line("client " + std::to_string(id) + " disconnected");
        } else if (it->second.kind == client_kind::udp) {
            by_addr_.erase(addr_key(it->second.addr));
        } else if (it->second.kind == client_kind::serial) {
            by_fd_.erase(it->second.fd);
            serial_.close();
            log_line("serial line closed");
        }
        clients_.erase(it);
        mixer_client_gone(peer_, id);
    }

    void flush_all(uint32_t now)
    {
        // Ids are copied first because drop_client erases from clients_ during the walk.
        std::vector<int> ids;
        for (auto& [id, c] : clients_)
            ids.push_back(id);
        for (int id : ids) {
            auto it = clients_.find(id);
            if (it == clients_.end())
                continue;
            client& c = it->second;
            // A frame is due when the signed difference is not negative, which holds across the
            // wrap of tick_ms. For example, due 0xFFFFFFF0 and now 0x10 give +32.
            while (!c.delayed.empty() && static_cast<int32_t>(now - c.delayed.front().due) >= 0) {
                // Each UDP frame leaves as one datagram; a failed sendto is not retried.
                if (c.kind == client_kind::udp) {
                    ::sendto(udp_fd_, c.delayed.front().bytes.data(), c.delayed.front().bytes.size(),
                             MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&c.addr), sizeof c.addr);
                } else {
                    // Must run before the insert, because it only starts the line clock when tx is
                    // still empty.
                    line_start(c);
                    c.tx.insert(c.tx.end(), c.delayed.front().bytes.begin(), c.delayed.front().bytes.end());
                }
                c.delayed.pop_front();
            }
            // The limit is checked after the due frames are added, so a client is dropped once
            // more than 1 MiB is waiting for it.
            if (c.tx.size() > CLIENT_TX_LIMIT) {
                log_line("client " + std::to_string(id) + " reads nothing; dropped");
                drop_client(id);
                continue;
            }
            if (!c.tx.empty())
                write_tx(id, c);
        }
    }

    bool paced(const client& c) const { return c.kind == client_kind::serial && opt_.pace; }

    // Returns the serial client only when pacing is on, the line exists and bytes wait to be
    // written; otherwise returns null.
    const client* paced_client() const
    {
        if (!opt_.pace || serial_id_ < 0)
            return nullptr;
        const auto it = clients_.find(serial_id_);
        return it != clients_.end() && !it->second.tx.empty() ? &it->second : nullptr;
    }

    // A paced serial line is modelled as the wire (8N1: ten bits a byte), in
    // both directions: bytes cross it one after another, each is written to
    // the line only once its last bit would have arrived, time the line stood
    // idle is no credit, and nothing is sent before the bytes received so far
    // would have crossed from the surface (whose side writes at once). Wire-
    // time figures measured through the simulator are then honest also for a
    // chain of requests and answers.
    std::chrono::nanoseconds byte_time() const
    {
        // Ten bit times in nanoseconds, rounded. At 115200 baud, 1e10 / 115200 = 86805.6, giving
        // 86806 ns a byte.
        return std::chrono::nanoseconds(static_cast<int64_t>(1e10 / opt_.baud + 0.5));
    }

    // Bytes from the surface: they are in once they would have crossed.
    void line_received(const client& c, size_t n)
    {
        // If the incoming line is idle, counting starts now; otherwise after the bytes still
        // crossing. For example, 10 bytes at 115200 baud end about 868 µs later.
        if (paced(c))
            received_at_ = std::max(received_at_, std::chrono::steady_clock::now()) +
                           byte_time() * static_cast<int64_t>(n);
    }

    // Bytes are about to enter an empty line queue: the line starts now, or
    // once what was received (the request being answered) is in.
    void line_start(const client& c)
    {
        // line_at_ never moves back, and it waits for received_at_, so an answer does not start
        // crossing before its request has.
        if (paced(c) && c.tx.empty())
            line_at_ = std::max({line_at_, received_at_, std::chrono::steady_clock::now()});
    }

    // Until the queued bytes of the paced line have crossed it, at most
    // PACE_WAIT_MAX; otherwise the loop's usual 10 ms. Never past the moment
    // the next held-back answer is due, so --delay is kept to the
    // millisecond rather than to the next 10 ms look.
    timespec poll_wait() const
    {
        std::chrono::nanoseconds wait = PACE_WAIT_MAX;
        if (const client* c = paced_client()) {
            // due is when the last queued byte will have crossed. The wait is kept between 100 µs
            // and 10 ms, so a nearly finished line is not polled in a busy loop.
            const auto due = line_at_ + byte_time() * static_cast<int64_t>(c->tx.size());
            wait = std::clamp<std::chrono::nanoseconds>(due - std::chrono::steady_clock::now(),
                                                        std::chrono::nanoseconds(PACE_WAIT_MIN), PACE_WAIT_MAX);
        }
        const uint32_t now = tick_ms();
        for (const auto& [id, c] : clients_)
            if (!c.delayed.empty())
                wait = std::min<std::chrono::nanoseconds>(
                    wait, std::chrono::milliseconds(std::max<int32_t>(0, static_cast<int32_t>(c.delayed.front().due - now))));
        // Splits the wait into the seconds and nanoseconds that ppoll takes.
        return timespec{static_cast<time_t>(wait.count() / 1000000000),
                        static_cast<long>(wait.count() % 1000000000)};
    }

    void write_tx(int id, client& c)
    {
        size_t allowed = c.tx.size();
        if (paced(c)) {
            // Whole bytes that could have crossed since line_at_. For example, 1 ms at 115200 baud
            // gives 1000000 / 86806 = 11 bytes. A line_at_ still in the future makes the count
            // negative, which becomes 0, and nothing is written.
            const auto crossed = (std::chrono::steady_clock::now() - line_at_) / byte_time();
            allowed = std::min(allowed, static_cast<size_t>(std::max<int64_t>(crossed, 0)));
            if (allowed == 0)
                return;
        }
        const ssize_t w = c.kind == client_kind::tcp ? ::send(c.fd, c.tx.data(), allowed, MSG_NOSIGNAL)
                                                     : ::write(c.fd, c.tx.data(), allowed);
        if (w > 0) {
            // line_at_ advances only by the bytes the line took, so a partial write keeps the
            // clock in step.
            c.tx.erase(c.tx.begin(), c.tx.begin() + w);
            if (paced(c))
                line_at_ += byte_time() * static_cast<int64_t>(w);
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
            drop_client(id);
        }
    }

    // A surface asks for its heartbeat values every second: one that says
    // nothing for the timeout is gone (its host vanished, or it never was a
    // surface), and its place is free again. A UDP sender leaves no other
    // trace of going away.
    void expire_silent(uint32_t now)
    {
        // A timeout of 0 turns expiry off.
        if (opt_.client_timeout_ms == 0)
            return;
        std::vector<int> silent;
        for (const auto& [id, c] : clients_)
            if (c.kind != client_kind::serial && c.delayed.empty() &&
                now - c.last_seen > opt_.client_timeout_ms)
                silent.push_back(id);
        for (int id : silent) {
            log_line("client " + std::to_string(id) + " silent for " +
                         std::to_string(opt_.client_timeout_ms) + " ms; dropped");
            drop_client(id);
        }
    }

    void accept_ctl()
    {
        for (int k = 0; k < ACCEPT_PER_WAKE; ++k) {
            const int fd = ::accept4(ctl_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            if (ctl_.size() >= CTL_CONN_MAX) {
                ::close(fd);   // busy: the next try gets through once a command is done
                continue;
            }
            // The open time lets expire_ctl close a connection that never finishes.
            ctl_.push_back({fd, {}, {}, tick_ms()});
        }
    }

    void service_ctl(std::vector<ctl_conn>::iterator it, short revents)
    {
        // Input is read only until an answer exists; bytes arriving after that are not read.
        if (it->out.empty() && (revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[512];
            const ssize_t n = ::read(it->fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(it->fd);
                ctl_.erase(it);
                return;
            }
            it->in.append(buf, static_cast<size_t>(n));
            const size_t nl = it->in.find('\n');
            if (nl != std::string::npos || it->in.size() > CTL_LINE_MAX) {
                // Without a newline, nl is npos, so the command is the first 4096 bytes. Text
                // after the first newline is never run, so each connection runs one command.
                const std::string line = it->in.substr(0, std::min(nl, CTL_LINE_MAX));
                it->out = mixer_ctl_execute(peer_, line) + "\n";
            }
        }
        if (!it->out.empty()) {
            const ssize_t w = ::send(it->fd, it->out.data(), it->out.size(), MSG_NOSIGNAL);
            if (w > 0)
                it->out.erase(0, static_cast<size_t>(w));
            // The connection closes once the whole answer is sent, or when send takes nothing or
            // fails.
            if (w <= 0 || it->out.empty()) {
                ::close(it->fd);
                ctl_.erase(it);
            }
        }
    }

    void expire_ctl(uint32_t now)
    {
        for (auto it = ctl_.begin(); it != ctl_.end();) {
            // A control connection open for more than 5000 ms is closed, whether or not it is
            // waiting to read or to write.
            if (now - it->opened > 5000) {
                ::close(it->fd);
                it = ctl_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void maybe_save(uint32_t now, bool force)
    {
        // Nothing is written while state is clean. A failed save leaves dirty set, so it is
        // retried each interval, but only the first failure is logged. last_save_ moves on either
        // way.
        if (!peer_.dirty || (!force && now - last_save_ < SAVE_INTERVAL_MS))
            return;
        std::string err;
        if (mixer_state_save(opt_.state_file, state_, err)) {
            peer_.dirty = false;
        } else if (!save_failed_) {
            log_line("cannot save state to " + opt_.state_file + ": " + err);
            save_failed_ = true;
        }
        last_save_ = now;
    }

    const mixer_options& opt_;
    mixer_state& state_;
    mixer_peer peer_;
    mixer_media_io media_io_;
    std::mt19937 rng_;
    std::map<int, client> clients_;
    std::unordered_map<int, int> by_fd_;          // TCP and serial descriptor -> client id
    std::unordered_map<uint64_t, int> by_addr_;   // UDP sender -> client id
    uint64_t refused_ = 0;
    uint32_t last_refusal_log_ = 0;
    bool refused_logged_ = false;
    std::vector<ctl_conn> ctl_;
    int next_id_ = 1;
    int tcp_fd_ = -1, udp_fd_ = -1, bcast_fd_ = -1, ctl_fd_ = -1;
    serial_line serial_;
    int serial_id_ = -1;
    std::chrono::steady_clock::time_point line_at_{};       // the paced line's last written byte arrived
    std::chrono::steady_clock::time_point received_at_{};   // the last received byte would have arrived
    uint32_t last_save_ = 0;
    bool save_failed_ = false;
};

}  // namespace

int mixer_serve(const mixer_options& o, mixer_state& state, const std::atomic<bool>& stop)
{
    server s(o, state);
    std::string err;
    if (!s.open(err)) {
        std::fprintf(stderr, "kt40-mixer: %s\n", err.c_str());
        return 2;
    }
    s.run(stop);
    return 0;
}
