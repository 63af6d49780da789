// Command line of kt40-mixer.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct mixer_options {
    uint16_t tcp_port = 8087;
    uint16_t udp_port = 8086;
    uint16_t ctl_port = 8088;
    std::string bind = "127.0.0.1";   // loopback unless told otherwise
    std::string state_file;           // empty: the user's data folder
    bool reset = false;
    std::string name = "unnamed";
    bool name_given = false;          // --name overrides the stored name
    uint16_t product_id = 0xE002;
    uint8_t variant = 0x36;
    uint8_t revision = 0x01;
    std::string serial_device;        // serial mode when set
    int baud = 128000;
    bool pace = false;                // write the serial line no faster than the baud rate
    double drop = 0.0;                // fraction of frames dropped in each direction
    bool no_ack = false;              // store writes but never acknowledge them
    std::set<uint16_t> unanswered;    // ids neither reported nor acknowledged
    int delay_ms = 0;                 // answers leave this much later
    uint32_t seed = 0;                // 0: random
    bool quiet = false;               // no per-frame log
    std::string media_dir;            // the USB disk of the media player; empty: no disk
    // The hotspots the simulated wireless interface sees (--hotspots FILE,
    // one name per line; the control port can change them).
    std::vector<std::string> hotspots = {"Studio-5G", "FOH-Control", "Backstage"};
};

// Parses the server's options. Returns 0 to run, 1 when help was printed,
// -1 on error with a message in `error`.
int mixer_parse_args(int argc, char** argv, mixer_options& o, std::string& error);
std::string mixer_usage();
// A hotspot list file: one name per line (a final "\r" dropped, empty lines
// skipped), each at most 32 bytes. False with a message for a file that
// cannot be read or holds a longer name.
bool mixer_load_hotspots(const std::string& path, std::vector<std::string>& out, std::string& error);
// The state file in the user's data folder.
std::string mixer_default_state_file();
