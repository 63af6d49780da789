/*
 * Builds and runs the network settings page: a wired panel and a wireless panel with AP and
 * station modes, all drawn from the net_settings held in the record. Edits change only the record,
 * through the net_ helpers, and then call refresh to redraw everything. Nothing goes to the mixer
 * until an OK key composes a command text, and send_checked either sends it over the link or shows
 * why it was refused. Entering the page sends three queries, and their replies reach the record
 * through network_page_reply. Handlers fetch the record again through g_network, so they do
 * nothing once the page is gone.
 */
#include "app/ui/pages/network_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cstring>

#include "app/core/app_core.h"
#include "app/ui/font_cache.h"
#include "app/ui/pages/hotspot_dialog.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/res_image.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "app/util/translate.h"

namespace {

// Both icons are tinted in refresh: the up icon green, the down icon red.
constexpr const char* ICON_UP = "res/setting/png_icon_wifi_conn.png";
constexpr const char* ICON_DOWN = "res/setting/png_icon_wifi_disconn.png";
// Indexed by address kind, in the same order as net_iface::addr and the widgets' fields.
constexpr const char* ADDR_CAPTIONS[NET_ADDR_COUNT] = {"IP地址:", "子网掩码:", "默认网关:", "DNS服务器:"};
// Looked up in the translation table only when shown.
constexpr const char* SAVED_NOTICE = "保存成功!\n重启设备后生效!";
// Neither notice is in the translation table: both languages in one text.
constexpr const char* BAD_VALUE_NOTICE =
    "不能包含换行符, 最多63个字节.\nNo line breaks, at most 63 bytes.";
constexpr const char* BAD_ADDRESS_NOTICE =
    "地址格式不正确.\nAn address is not a valid IPv4 address.";
// Caption and field widths in pixels.
constexpr int CAPTION_W = 150;
constexpr int FIELD_W = 240;

QPointer<page_object> g_network;

// Null before the page is created and after it is destroyed.
network_record* record() { return g_network ? g_network->data_as<network_record>() : nullptr; }

// Pass translate false for texts that already hold both languages.
void notice(const char* text, bool translate = true)
{
    toast(translate ? lang_lookup(text) : text, COLOR_RED, NETWORK_NOTICE_MS);
}

// Does nothing while no core exists.
void send(const std::string& text)
{
    if (app_core* core = ui_core())
        link_send_command_text(core->engine, text);
}

// The composed text goes out; a refused one says why and sends nothing.
void send_checked(net_check c, const std::string& text)
{
    switch (c) {
    case net_check::ok:
        send(text);
        break;
    case net_check::short_key:
        notice("密码至少要8个字符!");
        break;
    case net_check::bad_address:
        notice(BAD_ADDRESS_NOTICE, false);
        break;
    case net_check::bad_value:
        notice(BAD_VALUE_NOTICE, false);
        break;
    // No notice is shown here, and nothing is sent.
    case net_check::no_hotspot:
        break;
    }
}

// Source-in keeps the image's alpha but replaces its colour, so the icon becomes a silhouette in
// c. A missing image comes back null and is passed through untinted.
QImage tinted(const char* path, color565 c)
{
    QImage img = res_image(path);
    if (img.isNull())
        return img;
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), qcolor565(c));
    return img;
}

void set_text(QLabel* l, const std::string& s) { l->setText(QString::fromStdString(s)); }

// Fields are filled in index order from i.addr.
void refresh_iface(network_iface_widgets& w, const net_iface& i)
{
    w.dhcp->setChecked(i.dhcp);
    for (int k = 0; k < NET_ADDR_COUNT; ++k) {
        tap_label* f = w.fields[static_cast<size_t>(k)];
        set_text(f, i.addr[static_cast<size_t>(k)]);
        // Under DHCP the addresses are the lease's: shown, not tappable.
        f->setEnabled(!i.dhcp);
    }
}

// Every widget from the record: fields, field states, mode and panels.
void refresh(network_record& r)
{
    const net_settings& n = r.net;
    refresh_iface(r.eth, n.eth);
    refresh_iface(r.sta, n.sta);
    // Both mode keys come from the one station flag, so exactly one of them is checked. Panels and
    // the hotspot key follow the same flag.
    r.ap_mode->setChecked(!n.station);
    r.sta_mode->setChecked(n.station);
    r.ap_panel->setVisible(!n.station);
    r.sta_panel->setVisible(n.station);
    r.hotspots->setVisible(n.station);
    r.wifi_icon->setPixmap(QPixmap::fromImage(n.wifi_up ? tinted(ICON_UP, COLOR_GREEN) : tinted(ICON_DOWN, COLOR_RED)));
    set_text(r.ap_ssid, n.ap_ssid);
    r.ap_key->set_secret(n.ap_key);
    set_text(r.ap_ip, net_ap_ip_text(n));
    set_text(r.ap_url, net_url_text(n));
    set_text(r.sta_ssid, n.sta_ssid);
}

