/*
 * Saves and loads the play list cache, reporting each step as a console line. Saving prints the
 * list to text and writes it atomically. Loading opens the path only when it is a regular file,
 * checks its size, reads it whole and parses it with playlist_parse. Any failure leaves the list
 * empty and returns 0.
 */
#include "platform/playlist_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace {

void say(const playlist_console& console, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void say(const playlist_console& console, const char* fmt, ...)
{
    // vsnprintf cuts longer lines to 511 characters and always terminates the buffer.
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (console)
        console(line);
    else
        std::fputs(line, stdout);
}

struct file_closer {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool playlist_save(const std::string& path, const playlist& list, const playlist_console& console)
{
    say(console, "saving play list...\n");
    const std::string text = playlist_print(list);
    std::string error;
    // An empty printed text also counts as a failure. When no error text was set, the message
    // falls back to "out of memory".
    if (text.empty() || !atomic_write_file(path, text.data(), text.size(), &error)) {
        say(console, "cannot save the play list to %s: %s\n", path.c_str(),
            error.empty() ? "out of memory" : error.c_str());
        return false;
    }
    say(console, "save play list finish!\n");
    return true;
}

size_t playlist_load(const std::string& path, const tick_clock& clock, playlist& list,
                     const playlist_console& console)
{
    // Cleared first, so every early return below leaves the list empty.
    list.folders.clear();
    const uint32_t started = clock.now_ms();
    file_read status = file_read::failed;
    const int fd = open_regular_file(path, status);
    // A FIFO or device at the path is reported but, like a missing file, just yields zero files.
    if (status == file_read::not_regular)
        say(console, "play list file is not a regular file: ignored\n");
    if (fd < 0)
        return 0;   // no cache yet
    // From here on the FILE owns the descriptor and closes it. Only when fdopen fails is fd closed
    // by hand.
    std::unique_ptr<FILE, file_closer> f(::fdopen(fd, "rb"));
    if (!f) {
        ::close(fd);
        return 0;
    }
    long size = -1;
    if (std::fseek(f.get(), 0, SEEK_END) == 0)
        size = std::ftell(f.get());
    say(console, "play list file size: %ld\n", size);
    // A failed seek or ftell leaves size at -1, so an unseekable file returns 0, the same as an
    // empty one.
    if (size < 1)
        return 0;
    if (size > PLAYLIST_FILE_MAX) {
        say(console, "play list file is larger than %ld bytes: ignored\n", PLAYLIST_FILE_MAX);
        return 0;
    }
    std::string text(static_cast<size_t>(size), '\0');
    std::rewind(f.get());
    if (std::fread(text.data(), 1, text.size(), f.get()) != text.size()) {
        say(console, "cannot read the play list file: %s\n", std::strerror(errno));
        return 0;
    }
    f.reset();
    say(console, "parsing play list file...\n");
    const playlist_read r = playlist_parse(text, list);
    if (!r.ok) {
        say(console, "play list file ignored: %s\n", r.problem.c_str());
        return 0;
    }
    if (r.skipped)
        say(console, "play list file: %d entries of the wrong shape skipped\n", r.skipped);
    say(console, "parse play list file finished!  elapsed time: %ums\n", ms_since(clock.now_ms(), started));
    return list.file_count();
}
