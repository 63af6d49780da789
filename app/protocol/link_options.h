// What the device link reads of the start-up options: the transport and its
// peer, the heartbeat and reconnect switches (a foreign mixer turns them
// off), the diagnostic prints, the panel take-over (and whether the surface
// runs on the mixer itself) and the identity the
// mixer must report. The shell's app_options extends it, so there is one record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum transport_kind : int {
    TRANSPORT_SERIAL = 1,
    TRANSPORT_UDP = 2,
    TRANSPORT_TCP = 3,     // TCP to the local relay (data center)
    TRANSPORT_NONE = 4,
    TRANSPORT_BLOCKED = 5, // set by the identity check; every transport operation does nothing
};

enum lock_mode_t : int { LOCK_FREE = 0, LOCK_MEDIA_ONLY = 1, LOCK_LOCKED = 2 };

struct device_identity {
    uint16_t product_id = 0xE002;
    uint8_t variant = 0x36;
    uint8_t revision = 0x01;
};

constexpr size_t SERIAL_PORT_NAME_MAX = 11;

struct link_options {
    int transport = TRANSPORT_UDP;
    std::string serial_port = "COM8";   // at most 11 characters
    int serial_baud = 128000;
    uint32_t udp_peer = 0;              // IPv4 in host order; 0 = none, UDP sends nothing
    bool heartbeat_enabled = true;
    bool reconnect_disabled = false;
    bool online_lock_disabled = false;
    bool print_sent = false;
    bool print_received = false;
    bool take_over_panel = false;
    bool local_device = false;          // the relay on this computer answered the start-up probe
    bool print_friendly_writes = false;
    device_identity identity;
};