// ---------------------------------------------------------------------------
// Entry

// An address is taken only when it is four decimal octets 0-255; anything
// else leaves the field as it was, without a word.
void enter_address(tap_label* field, bool wired, int which)
{
    // The editor opens on the field's current text. The record changes, and the page redraws, only
    // when net_set_address accepts the text.
    edit_text(
        [wired, which](QWidget*, uint16_t, uint16_t, void*, const std::string& text) {
            network_record* r = record();
            // The wired flag picks the eth interface, otherwise the station one.
            if (r && net_set_address(wired ? r->net.eth : r->net.sta, which, text))
                refresh(*r);
        },
        {}, field, 0, 0, nullptr, field->text().toStdString());
}

// SSID and password fields take any text a key=value line can carry.
void enter_value(tap_label* field, std::string net_settings::*member, bool masked)
{
    // The record is needed before the editor opens, because the initial text comes from the member
    // that the pointer selects.
    network_record* r = record();
    if (!r)
        return;
    edit_text(
        [member](QWidget*, uint16_t, uint16_t, void*, const std::string& text) {
            network_record* rec = record();
            if (!rec)
                return;
            // A refused value shows the bilingual notice and leaves the record as it was.
            if (!net_value_ok(text)) {
                notice(BAD_VALUE_NOTICE, false);
                return;
            }
            rec->net.*member = text;
            refresh(*rec);
        },
        {}, field, 0, EDIT_ALLOW_EMPTY | (masked ? EDIT_MASKED : 0), nullptr, r->net.*member);
}

// Called by the hotspot dialog with the chosen SSID and key. The record takes the SSID only when
// net_join_text composes the text, and send_checked then sends the text or names the refusal.
void join(const std::string& ssid, const std::string& key)
{
    network_record* r = record();
    if (!r)
        return;
    std::string text;
    const net_check c = net_join_text(ssid, key, text);
    if (c == net_check::ok) {
        r->net.sta_ssid = ssid;
        refresh(*r);
    }
    send_checked(c, text);
}

// ---------------------------------------------------------------------------
// Building

QLabel* caption(network_record& r, QWidget* parent, const char* text)
{
    // Right alignment lines the captions up against their fields.
    QLabel* l = setting_label(parent, 18, SETTING_CAPTION);
    l->setFixedWidth(CAPTION_W);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    r.captions.emplace_back(l, text);
    return l;
}

// The indicator is drawn at 26 px and recoloured through the stylesheet, and its checked state
// gets its own colours.
QCheckBox* dhcp_box(QWidget* parent)
{
    auto* b = new QCheckBox(parent);
    b->setFont(*font_get(18));
    b->setStyleSheet(QString("QCheckBox { color: white; spacing: 12px; }"
                             "QCheckBox::indicator { width: 26px; height: 26px; border: 2px solid %1;"
                             " border-radius: 4px; background: %2; }"
                             "QCheckBox::indicator:checked { background: %3; border-color: %4; }")
                         .arg(css565(SETTING_CAPTION), css565(SETTING_BG), css565(0x34DF), css565(0x061E)));
    return b;
}

text_btn* ok_key(QWidget* parent)
{
    text_btn* b = setting_key(parent);
    b->setFixedWidth(160);
    b->set_scheme(3);
    b->set_text("OK");
    return b;
}

// Returns the panel-coloured frame and hands its column back through col.
QWidget* section(QWidget* parent, QVBoxLayout*& col)
{
    auto* frame = new QWidget(parent);
    setting_fill(frame, SETTING_PANEL);
    col = new QVBoxLayout(frame);
    col->setContentsMargins(20, 12, 20, 16);
    col->setSpacing(8);
    return frame;
}

