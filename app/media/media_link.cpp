/*
 * Turns media payloads into command-114 frames for the link's send hook, and prints the log lines
 * the context's level allows to its console hook or to standard output.
 */
#include "app/media/media_link.h"

#include <cstdarg>
#include <cstdio>

#include "app/protocol/link_frame.h"

int media_send(media_ctx& m, const uint8_t* payload, size_t n)
{
    uint8_t frame[LINK_FRAME_MAX];
    const size_t total = link_encode(CMD_MEDIA, payload, n, frame);
    if (total == 0 || !m.link_send)
        return -1;
    return m.link_send(frame, total);
}

void media_log(const media_ctx& m, int level, const char* fmt, ...)
{
    if (m.log_level < level)
        return;
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    // A longer line is cut to 511 bytes plus the terminator.
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (m.console)
        m.console(line);
    else
        std::fputs(line, stdout);
}
