/*
 * Loads the link settings from the INI file and checks them. link_settings_load reads five keys of
 * SETTINGS_SECTION as plain text. link_settings_apply then handles each non-empty one: a valid
 * value replaces the field in link_options, an invalid one keeps the field and prints a line
 * naming the value kept. Empty text, which a missing key reads as, changes nothing and prints
 * nothing. The count of refused values is returned.
 */
#include "platform/link_settings.h"

#include "platform/ini.h"

namespace {

// Every key is read cut to this many bytes.
constexpr size_t LINK_SETTING_MAX = 255;   // device paths may be long
// The largest baud rate accepted.
constexpr long BAUD_MAX = 4000000;

void refuse(FILE* console, const char* key, const std::string& value, const char* kept)
{
    std::fprintf(console, "nativecfg.ini: %s='%s' is not valid, using %s\n", key, value.c_str(), kept);
}

}  // namespace

bool parse_ipv4(const std::string& text, uint32_t& out)
{
    uint32_t addr = 0;
    size_t i = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
        const size_t begin = i;
        unsigned v = 0;
        // At most three digits per group keeps v at most 999; "1234.1.1.1" stops after "123" and
        // then fails on the missing '.'.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - begin < 3)
            v = v * 10 + static_cast<unsigned>(text[i++] - '0');
        if (i == begin || v > 255)
            return false;
        addr = addr << 8 | v;
    }
    if (i != text.size())
        return false;
    out = addr;
    return true;
}

int link_settings_apply(link_options& o, const link_settings_text& t, FILE* console)
{
    int refused = 0;
    if (!t.link.empty()) {
        if (t.link == "serial")
            o.transport = TRANSPORT_SERIAL;
        else if (t.link == "udp")
            o.transport = TRANSPORT_UDP;
        else if (t.link == "tcp")
            o.transport = TRANSPORT_TCP;
        else if (t.link == "none")
            o.transport = TRANSPORT_NONE;
        else {
            refuse(console, "LINK", t.link, "udp");
            ++refused;
        }
    }
    if (!t.comport.empty()) {
        // rfind(..., 0) == 0 is a prefix test: "COM" names must also fit SERIAL_PORT_NAME_MAX,
        // while "/dev/" paths may run to the 255 bytes read.
        const bool com = t.comport.rfind("COM", 0) == 0 && t.comport.size() <= SERIAL_PORT_NAME_MAX;
        if (com || t.comport.rfind("/dev/", 0) == 0) {
            o.serial_port = t.comport;
        } else {
            refuse(console, "COMPORT", t.comport, o.serial_port.c_str());
            ++refused;
        }
    }
    if (!t.baud.empty()) {
        long v = 0;
        // At most seven plain digits, so stol cannot overflow and no sign or space gets through;
        // "0" and "4000001" then fail the range test.
        bool ok = t.baud.size() <= 7;
        for (char c : t.baud)
            ok = ok && c >= '0' && c <= '9';
        if (ok)
            v = std::stol(t.baud);
        if (ok && v > 0 && v <= BAUD_MAX) {
            o.serial_baud = static_cast<int>(v);
        } else {
            refuse(console, "BAUD", t.baud, std::to_string(o.serial_baud).c_str());
            ++refused;
        }
    }
    if (!t.mixer.empty()) {
        uint32_t a = 0;
        if (parse_ipv4(t.mixer, a)) {
            o.udp_peer = a;
        } else {
            refuse(console, "MIXER", t.mixer, "none");
            ++refused;
        }
    }
    if (!t.panel.empty()) {
        if (t.panel == "yes" || t.panel == "no") {
            // Only "yes" and "no" are taken, compared case-sensitively.
            o.take_over_panel = t.panel == "yes";
        } else {
            refuse(console, "PANEL", t.panel, o.take_over_panel ? "yes" : "no");
            ++refused;
        }
    }
    return refused;
}

void link_settings_load(link_options& o, const std::string& path, FILE* console)
{
    link_settings_text t;
    t.link = ini_read(path, SETTINGS_SECTION, "LINK", LINK_SETTING_MAX);
    t.comport = ini_read(path, SETTINGS_SECTION, "COMPORT", LINK_SETTING_MAX);
    t.baud = ini_read(path, SETTINGS_SECTION, "BAUD", LINK_SETTING_MAX);
    t.mixer = ini_read(path, SETTINGS_SECTION, "MIXER", LINK_SETTING_MAX);
    t.panel = ini_read(path, SETTINGS_SECTION, "PANEL", LINK_SETTING_MAX);
    // Refusals are already printed to the console; the count is not used here.
    link_settings_apply(o, t, console);
}
