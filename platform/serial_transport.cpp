/*
 * Drives a serial port. It maps a port name to a device path and sets the line raw at any baud
 * rate through termios2. A reader thread polls the descriptor, pushes arriving bytes into a
 * staging ring and calls the wake callback. The main thread's poll moves staged bytes into the
 * receive queue in bounded chunks, and send writes frames. When the reader sees the device vanish
 * it sets gone_ and stops; poll closes the port once the staged bytes are drained. open always
 * closes any earlier port first.
 */
#include "platform/serial_transport.h"

// termios2 and BOTHER come from the kernel headers, which clash with glibc's
// <termios.h>: this file uses the ioctl interface only.
#include <asm/termbits.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "app/util/ring_buf.h"

std::string serial_device_path(const std::string& name)
{
    // A path beginning with /dev/ is used as given, but "/dev/" alone is refused.
    if (name.rfind("/dev/", 0) == 0)
        return name.size() > 5 ? name : "";
    // "COM" must be followed by one to three digits. "COM8" gives n 8 and /dev/ttyS7, while "COM0"
    // and "COM257" are refused below.
    if (name.rfind("COM", 0) != 0 || name.size() < 4 || name.size() > 6)
        return "";
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return "";
        n = n * 10 + (name[i] - '0');
    }
    if (n < 1 || n > 256)
        return "";
    return "/dev/ttyS" + std::to_string(n - 1);
}

int serial_line_speed(int fd)
{
    termios2 t{};
    return ::ioctl(fd, TCGETS2, &t) == 0 ? static_cast<int>(t.c_ospeed) : -1;
}

int staging_to_queue(staging_ring<STAGING_CELLS>& ring, ring_buf* queue)
{
    // Free space is measured first, so no more is popped than the queue can take. With 500 bytes
    // staged and 100 free, 100 move and 400 wait.
    const int32_t free_bytes = queue->capacity - ring_buf_used(queue);
    const size_t want = std::min({ring.size(), POLL_CHUNK, static_cast<size_t>(free_bytes)});
    if (want == 0)
        return 0;
    uint8_t chunk[POLL_CHUNK];
    const size_t k = ring.pop(chunk, want);
    ring_buf_write(queue, chunk, static_cast<int32_t>(k));
    return static_cast<int>(k);
}

bool serial_configure(int fd, int baud)
{
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF | IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CBAUD is cleared in both the output field and the shifted input field before BOTHER is set.
    // The rates in c_ispeed and c_ospeed are then the ones taken.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    // VMIN and VTIME of zero make read return at once with whatever is there. The reader's drain
    // loop relies on this to end.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

bool serial_transport::open(const std::string& name, int baud)
{
    close();
    const std::string path = serial_device_path(name);
    int fd = -1;
    // A refused name or a non-positive rate skips the open and goes straight to the fail message.
    bool ok = !path.empty() && baud > 0;
    if (ok) {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // Exclusive: no second open of the tty, and no second cooperating program.
        ok = fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
             serial_configure(fd, baud) && ::ioctl(fd, TCFLSH, TCIOFLUSH) == 0;
    }
    if (!ok) {
        if (fd >= 0)
            ::close(fd);
        std::printf("open serial port '%s' fail\r\n", name.c_str());
        return false;
    }
    // The reader thread starts only after fd_ and both flags are set, since it uses them from its
    // first pass.
    fd_ = fd;
    gone_ = false;
    running_ = true;
    thread_ = std::thread([this] { reader(); });
    std::printf("open serial port '%s' success!\r\n", name.c_str());
    return true;
}

void serial_transport::reader()
{
    uint8_t buf[SERIAL_READ_CHUNK];
    while (running_.load()) {
        pollfd p{fd_, POLLIN, 0};
        // The 100 ms poll timeout bounds how long stop_receiver's join waits for the thread to see
        // running_ cleared.
        const int r = ::poll(&p, 1, 100);
        if (r < 0 && errno != EINTR)
            break;
        if (r <= 0)
            continue;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            gone_ = true;   // unplugged: the main thread closes the port
            break;
        }
        bool any = false;
        // Drains everything readable before waking the main thread, so one wake covers a burst of
        // reads.
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                ring_.push(buf, static_cast<size_t>(n));
                any = true;
                continue;
            }
            // With VMIN = 0 a tty answers "nothing waiting" with 0, not EOF;
            // a vanished device shows as POLLHUP/POLLERR or an error here.
            if (n == 0 || (n < 0 && (errno == EAGAIN || errno == EINTR)))
                break;
            // Any other read error is taken as the device being gone.
            gone_ = true;
            break;
        }
        if (any && wake_)
            wake_();
        if (gone_)
            break;
    }
}

void stop_receiver(std::atomic<bool>& running, std::thread& thread, int& fd)
{
    running = false;
    if (thread.joinable())
        thread.join();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void serial_transport::release()
{
    stop_receiver(running_, thread_, fd_);
}

void serial_transport::close()
{
    // The release that poll uses leaves gone_ set; close clears it as well.
    release();
    gone_ = false;
}

int serial_transport::poll(ring_buf* queue)
{
    const int n = staging_to_queue(ring_, queue);
    // A port whose device disappeared is closed here, once, after the last
    // bytes it delivered were taken.
    if (gone_ && fd_ >= 0 && ring_.size() == 0)
        release();
    return n;
}

size_t serial_transport::queued_bytes() const
{
    int n = 0;
    // A closed port, a failed ioctl or a negative count all report zero bytes queued.
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &n) != 0 || n < 0)
        return 0;
    return static_cast<size_t>(n);
}

void serial_transport::send(const uint8_t* data, size_t len)
{
    if (fd_ < 0 || gone_)
        return;
    size_t done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd_, data + done, len - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full output buffer waits up to 100 ms for room, each time it fills. A timeout, hang-up
        // or error ends the send, and the rest of the frame is not written.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 100) > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL)))
                continue;
        }
        return;   // the frame is dropped, like any send on a failing line
    }
}
