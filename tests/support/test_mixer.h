// A small stand-in for the mixer, for integration tests of the link: answers
// value requests and writes, the identity query, channel names and scene
// transfers from its own table, over TCP (as the relay) or UDP (as a mixer).
// It runs on its own thread; state is read and changed under its lock.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/protocol/param_store.h"
#include "tests/support/link_peer.h"

struct test_mixer_state {
    uint16_t values[PARAM_COUNT] = {};
    std::string chan_names[64];
    uint16_t product = 0xE002;
    uint8_t variant = 0x36;
    int requests = 0;   // command 6 frames seen
    int writes = 0;     // command 3 frames seen
    std::vector<decoded_frame> received;
};

// The answer to one frame from the surface (empty: no answer).
bytes test_mixer_answer(test_mixer_state& s, const decoded_frame& f);

class test_mixer {
public:
    enum class mode { tcp, udp };
    // Listens on 127.0.0.1:port (TCP) or binds it (UDP).
    test_mixer(mode m, uint16_t port);
    ~test_mixer();
    bool ok() const { return fd_ >= 0; }

    // Sends bytes on the mixer's own initiative (to the last client).
    void push(const bytes& b);
    // Runs f on the state under the lock.
    void with_state(const std::function<void(test_mixer_state&)>& f);

private:
    void serve();
    void reply(const bytes& b);

    mode mode_;
    int fd_ = -1;
    int client_ = -1;
    uint32_t peer_addr_ = 0;   // UDP: where the surface spoke from (network order)
    uint16_t peer_port_ = 0;
    std::mutex lock_;
    test_mixer_state state_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};
