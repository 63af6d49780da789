// Chooses the device link from nativecfg.ini, section "app":
//   LINK    "serial", "udp", "tcp" or "none"   (default "udp")
//   COMPORT "COMn" or a /dev/… path           (default "COM8")
//   BAUD    decimal baud rate                  (default 128000)
//   MIXER   the UDP peer, dotted IPv4          (default none)
//   PANEL   "yes" or "no": take the hardware panel over (default "no")
// A value that does not parse is reported on the console and the default kept.
#pragma once
#include <cstdio>
#include <string>

#include "app/protocol/link_options.h"

struct link_settings_text {
    std::string link, comport, baud, mixer, panel;   // empty: key missing
};

// Applies the texts to the options; returns the number of values refused.
int link_settings_apply(link_options& o, const link_settings_text& t, FILE* console);

// Reads the five keys from the settings file and applies them.
void link_settings_load(link_options& o, const std::string& path, FILE* console = stdout);

// Exactly four decimal octets 0-255 → IPv4 in host order.
bool parse_ipv4(const std::string& text, uint32_t& out);