// DHCP box, four address rows and "OK" of one interface into a column.
void build_iface(network_record& r, network_iface_widgets& w, QWidget* parent, QVBoxLayout* col, bool wired)
{
    w.dhcp = dhcp_box(parent);
    col->addWidget(w.dhcp, 0, Qt::AlignLeft);   // a touch beside its text is no touch on it
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    for (int k = 0; k < NET_ADDR_COUNT; ++k) {
        w.captions[static_cast<size_t>(k)] = caption(r, parent, ADDR_CAPTIONS[k]);
        tap_label* f = setting_value_field(parent, FIELD_W);
        w.fields[static_cast<size_t>(k)] = f;
        grid->addWidget(w.captions[static_cast<size_t>(k)], k, 0);
        grid->addWidget(f, k, 1, Qt::AlignLeft);
        // Each field captures its interface and index, so a tap edits just that address.
        QObject::connect(f, &tap_label::clicked, f, [f, wired, k] { enter_address(f, wired, k); });
    }
    col->addLayout(grid);
    w.ok = ok_key(parent);
    col->addWidget(w.ok, 0, Qt::AlignRight);
    // Ticking DHCP changes only the record and redraws it, and nothing is sent until that
    // interface's OK.
    QObject::connect(w.dhcp, &QCheckBox::clicked, parent, [wired](bool on) {
        network_record* rec = record();
        if (!rec)
            return;
        net_set_dhcp(wired ? rec->net.eth : rec->net.sta, on);
        refresh(*rec);
    });
}

QWidget* build_wired(network_record& r, QWidget* parent)
{
    QVBoxLayout* col = nullptr;
    QWidget* frame = section(parent, col);
    r.wired_title = setting_label(frame, 22);
    r.captions.emplace_back(r.wired_title, "有线网线");
    col->addWidget(r.wired_title);
    build_iface(r, r.eth, frame, col, true);
    col->addStretch(1);
    // The wired OK composes its text from the whole record and sends it only when net_wired_text
    // passes it.
    QObject::connect(r.eth.ok, &QAbstractButton::clicked, frame, [] {
        if (network_record* rec = record()) {
            std::string text;
            send_checked(net_wired_text(rec->net, text), text);
        }
    });
    return frame;
}

QWidget* build_ap_panel(network_record& r, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    r.ap_ssid = setting_value_field(panel, FIELD_W);
    r.ap_key = new secret_field(panel);
    r.ap_key->setMinimumWidth(FIELD_W);
    grid->addWidget(caption(r, panel, "WIFI名称:"), 0, 0);
    grid->addWidget(r.ap_ssid, 0, 1, Qt::AlignLeft);
    grid->addWidget(caption(r, panel, "WIFI密码:"), 1, 0);
    grid->addWidget(r.ap_key, 1, 1, Qt::AlignLeft);
    col->addLayout(grid);
    r.ap_ip = setting_label(panel, 18, SETTING_CAPTION);
    r.ap_url = setting_label(panel, 18, SETTING_CAPTION);
    // Mouse selection is allowed on the URL label.
    r.ap_url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(r.ap_ip);
    col->addWidget(r.ap_url);
    r.ap_ok = ok_key(panel);
    col->addWidget(r.ap_ok, 0, Qt::AlignRight);
    col->addStretch(1);
    // Taps edit the AP strings through member pointers, and only the password field is masked.
    QObject::connect(r.ap_ssid, &tap_label::clicked, panel,
                     [] { enter_value(record()->ap_ssid, &net_settings::ap_ssid, false); });
    QObject::connect(r.ap_key, &tap_label::clicked, panel,
                     [] { enter_value(record()->ap_key, &net_settings::ap_key, true); });
    QObject::connect(r.ap_ok, &QAbstractButton::clicked, panel, [] {
        if (network_record* rec = record()) {
            std::string text;
            send_checked(net_ap_text(rec->net, text), text);
        }
    });
    return panel;
}

QWidget* build_sta_panel(network_record& r, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(caption(r, panel, "WIFI名称:"));
    // The station SSID is a plain label, not a tap field. join sets it, and replies can too.
    r.sta_ssid = setting_label(panel, 20);
    row->addWidget(r.sta_ssid, 1);
    col->addLayout(row);
    build_iface(r, r.sta, panel, col, false);
    col->addStretch(1);
    QObject::connect(r.sta.ok, &QAbstractButton::clicked, panel, [] {
        if (network_record* rec = record()) {
            std::string text;
            send_checked(net_station_text(rec->net, text), text);
        }
    });
    return panel;
}

