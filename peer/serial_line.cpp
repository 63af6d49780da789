/*
 * Opens the simulator's end of a serial line without blocking and sets it to the given baud at
 * 8N1; any failure fills err, leaves fd() at -1 and returns false.
 */
#include "peer/serial_line.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/serial_transport.h"

bool serial_line::open(const std::string& device, int baud, std::string& err)
{
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        err = device + ": " + std::strerror(errno);
        return false;
    }
    if (!serial_configure(fd_, baud)) {
        err = device + ": cannot set " + std::to_string(baud) + " baud 8N1";
        close();
        return false;
    }
    return true;
}

void serial_line::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting to -1 lets close() run twice, and lets open() after a failure start afresh.
    fd_ = -1;
}
