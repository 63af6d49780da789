#include "app/protocol/link_frame.h"

#include <cstring>
#include <string_view>

#include "app/protocol/crc16.h"
#include "app/util/ring_buf.h"

size_t link_encode(uint8_t cmd, const uint8_t* payload, size_t len, uint8_t* out)
{
    if (len > LINK_PAYLOAD_MAX)
        return 0;
    const size_t l = len + LINK_HEADER;
    out[0] = LINK_START;
    out[1] = static_cast<uint8_t>(l);
    out[2] = cmd;
    if (len)
        std::memcpy(out + LINK_HEADER, payload, len);
    put_be16(out + l, crc16_modbus(out, l));   // high byte first on the link
    return l + LINK_CRC;
}

static bool crc_ok(const uint8_t* f, size_t l)
{
    return be16(f + l) == crc16_modbus(f, l);
}

size_t link_frame_at(const uint8_t* data, size_t len)
{
    if (len < LINK_MIN_FRAME || data[0] != LINK_START || data[1] < LINK_HEADER)
        return 0;
    const size_t l = data[1];
    if (l + LINK_CRC > len || !crc_ok(data, l))
        return 0;
    return l + LINK_CRC;
}

size_t link_extract(ring_buf* q, uint8_t* frame, bool scan)
{
    int32_t i = 0;
    for (;;) {
        int32_t used = ring_buf_used(q);
        uint8_t b = 0;
        // 1. Find a start byte.
        if (scan) {
            while (i < used && ring_buf_peek(q, &b, i) && b != LINK_START)
                ++i;
        } else {
            while (ring_buf_peek(q, &b, 0) && b != LINK_START)
                ring_buf_drop(q, 1);
            used = ring_buf_used(q);
        }
        // 2.
        if (used < static_cast<int32_t>(LINK_MIN_FRAME) || i >= used)
            return 0;
        // 3. A length below 3 cannot start a frame.
        uint8_t l = 0;
        if (!ring_buf_peek(q, &l, i + 1))
            return 0;   // the start byte is the last byte queued
        if (l < LINK_HEADER) {
            if (scan)
                ++i;
            else
                ring_buf_drop(q, 1);
            continue;
        }
        const int32_t total = l + static_cast<int32_t>(LINK_CRC);
        if (used - i < total) {
            if (!scan)
                return 0;   // wait for the rest
            ++i;
            continue;
        }
        // 4. Longer than the frame buffer: skipped whole.
        if (total > static_cast<int32_t>(LINK_FRAME_MAX)) {
            ring_buf_drop(q, i + total);
            i = 0;
            continue;
        }
        // 5.
        ring_buf_copy(q, frame, total, i);
        if (crc_ok(frame, l)) {
            ring_buf_drop(q, i + total);
            return static_cast<size_t>(total);
        }
        if (scan)
            ++i;
        else
            ring_buf_drop(q, 1);
    }
}

// ---------------------------------------------------------------------------
// Dumps

bool link_key_is_secret(const char* key, size_t len)
{
    const std::string_view k(key, len);
    auto ends_with = [&](std::string_view s) {
        return k.size() >= s.size() && k.substr(k.size() - s.size()) == s;
    };
    return ends_with("PWD") || ends_with("KEY") || ends_with("PASSWORD") || ends_with("PASS");
}

static bool key_char(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Longest password value hidden after one "KEY=": longer values do not occur
// (the mixer's values stay below 64 bytes), and the bound keeps a lost line
// end from hiding the frames that follow.
constexpr uint8_t SECRET_BUDGET = 64;

void link_dump(FILE* out, const char* prefix, const uint8_t* data, size_t len, uint32_t tick,
               link_redactor* r)
{
    std::fputs(prefix, out);
    for (size_t i = 0; i < len; ++i) {
        const uint8_t c = data[i];
        bool hide = false;
        if (r && i < r->plain_from) {
            if (c == '\n' || c == '\r' || c == 0) {
                const size_t plain_from = r->plain_from;
                *r = {};
                r->plain_from = plain_from;
            } else if (r->in_value) {
                if (r->secret && r->budget > 0) {
                    hide = true;
                    --r->budget;
                }
            } else if (c == '=') {
                r->in_value = true;
                r->secret = link_key_is_secret(r->key, r->key_len);
                r->budget = SECRET_BUDGET;
            } else if (key_char(c)) {
                // Keep the tail of the key: a frame header in front of the
                // text may run into it, the suffix decides.
                if (r->key_len == sizeof r->key) {
                    std::memmove(r->key, r->key + 1, sizeof r->key - 1);
                    --r->key_len;
                }
                r->key[r->key_len++] = static_cast<char>(c);
            } else {
                r->key_len = 0;
            }
        }
        if (hide) {
            if (!r->marked)
                std::fputs("***", out);
            r->marked = true;
        } else
            std::fprintf(out, "%02X", c);
    }
    std::fprintf(out, " ts: %u\n", tick);
}