QWidget* build_wireless(network_record& r, QWidget* parent)
{
    QVBoxLayout* col = nullptr;
    QWidget* frame = section(parent, col);
    r.wireless_title = setting_label(frame, 22);
    r.captions.emplace_back(r.wireless_title, "无线网络");
    col->addWidget(r.wireless_title);

    auto* modes = new QHBoxLayout;
    modes->setSpacing(12);
    r.ap_mode = setting_key(frame, true);
    r.ap_mode->set_text("AP");
    r.sta_mode = setting_key(frame, true);
    r.sta_mode->set_text("Station");
    r.hotspots = setting_key(frame);
    r.hotspots->setMinimumWidth(150);
    r.wifi_icon = new QLabel(frame);
    for (text_btn* b : {r.ap_mode, r.sta_mode})
        b->setFixedWidth(110);
    modes->addWidget(r.ap_mode);
    modes->addWidget(r.sta_mode);
    modes->addWidget(r.hotspots);
    modes->addStretch(1);
    modes->addWidget(r.wifi_icon);
    col->addLayout(modes);

    r.ap_panel = build_ap_panel(r, frame);
    r.sta_panel = build_sta_panel(r, frame);
    col->addWidget(r.ap_panel, 1);
    col->addWidget(r.sta_panel, 1);

    // Choosing a mode only flips the flag in the record and redraws, so the mode reaches the mixer
    // only with the station or AP OK.
    auto choose_mode = [](bool station) {
        if (network_record* rec = record()) {
            rec->net.station = station;
            refresh(*rec);
        }
    };
    QObject::connect(r.ap_mode, &QAbstractButton::clicked, frame, [choose_mode] { choose_mode(false); });
    QObject::connect(r.sta_mode, &QAbstractButton::clicked, frame, [choose_mode] { choose_mode(true); });
    // The dialog gets join as the function it calls when a hotspot is chosen.
    QObject::connect(r.hotspots, &QAbstractButton::clicked, frame, [] { hotspot_dialog_open(join); });
    return frame;
}

// The hotspot key's text: the dialog's title without its colon.
std::string hotspot_key_text()
{
    std::string t = lang_lookup("WIFI热点列表:");
    // The ASCII colon is checked first and then the full-width one, and each is removed once if
    // the text ends with it. Example: "Hotspots:" becomes "Hotspots".
    for (const char* colon : {":", "："})
        if (t.size() >= std::strlen(colon) && t.compare(t.size() - std::strlen(colon), std::string::npos, colon) == 0)
            t.resize(t.size() - std::strlen(colon));
    return t;
}

void retranslate(network_record& r)
{
    for (auto& [label, text] : r.captions)
        label->setText(QString::fromUtf8(lang_lookup(text)));
    // Both interfaces' DHCP boxes share the same translated text.
    const QString dhcp = QString::fromUtf8(lang_lookup("自动获得IP地址"));
    r.eth.dhcp->setText(dhcp);
    r.sta.dhcp->setText(dhcp);
    r.hotspots->set_text(hotspot_key_text().c_str());
}

void network_create(page_object* page, page_id)
{
    network_record& r = page_record_attach<network_record>(page, g_network);

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(24, 8, 24, 16);
    row->setSpacing(16);
    row->addWidget(build_wired(r, page), 1);
    row->addWidget(build_wireless(r, page), 1);
    // Translating and refreshing here means the widgets show text and state before the first
    // entry.
    retranslate(r);
    refresh(r);
}

void network_enter(page_object* page)
{
    auto* r = page->data_as<network_record>();
    if (!r)
        return;
    retranslate(*r);
    // Closes a hotspot dialog that is still open when the page is shown again.
    hotspot_dialog_close();
    if (app_core* core = ui_core())
        for (const char* q : {NET_QUERY_WIRED, NET_QUERY_AP, NET_QUERY_WIFI})
            link_send_text(core->engine, q);
    // Shows what the record already holds until the replies to the queries arrive.
    refresh(*r);
}

// Registers the page during static initialisation, through a namespace-scope constant.
const bool registered = page_register(network_page_desc());

}  // namespace

page_desc network_page_desc()
{
    page_desc d;
    d.id = PAGE_NETWORK;
    d.name = "network";
    d.create = network_create;
    d.enter = network_enter;
    return d;
}

network_record* network_page_record() { return record(); }

// A reply redraws the page only when net_reply reports that it took the value, and nothing happens
// while the page is absent.
void network_page_reply(const std::string& key, const std::string& value)
{
    network_record* r = record();
    if (r && net_reply(r->net, key, value))
        refresh(*r);
}

void network_page_saved()
{
    // The saved notice appears only while the page exists.
    if (record())
        toast(lang_lookup(SAVED_NOTICE), COLOR_GREEN, NETWORK_NOTICE_MS, nullptr, true);
}

// Scan results go straight to the hotspot dialog.
void network_page_hotspots(const std::vector<std::string>& names) { hotspot_dialog_add_names(names); }
