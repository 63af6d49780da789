// The IPv4 addresses of this machine's network adapters, as the operating
// system lists them (getifaddrs).
#pragma once
#include <cstdint>
#include <vector>

#include "app/protocol/discovery.h"

// Every IPv4 address of every adapter, with its netmask and flags; empty when
// the list cannot be read.
std::vector<discovery_adapter> net_adapters();

// The broadcast address (address OR NOT mask) of the broadcast-capable,
// non-loopback adapter that holds `address`; false when none does.
bool net_broadcast_of(uint32_t address, uint32_t& broadcast);
