// The process-wide start-up options, filled during start-up and read everywhere.
#pragma once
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

constexpr const char* MODEL_TEXT = "KT40";
constexpr const char* IDENTITY_PRODUCT_TEXT = "0xE002";
constexpr const char* IDENTITY_VARIANT_TEXT = "0x36";
constexpr const char* IDENTITY_REVISION_TEXT = "0x01";
constexpr const char* SPLASH_SWITCH_TEXT = "0";
constexpr size_t SERIAL_PORT_NAME_MAX = 11;

struct app_options {
    int transport = TRANSPORT_UDP;
    std::string serial_port = "COM8";   // at most 11 characters
    int serial_baud = 128000;
    uint32_t udp_peer = 0;              // IPv4 in host order; 0 = none, UDP sends nothing
    bool heartbeat_enabled = true;
    bool reconnect_disabled = false;
    bool online_lock_disabled = false;
    bool spectrum_disabled = false;
    bool print_sent = false;
    bool print_received = false;
    bool take_over_panel = false;
    bool print_friendly_writes = false;
    bool local_device = false;
    bool english_ui = false;
    device_identity identity;
    int media_log_level = -1;           // -1: the media client's own default
};

// Skip leading white space; all decimal digits → base 10, otherwise base 16
// ("0x" accepted). Empty text, trailing garbage or out of range → 0.
uint32_t number_rule(const char* text);

// Converts the three identity texts into `device_identity`.
device_identity identity_from_texts(const char* product, const char* variant, const char* revision);
