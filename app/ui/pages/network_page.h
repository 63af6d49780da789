// The network page (page 18, inside the settings frame): the mixer's wired
// interface and its wireless one, as an access point or as a station joined
// to a hotspot. Showing it asks the mixer for the settings; each section's
// "OK" sends its settings back, which take effect when the mixer restarts.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/protocol/net_settings.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/setting_look.h"

// The DHCP box and four address fields of one interface.
struct network_iface_widgets {
    QCheckBox* dhcp = nullptr;
    std::array<QLabel*, NET_ADDR_COUNT> captions{};
    std::array<tap_label*, NET_ADDR_COUNT> fields{};
    text_btn* ok = nullptr;
};

struct network_record : page_data {
    page_object* page = nullptr;
    net_settings net;                     // what the page shows

    QLabel* wired_title = nullptr;
    network_iface_widgets eth;

    QLabel* wireless_title = nullptr;
    text_btn* ap_mode = nullptr;          // "AP"
    text_btn* sta_mode = nullptr;         // "Station"
    text_btn* hotspots = nullptr;         // the hotspot list, Station mode only
    QLabel* wifi_icon = nullptr;          // green when the wireless link is up

    QWidget* ap_panel = nullptr;
    tap_label* ap_ssid = nullptr;
    secret_field* ap_key = nullptr;
    QLabel* ap_ip = nullptr;              // "IP: ..."
    QLabel* ap_url = nullptr;             // "URL: ..."
    text_btn* ap_ok = nullptr;

    QWidget* sta_panel = nullptr;
    QLabel* sta_ssid = nullptr;           // the joined hotspot, not editable here
    network_iface_widgets sta;

    std::vector<std::pair<QLabel*, const char*>> captions;   // re-translated on show
};

page_desc network_page_desc();
network_record* network_page_record();

// The device-text reply parser's handlers; nothing happens before the page exists.
void network_page_reply(const std::string& key, const std::string& value);
void network_page_saved();
// Names of a hotspot scan answer, for the hotspot dialog.
void network_page_hotspots(const std::vector<std::string>& names);

constexpr uint32_t NETWORK_NOTICE_MS = 2000;
