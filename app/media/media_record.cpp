/*
 * Builds, checks and decodes item records, and takes whole records out of the stream FIFO.
 * media_record_take skips to a start byte, checks the length and the 8-bit checksum, and copies
 * out one record. media_record_decode then reads its header and turns the name into UTF-8, through
 * media_utf16_to_utf8 when the UTF-16 flag is set. media_record_encode and media_name_to_wire
 * build the same layout from the mixer's side.
 */
#include "app/media/media_record.h"

#include <algorithm>
#include <cstring>

#include "app/media/media_wire.h"
#include "app/protocol/link_frame.h"
#include "app/util/text_util.h"
#include "app/util/ring_buf.h"

namespace {

bool is_high_surrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

uint8_t media_record_checksum(const uint8_t* data, size_t n)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);
    return sum;
}

size_t media_utf16_to_utf8(const uint8_t* le, size_t n_bytes, char* out, size_t cap)
{
    if (cap == 0)
        return 0;
    const size_t units = n_bytes / 2;
    size_t w = 0;
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = le16(le + 2 * i);
        if (u == 0)
            break;
        // A pair is combined only when the next unit exists and is a low surrogate. For example,
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (is_high_surrogate(u) && i + 1 < units && is_low_surrogate(le16(le + 2 * i + 2))) {
            u = 0x10000 + ((u - 0xD800) << 10) + (le16(le + 2 * i + 2) - 0xDC00);
            ++i;
        } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
            u = UTF8_REPLACEMENT;
        }
        const size_t len = utf8_length(u);
        // One byte is kept for the terminator, and a character that does not fit whole ends the
        // conversion instead of being cut.
        if (w + len > cap - 1)
            break;
        utf8_put(u, out + w);
        w += len;
    }
    out[w] = '\0';
    return w;
}

void media_record_decode(const uint8_t* rec, size_t len, media_item_record& out)
{
    out.kind = rec[3];
    out.index = be16(rec + 4);
    out.is_file = rec[6] & MEDIA_FLAG_FILE;
    out.is_last = rec[6] & MEDIA_FLAG_LAST;
    out.utf16 = rec[6] & MEDIA_FLAG_UTF16;
    out.id = be32(rec + 8);
    // The name spans from byte 12 up to the checksum. For a checked record (L ≥ 10, so len ≥ 13)
    // this is never negative.
    const size_t raw = len - 1 - MEDIA_RECORD_NAME_AT;
    const uint8_t* name = rec + MEDIA_RECORD_NAME_AT;
    if (out.utf16) {
        // 126 wire bytes are at most 63 units, and each takes at most three UTF-8 bytes (a pair
        // takes four for two units), so the output fits in the 190-byte name.
        out.name_len = media_utf16_to_utf8(name, std::min(raw, MEDIA_NAME_WIRE_MAX), out.name, sizeof out.name);
    } else {
        // An 8-bit name ends at its first zero byte, or at the checksum when it has none.
        const void* z = std::memchr(name, 0, raw);
        const size_t n = z ? static_cast<size_t>(static_cast<const uint8_t*>(z) - name) : raw;
        const std::string cut =
            utf8_cut(std::string_view(reinterpret_cast<const char*>(name), n), MEDIA_NAME_WIRE_MAX);
        std::memcpy(out.name, cut.data(), cut.size());
        out.name[cut.size()] = '\0';
        out.name_len = cut.size();
    }
}

std::vector<uint8_t> media_record_encode(uint8_t kind, uint16_t index, uint8_t flags, uint32_t id,
                                         const uint8_t* name, size_t name_len)
{
    // Limits the name to 243 bytes so that L + 3 stays within 256.
    name_len = std::min(name_len, MEDIA_RECORD_MAX - MEDIA_RECORD_NAME_AT - 1);
    // L counts from the kind byte through the name. A 5-byte name gives L = 15, an 18-byte record
    // and the checksum at index 17.
    const size_t L = MEDIA_RECORD_NAME_AT - 2 + name_len;
    std::vector<uint8_t> r(L + 3, 0);
    r[0] = MEDIA_RECORD_START;
    put_be16(&r[1], static_cast<uint16_t>(L));
    r[3] = kind;
    put_be16(&r[4], index);
    r[6] = flags;
    put_be32(&r[8], id);
    if (name_len)
        std::memcpy(&r[MEDIA_RECORD_NAME_AT], name, name_len);
    r[L + 2] = media_record_checksum(r.data(), L + 2);
    return r;
}

size_t media_record_take(ring_buf* stream, uint8_t* out)
{
    for (;;) {
        uint8_t b = 0;
        while (ring_buf_peek(stream, &b, 0) && b != MEDIA_RECORD_START)
            ring_buf_drop(stream, 1);
        const int32_t used = ring_buf_used(stream);
        // Waits until more than the three header bytes have arrived.
        if (used < 4)
            return 0;
        uint8_t head[3];
        ring_buf_copy(stream, head, 3, 0);
        const size_t L = be16(head + 1);
        // An impossible length is a false start: step past it rather than
        // wait for bytes that would only be thrown away.
        if (L < MEDIA_RECORD_L_MIN || L + 3 > MEDIA_RECORD_MAX) {
            // Only the start byte is dropped, so a real record that begins inside the false one
            // can still be found.
            ring_buf_drop(stream, 1);
            continue;
        }
        // The record is incomplete: nothing is consumed, and a later call tries again after more
        // chunks arrive.
        if (static_cast<size_t>(used) < L + 3)
            return 0;
        ring_buf_copy(stream, out, static_cast<int32_t>(L + 3), 0);
        if (media_record_checksum(out, L + 2) != out[L + 2]) {
            ring_buf_drop(stream, 1);
            continue;
        }
        ring_buf_drop(stream, static_cast<int32_t>(L + 3));
        return L + 3;
    }
}

std::vector<uint8_t> media_name_to_wire(std::string_view utf8, bool& utf16)
{
    // Any byte of 0x80 or above sends the whole name as UTF-16LE.
    utf16 = std::any_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    std::vector<uint8_t> out;
    if (!utf16) {
        const size_t n = std::min(utf8.size(), MEDIA_NAME_WIRE_MAX);
        out.assign(utf8.begin(), utf8.begin() + static_cast<long>(n));
        return out;
    }
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t cp = utf8_next(utf8, i);
        if (cp == 0)
            cp = UTF8_REPLACEMENT;   // a zero unit would end the name early
        const size_t units = cp >= 0x10000 ? 2 : 1;
        // Only whole characters are written. After 124 bytes, a character that needs a surrogate
        // pair (4 bytes) is dropped and the loop stops.
        if (out.size() + 2 * units > MEDIA_NAME_WIRE_MAX)
            break;
        auto put = [&](uint32_t u) {
            out.push_back(static_cast<uint8_t>(u & 0xFF));
            out.push_back(static_cast<uint8_t>(u >> 8));
        };
        if (units == 2) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}
