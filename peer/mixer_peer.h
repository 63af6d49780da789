// The simulated mixer's answers: one handler per command, independent of
// sockets so that tests can drive it frame by frame. Clients are numbered by
// the server; answers go to the asking client, change reports (command 37)
// to every other client.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "peer/mixer_media.h"
#include "peer/mixer_options.h"
#include "peer/mixer_panel.h"
#include "peer/mixer_state.h"

constexpr int ALL_CLIENTS = -1;

// How often each item of one command arrived: every id of a request (6),
// every (id, value) pair of a write (3), the whole payload of anything else
// (a name request, a text). A repeat is an arrival of an item that had
// arrived before: a surface that asks twice shows here.
struct mixer_arrivals {
    std::map<std::string, uint32_t> count;   // item -> arrivals
    uint64_t repeats = 0;
};
// Items remembered per command; later new items are counted as first arrivals.
constexpr size_t MIXER_ARRIVAL_ITEMS_MAX = 1 << 16;

struct mixer_counters {
    std::array<uint64_t, 256> frames_in{};   // by command
    std::map<uint8_t, mixer_arrivals> arrivals;   // by command
    uint64_t frames_out = 0;
    uint64_t unhandled = 0;
    uint64_t writes = 0;           // pairs written by clients
    uint64_t reports_sent = 0;     // command 37 frames sent
    uint64_t reports_resent = 0;   // command 37 frames sent again for want of an echo
    uint64_t echoes_in = 0;        // command 37 frames sent back by surfaces
};

// A change report (command 37) sent to one client and not yet sent back by
// it: sent again, with the value held then, until the echo carries that value.
struct mixer_unechoed {
    uint16_t value = 0;
    int tries_left = 0;   // transmissions still allowed
    uint32_t due = 0;     // tick of the next transmission
};
// Four transmissions in all, as the surface does for its own writes.
constexpr int MIXER_REPORT_TRIES = 4;
constexpr uint32_t MIXER_REPORT_RETRY_MS = 150;

// A scene transfer being written (commands 91, 94, 107) until its commit (92).
struct mixer_upload {
    int tag = 0;
    mixer_scene scene;
};

struct mixer_peer {
    mixer_state& state;
    const mixer_options& options;
    // Sends one frame to one client.
    std::function<void(int client, const std::vector<uint8_t>& frame)> send;
    // Sends one frame to every client except `except` (ALL_CLIENTS: to all).
    std::function<void(int except, const std::vector<uint8_t>& frame)> send_others;
    // Console log, one line without the newline.
    std::function<void(const std::string&)> log;
    // Millisecond tick, for the meters and the report retries.
    std::function<uint32_t()> now;
    // The clients connected now. When set, change reports go to each client
    // by itself and are sent again until echoed; without it they go out once
    // through send_others.
    std::function<std::vector<int>()> clients;

    // Log every written or reported value in words (id, channel, value text).
    bool verbose = false;

    mixer_counters counters;
    std::optional<mixer_upload> upload;
    bool dirty = false;   // state changed since the last save
    mixer_media media;    // the media player and its USB disk
    mixer_panel panel;    // the virtual hardware panel; not part of the state
    // What the hotspot scan (command 56) finds; not part of the state.
    std::vector<std::string> hotspots;
    // Change reports waiting for their echo, by client and id.
    std::map<int, std::map<param_id, mixer_unechoed>> unechoed;

    mixer_peer(mixer_state& s, const mixer_options& o) : state(s), options(o), hotspots(o.hotspots) {}
};

// Handles one whole, CRC-checked frame from a client.
void mixer_handle_frame(mixer_peer& p, int client, const uint8_t* frame, size_t len);

// A client disconnected: its claim on the media player ends.
void mixer_client_gone(mixer_peer& p, int client);
// Called by the server's loop: ends a media player claim that is not renewed
// and sends again the change reports whose echo is overdue.
void mixer_peer_tick(mixer_peer& p, uint32_t now);

// Sets a value as the mixer itself would (the control port): stores it and
// reports it to every client with command 37.
void mixer_set_value(mixer_peer& p, param_id id, uint16_t value);

// Renames the mixer as its own front panel would and tells every client
// (command 57). False for a name the surface could not have sent: longer
// than 32 bytes or holding a line break or a zero byte.
bool mixer_set_device_name(mixer_peer& p, const std::string& name);
const std::string& mixer_device_name(mixer_peer& p);

// Stores the current values and channel names into scene n (1-16).
void mixer_scene_store(mixer_peer& p, int n);

// Back to the factory state (values, scenes, names, network settings, an
// empty password, unlocked), named "unnamed"; every client is told to read
// everything again. The asking client (or none) gets the result text.
void mixer_factory_reset(mixer_peer& p, int client);

// Sets or shows a device text as the mixer's own set-up would. False for a
// key the mixer does not keep or a value a key=value text cannot carry.
bool mixer_set_text(mixer_peer& p, const std::string& key, const std::string& value);

// The value the mixer reports for an id now (meters move while read).
uint16_t mixer_value_now(const mixer_peer& p, param_id id);

// An event of the virtual panel (a command 96 payload) to every client.
void mixer_panel_send(mixer_peer& p, const std::vector<uint8_t>& payload);

// The media player's frames go to the peer's clients, its lines to its log.
mixer_media_io mixer_media_io_of(mixer_peer& p);

// The identity answer (also the discovery answer): product id, variant, name.
std::vector<uint8_t> mixer_identity_frame(const mixer_peer& p);
