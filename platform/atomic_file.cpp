#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

bool atomic_write_file(const std::string& path, const void* data, size_t len, std::string* error)
{
    std::string tmpl = path + ".XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    const auto* p = static_cast<const unsigned char*>(data);
    size_t left = len;
    bool ok = true;
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    if (ok && ::fsync(fd) != 0)
        ok = false;
    const int saved = errno;
    if (::close(fd) != 0)
        ok = false;
    // mkstemp creates 0600; give the file the usual permissions of a document.
    if (ok)
        ::chmod(tmpl.c_str(), 0644);
    if (ok && std::rename(tmpl.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        if (error)
            *error = std::strerror(errno ? errno : saved);
        ::unlink(tmpl.c_str());
    }
    return ok;
}
