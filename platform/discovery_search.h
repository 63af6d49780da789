// One search for mixers: the request goes from one UDP socket to port 8086
// of each broadcast address, and the answers are read until the search's
// timing says it has ended (at most about a second). Blocking: the device
// list runs it on a worker thread.
#pragma once
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "app/util/clock.h"
#include "app/protocol/discovery.h"

// Where a search sends its request. A DISCOVER setting that is present lists
// the addresses itself (an invalid one is reported on the log and skipped;
// nothing valid means nothing is sent, never a fallback to the adapters);
// without it, the broadcast addresses of the usable adapters.
std::vector<uint32_t> discovery_targets(const std::string* discover_setting, FILE* log);

// Sends the request to every target, logging "discover %s\n", and collects
// the answers. Returns the mixers found, in the order found. `cancel` ends
// the search within one slice of DISCOVERY_SLICE_MS.
constexpr int DISCOVERY_SLICE_MS = 20;
std::vector<discovery_entry> discovery_run(const std::vector<uint32_t>& targets,
                                           const discovery_match& match, const tick_clock& clock,
                                           const std::atomic<bool>& cancel, FILE* log,
                                           uint16_t port = DISCOVERY_PORT);
