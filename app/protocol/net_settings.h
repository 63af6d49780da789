// The mixer's network set-up as the network page edits it: the wired
// interface, and the wireless one working as an access point or as a station
// joined to a hotspot. The mixer's query replies update this record key by
// key; the page shows it and sends it back as key=value command texts, each
// checked before it is composed (a line break in a value would start a new
// key, and a wrong address can make the mixer unreachable).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The three queries sent when the page is shown, in this order (command 57).
constexpr const char* NET_QUERY_WIRED = "ETH_DHCP=\nETH_IP=\nETH_NETMASK=\nETH_GATEWAY=\nETH_DNS=\n";
constexpr const char* NET_QUERY_AP = "AP_SSID=\nAP_KEY=\nSTA_SSID=\nSTA_KEY=\nAPIP=\nDOMAIN=\n";
constexpr const char* NET_QUERY_WIFI =
    "WIFI_MODE=\nWIFI_DHCP=\nWIFI_IP=\nWIFI_NETMASK=\nWIFI_GATEWAY=\nWIFI_DNS=\nWIFI_STATE=\n";

// An access-point key needs at least this many characters.
constexpr size_t AP_KEY_MIN = 8;
// A value the mixer's reader keeps is below this many bytes.
constexpr size_t NET_VALUE_LIMIT = 64;
// Bytes of one hotspot name (an SSID) taken from a scan answer.
constexpr size_t HOTSPOT_NAME_MAX = 32;
// Hotspots one list holds: more than any access point's scan lists.
constexpr size_t HOTSPOT_LIST_MAX = 256;

enum net_addr : int { NET_IP, NET_NETMASK, NET_GATEWAY, NET_DNS, NET_ADDR_COUNT };

// One interface's addresses: the wired one, or the station side of the wireless one.
struct net_iface {
    bool dhcp = false;
    std::array<std::string, NET_ADDR_COUNT> addr{"0.0.0.0", "0.0.0.0", "0.0.0.0", "8.8.8.8"};
};

struct net_settings {
    net_iface eth;
    net_iface sta;
    bool station = false;      // WIFI_MODE: station ("sta") or access point
    std::string ap_ssid;
    std::string ap_key;        // shown masked only
    std::string sta_ssid;      // the joined hotspot
    bool wifi_up = false;      // WIFI_STATE
    std::string ap_ip;         // APIP
    std::string domain;        // DOMAIN
};

// Applies one key=value of a query reply. False for a key the page does not
// show (STA_KEY and keys of other pages).
bool net_reply(net_settings& s, const std::string& key, const std::string& value);

// The DHCP box of an interface: checking it resets the four addresses to "0.0.0.0".
void net_set_dhcp(net_iface& i, bool on);
// A typed address: taken only when it is exactly four decimal octets 0-255.
bool net_set_address(net_iface& i, int which, const std::string& text);

// "IP: <address>" and "URL: http://<domain>/" ("URL: " alone without a domain).
std::string net_ap_ip_text(const net_settings& s);
std::string net_url_text(const net_settings& s);

// Why a settings text was not composed.
enum class net_check {
    ok,
    short_key,        // access-point key under AP_KEY_MIN characters
    bad_address,      // an address is not four decimal octets 0-255
    bad_value,        // a line break or zero byte, or too long for the mixer
    no_hotspot,       // joining without a chosen hotspot
};

// The four command texts (command 58); `out` is empty unless the result is ok.
net_check net_wired_text(const net_settings& s, std::string& out);
net_check net_ap_text(const net_settings& s, std::string& out);
net_check net_station_text(const net_settings& s, std::string& out);
net_check net_join_text(const std::string& ssid, const std::string& key, std::string& out);

// A value that may go into a key=value text: no line break, no zero byte,
// shorter than NET_VALUE_LIMIT bytes.
bool net_value_ok(std::string_view v);

// The hotspot names of a command-56 answer (payload: count, then that many
// NUL-terminated names). Read only inside the payload whatever the count
// says; each name is cut to HOTSPOT_NAME_MAX bytes on a character boundary;
// empty names are left out.
std::vector<std::string> hotspot_names_parse(const uint8_t* payload, size_t len);

// The hotspots of one scan as the dialog lists them: each name once, in the
// order the answers brought them, at most HOTSPOT_LIST_MAX; `cut` is set
// once a further name had to be left out.
struct hotspot_list {
    std::vector<std::string> names;
    bool cut = false;
};

// Adds the names of one answer; returns how many were new (they are the
// last ones of `names`).
size_t hotspot_list_add(hotspot_list& list, const std::vector<std::string>& names);
