// The simulator's sockets: the relay's TCP server (several surfaces at once),
// the mixer's UDP port (answers go to each datagram's sender), a serial line,
// and the control port. One thread, one poll loop.
#pragma once
#include <atomic>
#include <string>

#include "peer/mixer_options.h"
#include "peer/mixer_state.h"

// Runs until `stop` becomes true. Returns the process exit code.
int mixer_serve(const mixer_options& o, mixer_state& state, const std::atomic<bool>& stop);
