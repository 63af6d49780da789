// A transport wrapper that watches a full read from the surface's side: the
// frames sent (each send is one whole frame), the frames received (decoded
// from the stream as it arrives) and, per id, how often it was asked and
// whether it was asked again after its report had come. It counts only while
// `counting` is set.
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "app/protocol/link_transport.h"
#include "app/protocol/param_store.h"

struct link_counter final : link_transport {
    explicit link_counter(link_transport& t) : inner(t) {}

    link_transport& inner;
    bool counting = false;
    uint64_t sent_bytes = 0, received_bytes = 0;
    int request_frames = 0;                // command 6 frames sent
    std::map<uint16_t, int> asked;         // command 6: id -> times asked
    std::map<int, int> names_asked;        // command 46: channel name -> times asked
    // When each channel name was first asked for and first answered, and how
    // often it was asked again after its answer had come.
    std::map<int, std::chrono::steady_clock::time_point> name_first_asked, name_first_answered;
    std::map<int, int> names_asked_after_answer;
    std::vector<bool> reported = std::vector<bool>(PARAM_COUNT, false);   // a report carried the id
    std::map<uint16_t, int> asked_after_report;   // id -> requests after its report arrived

    void open() override { inner.open(); }
    void close() override { inner.close(); }
    size_t queued_bytes() const override { return inner.queued_bytes(); }
    int poll(ring_buf* queue) override;
    void send(const uint8_t* data, size_t len) override;

private:
    std::vector<uint8_t> rx_;   // received bytes not yet decoded
};

// The ids the 1 s supervision tick asks for again and again (the heartbeat
// and the status block): asked more than once by design.
bool tick_asks_for(uint16_t id);
