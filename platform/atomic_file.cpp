#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* TEMP_MARK = ".kt40tmp-";
constexpr size_t TEMP_RANDOM = 6;        // mkstemp's XXXXXX
constexpr size_t TEMP_NAME_PART = 200;   // keeps the temporary's name within NAME_MAX

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temp_prefix(const std::string& target_name)
{
    return "." + target_name.substr(0, TEMP_NAME_PART) + TEMP_MARK;
}

bool alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A rename is only durable once the folder that holds the name is synced.
// Some file systems cannot sync a folder; the file itself is synced already.
void sync_folder(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool write_all(int fd, const void* data, size_t len)
{
    const auto* p = static_cast<const unsigned char*>(data);
    while (len > 0) {
        const ssize_t w = ::write(fd, p, len);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        len -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

bool atomic_temp_of(const std::string& target_name, const std::string& name)
{
    const std::string prefix = temp_prefix(target_name);
    if (name.size() != prefix.size() + TEMP_RANDOM || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!alnum(name[i]))
            return false;
    return true;
}

int atomic_remove_stale(const std::string& path)
{
    const std::string dir = folder_of(path), target = name_of(path);
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        if (!atomic_temp_of(target, e->d_name))
            continue;
        // Only a regular file whose lock nobody holds: a live writer keeps
        // its temporary locked until the rename.
        const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(::dirfd(d), e->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

bool atomic_write_file(const std::string& path, const void* data, size_t len, std::string* error)
{
    const std::string dir = folder_of(path);
    atomic_remove_stale(path);
    std::string tmp = dir + "/" + temp_prefix(name_of(path)) + "XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    // Held until the rename, so that no other writer takes it for stale.
    bool ok = ::flock(fd, LOCK_EX) == 0 && write_all(fd, data, len) && ::fsync(fd) == 0;
    // mkstemp creates 0600; give the file the usual permissions of a document.
    if (ok)
        ::fchmod(fd, 0644);
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0)
        ok = false;
    const int saved = errno;
    if (!ok)
        ::unlink(tmp.c_str());
    // The data was synced before the rename: closing cannot lose it.
    ::close(fd);
    if (!ok) {
        if (error)
            *error = std::strerror(saved);
        return false;
    }
    sync_folder(dir);
    return true;
}
