#include "app/protocol/net_settings.h"

#include <algorithm>
#include <cstring>

#include "app/util/text_util.h"
#include "app/util/value_parse.h"

namespace {

constexpr const char* ADDR_KEYS_ETH[NET_ADDR_COUNT] = {"ETH_IP", "ETH_NETMASK", "ETH_GATEWAY", "ETH_DNS"};
constexpr const char* ADDR_KEYS_WIFI[NET_ADDR_COUNT] = {"WIFI_IP", "WIFI_NETMASK", "WIFI_GATEWAY", "WIFI_DNS"};

int addr_index(const char* const keys[NET_ADDR_COUNT], const std::string& key)
{
    for (int i = 0; i < NET_ADDR_COUNT; ++i)
        if (key == keys[i])
            return i;
    return -1;
}

// Characters, not bytes: a key of four Chinese characters is four characters.
size_t utf8_chars(std::string_view s)
{
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

const char* on_off(bool on) { return on ? "on" : "off"; }

// The DHCP switch and four addresses of an interface, each address checked.
// With DHCP on the addresses are not used and their fields cannot be edited:
// one the mixer reported in another form goes as "0.0.0.0", what checking
// the box would have set, instead of blocking the save.
net_check iface_lines(const net_iface& i, const char* dhcp_key, const char* const keys[NET_ADDR_COUNT],
                      std::string& out)
{
    out += std::string(dhcp_key) + "=" + on_off(i.dhcp) + "\n";
    for (int k = 0; k < NET_ADDR_COUNT; ++k) {
        std::string a = i.addr[static_cast<size_t>(k)];
        if (!text_is_ipv4(a.c_str())) {
            if (!i.dhcp)
                return net_check::bad_address;
            a = "0.0.0.0";
        }
        out += std::string(keys[k]) + "=" + a + "\n";
    }
    return net_check::ok;
}

net_check finish(net_check c, std::string& text, std::string& out)
{
    out = c == net_check::ok ? std::move(text) : std::string();
    return c;
}

}  // namespace

bool net_value_ok(std::string_view v) { return !has_line_break_or_nul(v) && v.size() < NET_VALUE_LIMIT; }

bool net_reply(net_settings& s, const std::string& key, const std::string& v)
{
    if (key == "ETH_DHCP") {
        s.eth.dhcp = v != "off";
    } else if (const int e = addr_index(ADDR_KEYS_ETH, key); e >= 0) {
        s.eth.addr[static_cast<size_t>(e)] = v;
    } else if (key == "WIFI_MODE") {
        s.station = v == "sta";
    } else if (key == "AP_SSID") {
        s.ap_ssid = v;
    } else if (key == "AP_KEY") {
        s.ap_key = v;
    } else if (key == "STA_SSID") {
        s.sta_ssid = v;
    } else if (key == "WIFI_DHCP") {
        s.sta.dhcp = v != "off";
    } else if (const int w = addr_index(ADDR_KEYS_WIFI, key); w >= 0) {
        s.sta.addr[static_cast<size_t>(w)] = v;
    } else if (key == "WIFI_STATE") {
        s.wifi_up = v == "up";
    } else if (key == "APIP") {
        s.ap_ip = v;
    } else if (key == "DOMAIN") {
        s.domain = v;
    } else {
        return false;   // STA_KEY is never shown; other keys are not ours
    }
    return true;
}

void net_set_dhcp(net_iface& i, bool on)
{
    if (on && !i.dhcp)
        i.addr.fill("0.0.0.0");
    i.dhcp = on;
}

bool net_set_address(net_iface& i, int which, const std::string& text)
{
    if (which < 0 || which >= NET_ADDR_COUNT || !text_is_ipv4(text.c_str()))
        return false;
    i.addr[static_cast<size_t>(which)] = text;
    return true;
}

std::string net_ap_ip_text(const net_settings& s) { return "IP: " + s.ap_ip; }

std::string net_url_text(const net_settings& s)
{
    return s.domain.empty() ? std::string("URL: ") : "URL: http://" + s.domain + "/";
}

net_check net_wired_text(const net_settings& s, std::string& out)
{
    std::string t;
    return finish(iface_lines(s.eth, "ETH_DHCP", ADDR_KEYS_ETH, t), t, out);
}

net_check net_ap_text(const net_settings& s, std::string& out)
{
    std::string t;
    net_check c = net_check::ok;
    if (!net_value_ok(s.ap_ssid) || !net_value_ok(s.ap_key))
        c = net_check::bad_value;
    else if (utf8_chars(s.ap_key) < AP_KEY_MIN)
        c = net_check::short_key;
    else
        t = "WIFI_MODE=ap\nAP_SSID=" + s.ap_ssid + "\nAP_KEY=" + s.ap_key + "\n";
    return finish(c, t, out);
}

net_check net_station_text(const net_settings& s, std::string& out)
{
    std::string t = "WIFI_MODE=sta\n";
    return finish(iface_lines(s.sta, "WIFI_DHCP", ADDR_KEYS_WIFI, t), t, out);
}

net_check net_join_text(const std::string& ssid, const std::string& key, std::string& out)
{
    std::string t;
    net_check c = net_check::ok;
    if (ssid.empty())
        c = net_check::no_hotspot;
    else if (!net_value_ok(ssid) || !net_value_ok(key))
        c = net_check::bad_value;
    else
        t = "WIFI_MODE=sta\nSTA_SSID=" + ssid + "\nSTA_KEY=" + key + "\n";
    return finish(c, t, out);
}

std::vector<std::string> hotspot_names_parse(const uint8_t* p, size_t n)
{
    std::vector<std::string> names;
    if (n < 1)
        return names;
    const size_t count = p[0];
    size_t at = 1;
    // The count is only an upper bound: the names end where the payload ends.
    for (size_t k = 0; k < count && at < n; ++k) {
        const uint8_t* s = p + at;
        const void* z = std::memchr(s, 0, n - at);
        const size_t len = z ? static_cast<size_t>(static_cast<const uint8_t*>(z) - s) : n - at;
        // A name of stray continuation bytes can be cut to nothing.
        std::string name = utf8_cut(std::string_view(reinterpret_cast<const char*>(s), len), HOTSPOT_NAME_MAX);
        if (!name.empty())
            names.push_back(std::move(name));
        at += len + 1;
    }
    return names;
}

size_t hotspot_list_add(hotspot_list& list, const std::vector<std::string>& names)
{
    size_t added = 0;
    for (const std::string& n : names) {
        // At most HOTSPOT_LIST_MAX names to look through: a flood of answers
        // costs little more than a real scan.
        if (std::find(list.names.begin(), list.names.end(), n) != list.names.end())
            continue;
        if (list.names.size() >= HOTSPOT_LIST_MAX) {
            list.cut = true;
            continue;
        }
        list.names.push_back(n);
        ++added;
    }
    return added;
}
