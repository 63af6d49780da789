/*
 * Wraps another transport and counts link traffic in both directions while counting is set. poll
 * forwards to the inner transport, copies the newly queued bytes into rx_ and decodes whole frames
 * from them, marking ids seen in reports and the first answer time of each channel name. send
 * forwards first, then reads the outgoing frame directly, counting requested ids and name requests
 * and whether they came after the matching answer.
 */
#include "tests/support/link_counter.h"

#include "app/core/app_core.h"
#include "app/protocol/link_frame.h"
#include "app/util/ring_buf.h"

bool tick_asks_for(uint16_t id)
{
    return id == ID_HEARTBEAT || (id >= ID_STATUS_FIRST && id <= ID_STATUS_LAST);
}

int link_counter::poll(ring_buf* queue)
{
    const int n = inner.poll(queue);
    if (n <= 0 || !counting)
        return n;
    received_bytes += static_cast<uint64_t>(n);
    // The moved bytes are the last ones in the queue.
    const size_t at = rx_.size();
    rx_.resize(at + static_cast<size_t>(n));
    ring_buf_copy(queue, rx_.data() + at, n, ring_buf_used(queue) - n);
    size_t i = 0;
    while (i < rx_.size()) {
        if (rx_[i] != 0x80) {
            ++i;
            continue;
        }
        // Byte i+1 holds the frame's remaining length, so a length of 10 needs 12 bytes buffered
        // before decoding is tried.
        if (rx_.size() - i < 2 || rx_.size() - i < static_cast<size_t>(rx_[i + 1]) + 2)
            break;   // the rest of this frame is still on its way
        const size_t len = link_frame_at(rx_.data() + i, rx_.size() - i);
        if (len == 0) {
            ++i;
            continue;
        }
        if (rx_[i + 2] == CMD_REPORT)
            for (size_t k = i + LINK_HEADER; k + 3 < i + len - LINK_CRC; k += 4)
                if (const uint16_t id = be16(&rx_[k]); param_valid(id))
                    reported[id] = true;
        if (rx_[i + 2] == CMD_CHAN_NAME && len > LINK_MIN_FRAME)
            name_first_answered.try_emplace(rx_[i + LINK_HEADER], std::chrono::steady_clock::now());
        i += len;
    }
    // Only the decoded prefix is dropped; a partial frame stays for the next poll.
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<long>(i));
    return n;
}

void link_counter::send(const uint8_t* d, size_t n)
{
    inner.send(d, n);
    if (!counting)
        return;
    sent_bytes += n;
    if (n < LINK_MIN_FRAME)
        return;
    if (d[2] == CMD_REPORT) {
        ++request_frames;
        for (size_t i = LINK_HEADER; i + 1 < n - LINK_CRC; i += 2) {
            const uint16_t id = be16(d + i);
            ++asked[id];
            if (param_valid(id) && reported[id])
                ++asked_after_report[id];
        }
    } else if (d[2] == CMD_CHAN_NAME && n > LINK_MIN_FRAME) {
        const int m = d[LINK_HEADER];
        ++names_asked[m];
        name_first_asked.try_emplace(m, std::chrono::steady_clock::now());
        if (name_first_answered.count(m))
            ++names_asked_after_answer[m];
    }
}
