/*
 * Opens a file for reading only when it is a regular file, without blocking on a FIFO that has no
 * writer. Also reads a bounded prefix of such a file and tells whether the file held more.
 */
#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_regular_file(const std::string& path, file_read& status, std::string* error)
{
    // Non-blocking: opening a FIFO without a writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file is reported as missing. Every other open error, permissions
        // included, is failed.
        status = errno == ENOENT ? file_read::missing : file_read::failed;
        if (error)
            *error = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // The type is checked on the opened descriptor, so it is the type of the file actually being
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        status = file_read::not_regular;
        if (error)
            *error = "not a regular file";
        ::close(fd);
        return -1;
    }
    status = file_read::ok;
    return fd;
}

file_read read_regular_file(const std::string& path, size_t max_bytes, std::string& out, bool* more,
                            std::string* error)
{
    out.clear();
    if (more)
        *more = false;
    file_read status = file_read::failed;
    const int fd = open_regular_file(path, status, error);
    if (fd < 0)
        return status;
    // One byte past the limit tells a file that is longer.
    out.resize(max_bytes + 1);
    size_t got = 0;
    // Loops because read may return fewer bytes than asked. It stops at end of file or once
    // max_bytes + 1 bytes are in.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = std::strerror(errno);
            ::close(fd);
            out.clear();
            return file_read::failed;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (more)
        *more = got > max_bytes;
    // With max_bytes 100 and a 150-byte file, 101 bytes are read, more becomes true and out keeps
    // 100.
    out.resize(got > max_bytes ? max_bytes : got);
    return file_read::ok;
}
