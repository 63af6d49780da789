// The control port: one command line in, one answer line out.
//   get ID            raw value, decimal
//   set ID VALUE      stores the value and reports it to every client (command 37)
//   values            all 2834 values, a JSON array
//   scenes            the sixteen scene names, a JSON array
//   scene N           stored scene N: its title, 64 channel names and the
//                     digest of its values, a JSON object
//   scene N values    its 2834 values, a JSON array
//   scene N save      stores the current values and channel names into it,
//                     as the mixer's own panel would; answers the digest
//   scene N title [TEXT]  sets its title
//   names             the 64 channel names, a JSON array
//   stats             frame counters, a JSON object; "repeats" counts per
//                     command the items that arrived again
//   repeats CMD       the items of command CMD that arrived more than once
//                     and how often, a JSON object
//   describe ID       the id and its current value in words
//   parse ID TEXT     the raw value that typed TEXT would set, or a refusal
//   devname [NAME]    the device name; with NAME, renames the mixer and tells
//                     every client (command 57)
//   media             the media player's state, a JSON object
//   media plug|pull   attaches (reading the folder again) or detaches the USB disk
//   text KEY [VALUE]  a device text (ETH_IP, WIFI_STATE, ...); with VALUE, sets it
//   hotspots [JSON]   the names the hotspot scan finds; with a JSON array of
//                     names, replaces them
// Answers begin with "ok " or "error: ".
#pragma once
#include <cstdint>
#include <string>

struct mixer_peer;

std::string mixer_ctl_execute(mixer_peer& p, const std::string& line);

// Sends one command line to the control port on 127.0.0.1 and returns the
// answer line ("ok ..." or "error: ..."). False when nothing listens there
// (answer then says why).
bool mixer_ctl_request(uint16_t port, const std::string& line, std::string& answer);

// The client side: sends one command to a running simulator and prints the
// answer on one line. Returns the exit code (0 on success).
int mixer_ctl_main(int argc, char** argv);
