/*
 * Builds the player page and drives it both ways: key presses become media_ctx commands, and the
 * media event handlers from player_media_events update the widgets through the record reached by
 * g_player. player_create builds a header with the back key and the source drop-down, then one
 * panel per source kind in a shared body, with only one panel visible at a time. State that must
 * outlive the page lives in player_state(): ownership, recording flags, a pending local source
 * choice and the timer ids. Each media key checks the owner flag when it is pressed. Ownership is
 * claimed on enter by writing a shared busy parameter, which a repeating keepalive keeps set. It
 * is dropped when that parameter changes and player_may_use turns false, which raises the busy
 * cover.
 */
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/player_page.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cstdio>

#include "app/core/app_core.h"
#include "app/ui/font_cache.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/player_browser.h"
#include "app/ui/res_image.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/util/translate.h"

namespace {

constexpr color565 PAGE_BG = 0x10A2;
constexpr color565 PANEL_BG = 0x2104;
constexpr color565 CAPTION = 0xBDF7;
// Also the side of the square back key.
constexpr int HEADER_H = 56;
constexpr int KEY_SIZE = 64;

// Handed to page_record_attach in player_create. player_page_record reads the record through it
// and yields null before creation or after the page object is destroyed, which is why every media
// event handler checks rec() first.
QPointer<page_object> g_player;

// Null while no core is running, so the timer helpers below then do nothing.
timer_list* timers()
{
    app_core* core = ui_core();
    return core ? &core->timers : nullptr;
}

// Always resets the id to TIMER_NONE, even with no timer list, so a later timer_running check or
// restart treats the timer as stopped.
void stop_timer(timer_id& id)
{
    if (timer_list* tl = timers())
        timer_stop(*tl, id);
    id = TIMER_NONE;
}

// Looks the text up in the current language and converts the result from UTF-8.
QString tr_text(const char* text) { return QString::fromUtf8(lang_lookup(text)); }

// Two zero-padded fields: 3 minutes 7 seconds gives "03:07", and 100 or more widens the field
// instead of clipping it.
QString mm_ss(int m, int s) { return QString::asprintf("%02d:%02d", m, s); }

// Creates a label with the cached font of the given pixel size, the colour set through a
// stylesheet and a transparent background; the parent owns it.
QLabel* label(QWidget* parent, int px, color565 colour = 0xFFFF, const char* text = "")
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setFont(*font_get(px));
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(css565(colour)));
    return l;
}

// A plain QWidget paints its palette's Window colour only with auto-fill on, so both steps are
// needed.
void fill(QWidget* w, color565 c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolor565(c));
    w->setPalette(p);
}

// Every media key is the same square size.
img_key* key(QWidget* parent, const char* image)
{
    auto* k = new img_key(image, parent);
    k->setFixedSize(KEY_SIZE, KEY_SIZE);
    return k;
}

// The cover shown while another client holds the player: swallows every
// press and takes the operator back to the layer page on a tap.
class busy_cover : public QWidget {
public:
    // The text is set by retranslate rather than here, so show_busy can refresh it after a
    // language change each time the cover appears.
    explicit busy_cover(QWidget* parent) : QWidget(parent)
    {
        text_ = label(this, 24, 0xFFFF, "");
        text_->setAlignment(Qt::AlignCenter);
        text_->setWordWrap(true);
        auto* l = new QVBoxLayout(this);
        l->addWidget(text_);
        retranslate();
    }
    void retranslate() { text_->setText(tr_text(PLAYER_BUSY_TEXT)); }
    QLabel* text_;

protected:
    // Black at alpha 204 of 255, so the page still shows faintly through the cover.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 204));
    }
    // Accepting the press keeps it from reaching the keys under the cover.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// Shows the current layer's page, then refreshes the panel lights through the home page hook when
// that hook is set.
void back_to_layer_page()
{
    page_select_layer(page_current_layer());
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
}

void busy_cover::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // Acts only when the release lands inside the cover, so a press dragged off it does nothing.
    if (rect().contains(e->position().toPoint()))
        back_to_layer_page();
}

// r.busy is always the busy_cover made in player_create, which makes the cast valid. The geometry
// is taken from the page each time so the cover fills the page at its current size, and raise
// keeps it above the panels.
void show_busy(player_record& r, bool on)
{
    auto* cover = static_cast<busy_cover*>(r.busy);
    if (on) {
        cover->retranslate();
        cover->setGeometry(r.page->rect());
        cover->show();
        cover->raise();
    } else {
        cover->hide();
    }
}

// An unknown kind leaves the view unchanged. Otherwise every other panel is hidden, the chosen one
// is shown and its kind is stored in panel_kind.
void show_panel(player_record& r, int kind)
{
    const auto it = r.panels.find(kind);
    if (it == r.panels.end())
        return;
    for (auto& [k, panel] : r.panels)
        if (k != kind)
            panel->hide();
    it->second->show();
    r.panel_kind = kind;
}

// Selects a drop-down entry and shows its panel; false when there is none.
bool select_entry(player_record& r, int kind)
{
    // player_source_of_kind gives the drop-down row for a kind, or a negative value for none. Both
    // a row and a panel must exist, or nothing changes.
    const int entry = player_source_of_kind(kind);
    if (entry < 0 || !r.panels.count(kind))
        return false;
    r.sources->setCurrentIndex(entry);
    show_panel(r, kind);
    return true;
}

// Records that a source was chosen here and when. For the next PLAYER_SELECT_HOLD_MS on_status
// ignores the device part of the mixer's reports, so a report that still names the old source
// cannot switch the drop-down back.
void hold_status_sync()
{
    player_module& m = player_state();
    m.select_pending = true;
    m.select_ms = ui_now_ms();
}

void send_for_kind(int kind, bool record_unless_recording)
{
    media_ctx* media = player_media();
    if (!media)
        return;
    // The low byte is the kind. For coax the bits above it are passed on: COAX + 256 * 2 calls
    // media_select_spdif with 2.
    switch (kind & 0xFF) {
    case PLAYER_KIND_UDISK: media_select_udisk(*media); break;
    case PLAYER_KIND_RECORD:
        // With record_unless_recording set, a recorder already recording is not sent the select
        // again. The drop-down path passes false and always sends it.
        if (!record_unless_recording || media_play_state(*media) != MEDIA_STATE_RECORDING)
            media_select_record(*media);
        break;
    case PLAYER_KIND_BT: media_select_bt(*media); break;
    case PLAYER_KIND_USB_AUDIO: media_select_usb_audio(*media); break;
    case PLAYER_KIND_COAX: media_select_spdif(*media, kind >> 8); break;
    default: break;
    }
}

// Rows outside 0..PLAYER_SOURCE_COUNT-1 are ignored. The panel switches at once without waiting
// for the mixer, and the hold keeps on_status from undoing the switch.
void choose_from_dropdown(player_record& r, int entry)
{
    if (entry < 0 || entry >= PLAYER_SOURCE_COUNT)
        return;
    const int kind = player_source_kinds[entry];
    send_for_kind(kind, false);
    show_panel(r, kind);
    hold_status_sync();
}

// A source kind asked for by a page message (the panel's media key).
void choose_by_message(player_record& r, int kind)
{
    media_ctx* media = player_media();
    if (!media || kind == PLAYER_KIND_NONE)
        return;
    // With no play device active, every request opens the USB disk, kind 0 included. With a device
    // active, kind 0 changes nothing.
    if (media_play_device(*media) == MEDIA_DEV_NONE)
        kind = PLAYER_KIND_UDISK;
    else if (kind == 0)
        return;   // a plain open: the view follows the mixer's report
    // A non-coax kind moves the drop-down and panel first, then sends the select. A coax kind is
    // sent only when its upper part is SPDIF_COAXIAL or SPDIF_OPTICAL, and the drop-down is left
    // to the mixer's later status report.
    if ((kind & 0xFF) != PLAYER_KIND_COAX) {
        select_entry(r, kind & 0xFF);
        send_for_kind(kind & 0xFF, true);
    } else if ((kind >> 8) == SPDIF_COAXIAL || (kind >> 8) == SPDIF_OPTICAL) {
        media_select_spdif(*media, kind >> 8);
    }
    hold_status_sync();
}

// Runs on each enter. An S/PDIF device selects the coax row, with the play state placed above the
// kind byte. With no device, it selects the USB disk if one is attached and Bluetooth otherwise,
// then holds status sync. Any other device is left to on_status.
void sync_source_on_show(player_record& r)
{
    media_ctx* media = player_media();
    if (!media)
        return;
    const int device = media_play_device(*media);
    if (device == MEDIA_DEV_SPDIF) {
        select_entry(r, PLAYER_KIND_COAX + 256 * media_play_state(*media));
    } else if (device == MEDIA_DEV_NONE) {
        if (media_usb_state(*media) == MEDIA_USB_DISK)
            media_select_udisk(*media);
        else
            media_select_bt(*media);
        hold_status_sync();
    }
}

// Rebuilds the rows in the current language. clear() drops the selection, so the row saved
// beforehand is restored; a combo with no selection (-1) starts at row 0.
void fill_sources(player_record& r)
{
    const int current = r.sources->currentIndex();
    r.sources->clear();
    for (int kind : player_source_kinds)
        r.sources->addItem(tr_text(player_kind_name(kind)));
    r.sources->setCurrentIndex(current < 0 ? 0 : current);
}

// Declared ahead because keepalive_start passes it to the timer before its definition.
void keepalive_tick();

// Starts at most one repeating keepalive; a timer already running is left alone.
void keepalive_start()
{
    player_module& m = player_state();
    timer_list* tl = timers();
    if (!tl || timer_running(*tl, m.keepalive_timer))
        return;
    m.keepalive_timer = timer_start_repeating(*tl, PLAYER_KEEPALIVE_MS, keepalive_tick);
}

// Does nothing while no core is running.
void write_busy(uint16_t v)
{
    if (app_core* core = ui_core())
        param_set_quiet(core->store, PLAYER_ID_BUSY, v);
}

void keepalive_tick()
{
    player_module& m = player_state();
    app_core* core = ui_core();
    media_ctx* media = player_media();
    if (!core || !media)
        return;
    // In use means the page is shown, a scan is running, or a recording started from this page is
    // still running while this client may use the player. While in use, the busy flag is written
    // as 1 on each tick. Once not in use, it is written as 0 one last time and the timer stops
    // itself.
    const bool in_use = page_shown_is(PAGE_PLAYER) || media_is_scanning(*media) ||
                        (m.recording_here && m.recording && player_may_use(core->store));
    if (in_use) {
        write_busy(1);
    } else {
        write_busy(0);
        stop_timer(m.keepalive_timer);
    }
}

// Decided afresh on each enter from player_may_use. If allowed, this client takes ownership, hides
// the cover, sets busy and starts the keepalive. If not, it drops ownership and covers the page,
// so every owner-checked key does nothing.
void apply_ownership_on_show(player_record& r)
{
    player_module& m = player_state();
    app_core* core = ui_core();
    if (!core)
        return;
    if (player_may_use(core->store)) {
        m.owner = true;
        show_busy(r, false);
        write_busy(1);
        keepalive_start();
    } else {
        m.owner = false;
        show_busy(r, true);
    }
}

// The key shows the action a press would take: pause while playing, play otherwise.
void set_play_key(img_key* k, bool playing)
{
    k->set_image(playing ? "res/media/png_icon_pause.png" : "res/media/png_icon_play.png");
}

// ---- media events ---------------------------------------------------------

player_record* rec() { return player_page_record(); }

// Clearing blocked lets the browser start scans again.
void on_udisk_plugged()
{
    std::printf("==== usb disk plug in ====\n");
    player_module& m = player_state();
    m.udisk = true;
    m.blocked = false;
}

// Blocks new scans, cancels a scan in progress and, if the page exists, parks the browser.
void on_udisk_pulled()
{
    std::printf("==== usb disk pull out ====\n");
    player_module& m = player_state();
    m.udisk = false;
    m.blocked = true;
    if (media_ctx* media = player_media(); media && media_is_scanning(*media))
        media_scan_cancel(*media);
    if (player_record* r = rec())
        browser_park(*r);
}

// Any device other than the USB disk cancels a running scan before the device name is logged.
void on_device(int device)
{
    if (media_ctx* media = player_media(); media && device != MEDIA_DEV_UDISK && media_is_scanning(*media))
        media_scan_cancel(*media);
    std::printf("play device: %s\n", media_device_name(device));
}

// Toggles every PLAYER_BLINK_MS (500 ms), one on/off cycle per second; the light is left alone
// while no panel_light is set.
void blink_tick()
{
    player_module& m = player_state();
    m.blink_on = !m.blink_on;
    if (m.panel_light)
        m.panel_light(PLAYER_MEDIA_LIGHT, m.blink_on);
}

// Also called by player_create to load the current state. Recording changes the key text and
// starts the blink timer once. Idle clears the recording flags, key text and time only if a
// recording had been seen. Other states change nothing.
void on_state(int state)
{
    player_module& m = player_state();
    player_record* r = rec();
    if (!r)
        return;
    if (state == MEDIA_STATE_RECORDING) {
        m.recording = true;
        r->rec_key->set_text(lang_lookup("保存"));
        timer_list* tl = timers();
        if (tl && !timer_running(*tl, m.blink_timer))
            m.blink_timer = timer_start_repeating(*tl, PLAYER_BLINK_MS, blink_tick);
    } else if (state == MEDIA_STATE_IDLE) {
        if (m.recording) {
            m.recording = false;
            m.recording_here = false;
            r->rec_key->set_text(lang_lookup("开始录音"));
            r->rec_time->setText("00:00");
        }
        timer_list* tl = timers();
        // The lights are refreshed only when a blink was running, so the media light does not stay
        // in whichever phase the last tick left it.
        if (tl && timer_running(*tl, m.blink_timer)) {
            stop_timer(m.blink_timer);
            if (home_page_hooks().refresh_panel_lights)
                home_page_hooks().refresh_panel_lights();
        }
    }
}

// The connected state sets both the text and its colour; the play key follows the playing flag.
void on_bt(bool connected, bool playing)
{
    player_record* r = rec();
    if (!r)
        return;
    set_play_key(r->bt_play, playing);
    r->bt_status->setText(tr_text(connected ? "已连接" : "未连接"));
    r->bt_status->setStyleSheet(
        QString("color: %1; background: transparent;").arg(css565(connected ? PLAYER_BT_CONNECTED : 0xFFFF)));
}

// Track reports come here for every device.
void on_progress(int total, int current, int minutes, int seconds, int codec, bool repeat_one)
{
    player_record* r = rec();
    media_ctx* media = player_media();
    if (!r || !media)
        return;
    player_module& m = player_state();
    // For the recorder, only the recording time is shown, and only while recording; the file
    // player's labels are left untouched.
    if (media_play_device(*media) == MEDIA_DEV_RECORDER) {
        if (m.recording)
            r->rec_time->setText(mm_ss(minutes, seconds));
        return;
    }
    r->device_total = total;
    const int state = media_play_state(*media);
    // The track numbers change only while playing or paused. The elapsed time, codec and repeat
    // icon are updated on every report, and the codec label is redrawn only when the codec
    // changes.
    if (state == MEDIA_STATE_PLAYING || state == MEDIA_STATE_PAUSED) {
        if (current != r->current_number) {
            r->current_number = current;
            std::printf("song change: %d\n", current);
        }
        r->current_label->setText(QString::number(current));
        r->total_label->setText(QString::number(total));
        r->found_total_label->setText(QString::number(total));
    }
    r->time.elapsed_min = minutes;
    r->time.elapsed_sec = seconds;
    r->elapsed_label->setText(mm_ss(minutes, seconds));
    if (codec != m.last_codec) {
        r->codec_label->setText(player_codec_text(codec));
        m.last_codec = codec;
    }
    r->repeat_key->set_image(repeat_one ? "res/media/png_icon_repeat_one.png" : "res/media/png_icon_repeat_all.png");
    // Each report also gives the browser a chance to start a scan or adopt the current listing.
    browser_scan_or_adopt(*r);
}

void on_time(int seconds, int total_min, int total_sec, uint32_t file_id, uint32_t)
{
    player_record* r = rec();
    if (!r)
        return;
    // A report counts as the same file only when no new file is flagged and the id matches.
    // Otherwise the id is taken and the browser moves to the new file.
    const bool same = !r->new_file && file_id == r->playing_id;
    if (!same) {
        r->new_file = false;
        r->playing_id = file_id;
        browser_follow(*r);
    }
    // player_time_report folds the report into r->time. A negative progress leaves the bar where
    // it was.
    player_time_report(r->time, same, seconds, total_min, total_sec);
    const int progress = player_progress(r->time);
    if (progress >= 0)
        r->progress->setValue(progress);
    r->elapsed_label->setText(mm_ss(r->time.elapsed_min, r->time.elapsed_sec));
    r->total_time_label->setText(mm_ss(total_min, total_sec));
}

void on_status(const uint8_t* p)
{
    player_record* r = rec();
    media_ctx* media = player_media();
    if (!r || !media)
        return;
    // S/PDIF playback never counts as playing, so the play key and disc stay stopped for it. Both
    // change only when the value flips.
    const bool playing = media_play_state(*media) == MEDIA_STATE_PLAYING && media_play_device(*media) != MEDIA_DEV_SPDIF;
    if (playing != r->playing) {
        r->playing = playing;
        set_play_key(r->play_key, playing);
        if (playing)
            r->disc->play();
        else
            r->disc->stop();
    }
    player_module& m = player_state();
    // For example, with a choice made at 10000 ms, a report at 12500 ms is skipped. A report at
    // 13000 ms clears the hold and is applied.
    if (m.select_pending) {
        if (ms_since(ui_now_ms(), m.select_ms) < PLAYER_SELECT_HOLD_MS)
            return;
        m.select_pending = false;
    }
    // p[1] is the device and p[2] the S/PDIF input. Only the coaxial input moves the drop-down.
    // Any other device value is used directly as a kind, falling back to the USB disk row when it
    // has no row or panel.
    const int device = p[1];
    if (device == MEDIA_DEV_SPDIF) {
        if (p[2] == SPDIF_COAXIAL)
            select_entry(*r, PLAYER_KIND_COAX);
        return;
    }
    if (!select_entry(*r, device))
        select_entry(*r, PLAYER_KIND_UDISK);
}

// Forwarded to the browser only once the page exists.
void on_item(const media_node* folder, const char* name, uint32_t id, uint16_t, bool first)
{
    if (player_record* r = rec())
        browser_on_item(*r, folder, name, id, first);
}

// Forwarded to the browser only once the page exists.
void on_scan_done(int song_count, int end_code)
{
    if (player_record* r = rec())
        browser_on_scan_done(*r, song_count, end_code);
}

// ---- page -------------------------------------------------------------------

QWidget* file_player_panel(player_record& r, QWidget* parent)
{
    // Lays out a fixed 420 px left column (disc, track number and total with codec, progress bar
    // and times, transport keys) beside the browser, which takes all remaining width.
    auto* panel = new QWidget(parent);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(24);

    auto* left = new QWidget(panel);
    left->setFixedWidth(420);
    fill(left, PANEL_BG);
    auto* col = new QVBoxLayout(left);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(14);
    r.disc = new media_disc(left);
    col->addWidget(r.disc, 0, Qt::AlignHCenter);

    auto* numbers = new QHBoxLayout;
    r.current_label = label(left, 24, 0xFFFF, "0");
    r.total_label = label(left, 24, CAPTION, "0");
    r.codec_label = label(left, 20, 0x07FF, "MP3");
    numbers->addStretch(1);
    numbers->addWidget(r.current_label);
    numbers->addWidget(label(left, 24, CAPTION, "/"));
    numbers->addWidget(r.total_label);
    numbers->addSpacing(24);
    numbers->addWidget(r.codec_label);
    numbers->addStretch(1);
    col->addLayout(numbers);

    r.progress = new QProgressBar(left);
    // Range 0..100, matching the progress that on_time sets.
    r.progress->setRange(0, 100);
    r.progress->setValue(0);
    r.progress->setTextVisible(false);
    r.progress->setFixedHeight(8);
    r.progress->setStyleSheet(QString("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                                  .arg(css565(0x4A69), css565(0x34DF)));
    col->addWidget(r.progress);
    auto* times = new QHBoxLayout;
    r.elapsed_label = label(left, 18, 0xFFFF, "00:00");
    r.total_time_label = label(left, 18, CAPTION, "00:00");
    times->addWidget(r.elapsed_label);
    times->addStretch(1);
    times->addWidget(r.total_time_label);
    col->addLayout(times);

    auto* keys = new QHBoxLayout;
    r.prev_key = key(left, "res/media/png_icon_prev_song.png");
    r.play_key = key(left, "res/media/png_icon_play.png");
    r.next_key = key(left, "res/media/png_icon_next_song.png");
    r.repeat_key = key(left, "res/media/png_icon_repeat_all.png");
    keys->addStretch(1);
    for (img_key* k : {r.prev_key, r.play_key, r.next_key, r.repeat_key})
        keys->addWidget(k);
    keys->addStretch(1);
    col->addLayout(keys);
    col->addStretch(1);
    row->addWidget(left);
    row->addWidget(browser_create(r, panel), 1);

    // Wraps a command so it runs only while this client owns the player and a media client exists.
    // Both are checked at click time, not when the keys are built.
    auto owned = [](auto fn) {
        return [fn] {
            media_ctx* media = player_media();
            if (player_state().owner && media)
                fn(*media);
        };
    };
    QObject::connect(r.prev_key, &QAbstractButton::clicked, panel, owned([](media_ctx& m) { media_prev(m); }));
    QObject::connect(r.next_key, &QAbstractButton::clicked, panel, owned([](media_ctx& m) { media_next(m); }));
    QObject::connect(r.repeat_key, &QAbstractButton::clicked, panel, owned([](media_ctx& m) { media_repeat(m); }));
    // The disc asks the browser for the playing file, wherever the user is.
    QObject::connect(r.disc, &media_disc::clicked, panel, owned([&r](media_ctx&) { browser_follow(r, true); }));
    // r.playing is set by on_status, so a press pauses while playing and plays otherwise.
    QObject::connect(r.play_key, &QAbstractButton::clicked, panel, owned([&r](media_ctx& m) {
        if (r.playing)
            media_pause(m);
        else
            media_play(m);
    }));
    return panel;
}

// A status line, a large time shown as mm:ss, and one key that both starts and saves a recording.
QWidget* recorder_panel(player_record& r, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* col = new QVBoxLayout(panel);
    col->setSpacing(24);
    col->addStretch(1);
    r.rec_status = label(panel, 24, CAPTION, "");
    r.rec_status->setText(tr_text("就绪"));
    r.rec_time = label(panel, 48, 0xFFFF, "00:00");
    r.rec_key = text_btn_create(panel);
    r.rec_key->setFixedSize(220, 64);
    r.rec_key->setFont(*font_get(22));
    r.rec_key->set_text(lang_lookup("开始录音"));
    col->addWidget(r.rec_status, 0, Qt::AlignHCenter);
    col->addWidget(r.rec_time, 0, Qt::AlignHCenter);
    col->addWidget(r.rec_key, 0, Qt::AlignHCenter);
    col->addStretch(2);
    QObject::connect(r.rec_key, &QAbstractButton::clicked, panel, [] {
        player_module& m = player_state();
        media_ctx* media = player_media();
        if (!m.owner || !media)
            return;
        // recording_here is set only when a press starts a recording, so keepalive_tick holds the
        // busy flag for recordings begun here. A press during a recording leaves the flag
        // unchanged.
        if (!m.recording)
            m.recording_here = true;
        media_record(*media);
    });
    return panel;
}

// The Bluetooth picture, connection text and three transport keys. Every key goes through the
// owner check.
QWidget* bluetooth_panel(player_record& r, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* col = new QVBoxLayout(panel);
    col->setSpacing(24);
    col->addStretch(1);
    r.bt_status = label(panel, 24, 0xFFFF, "");
    r.bt_status->setText(tr_text("未连接"));
    auto* image = new QLabel(panel);
    image->setPixmap(QPixmap::fromImage(res_image("res/media/img_bluetooth.png")));
    auto* keys = new QHBoxLayout;
    r.bt_prev = key(panel, "res/media/png_icon_prev_song.png");
    r.bt_play = key(panel, "res/media/png_icon_play.png");
    r.bt_next = key(panel, "res/media/png_icon_next_song.png");
    keys->addStretch(1);
    for (img_key* k : {r.bt_prev, r.bt_play, r.bt_next})
        keys->addWidget(k);
    keys->addStretch(1);
    col->addWidget(image, 0, Qt::AlignHCenter);
    col->addWidget(r.bt_status, 0, Qt::AlignHCenter);
    col->addLayout(keys);
    col->addStretch(2);
    // Takes a plain function pointer, so the media functions can be passed directly.
    auto owned = [](void (*fn)(media_ctx&)) {
        return [fn] {
            media_ctx* media = player_media();
            if (player_state().owner && media)
                fn(*media);
        };
    };
    QObject::connect(r.bt_prev, &QAbstractButton::clicked, panel, owned(media_prev));
    QObject::connect(r.bt_next, &QAbstractButton::clicked, panel, owned(media_next));
    QObject::connect(r.bt_play, &QAbstractButton::clicked, panel, owned(media_bt_toggle));
    return panel;
}

// A null path leaves the label empty, as for USB audio.
QWidget* image_panel(QWidget* parent, const char* image_path)
{
    auto* panel = new QWidget(parent);
    auto* col = new QVBoxLayout(panel);
    auto* image = new QLabel(panel);
    if (image_path)
        image->setPixmap(QPixmap::fromImage(res_image(image_path)));
    col->addStretch(1);
    col->addWidget(image, 0, Qt::AlignHCenter);
    col->addStretch(2);
    return panel;
}

// The record is attached, and g_player set up, before any widget is built, so the builders can
// fill the record's pointers.
void player_create(page_object* page, page_id)
{
    player_record& r = page_record_attach<player_record>(page, g_player);
    fill(page, PAGE_BG);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    r.back_key = new img_key("res/common/img_back.png", page);
    r.back_key->setFixedSize(HEADER_H, HEADER_H);
    r.sources = new QComboBox(page);
    r.sources->setFont(*font_get(20));
    r.sources->setFixedSize(260, 44);
    r.sources->setStyleSheet(QString("QComboBox { color: white; background: %1; border: 1px solid %2; border-radius: 4px;"
                                     " padding-left: 12px; }"
                                     "QComboBox QAbstractItemView { color: white; background: %1;"
                                     " selection-background-color: %3; }")
                                 .arg(css565(PANEL_BG), css565(0x4A69), css565(MEDIA_LIST_SELECTED)));
    fill_sources(r);
    header->addWidget(r.back_key);
    header->addWidget(r.sources);
    header->addStretch(1);
    column->addLayout(header);

    auto* body = new QWidget(page);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    // std::map orders the panels by kind, so they enter the stack layout in that order. show_panel
    // keeps all but one hidden, so only one takes space.
    r.panels[PLAYER_KIND_UDISK] = file_player_panel(r, body);
    r.panels[PLAYER_KIND_RECORD] = recorder_panel(r, body);
    r.panels[PLAYER_KIND_BT] = bluetooth_panel(r, body);
    r.panels[PLAYER_KIND_USB_AUDIO] = image_panel(body, nullptr);
    r.panels[PLAYER_KIND_OPTICAL] = image_panel(body, "res/media/img_optical.png");
    r.panels[PLAYER_KIND_COAX] = image_panel(body, "res/media/img_coaxial.png");
    for (auto& [kind, panel] : r.panels)
        stack->addWidget(panel);
    column->addWidget(body, 1);
    // The USB disk panel is the starting view until a report or choice says otherwise.
    show_panel(r, PLAYER_KIND_UDISK);

    // Created after the body, so it stacks above the panels; it stays hidden until ownership is
    // decided on enter.
    r.busy = new busy_cover(page);
    r.busy->hide();

    QObject::connect(r.back_key, &QAbstractButton::clicked, page, back_to_layer_page);
    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, so select_entry
    // moving the row never loops back here.
    QObject::connect(r.sources, &QComboBox::activated, page, [&r](int entry) {
        if (player_state().owner)
            choose_from_dropdown(r, entry);
    });

    player_module& m = player_state();
    // Events that arrived before the page existed were dropped, so the attached disk, play state
    // and Bluetooth state are read from the media client once here.
    browser_load_cache(r);
    if (media_ctx* media = player_media()) {
        m.udisk = media_usb_state(*media) == MEDIA_USB_DISK;
        m.blocked = !m.udisk;
        on_state(media_play_state(*media));
        on_bt(media_bt_connected(*media), media_bt_playing(*media));
    }
}

// Language-dependent text is refreshed first, and ownership is decided last, so the cover goes
// over the view that was just synced.
void player_enter(page_object* page)
{
    auto* r = page->data_as<player_record>();
    if (!r)
        return;
    browser_retranslate(*r);
    fill_sources(*r);
    toast_hide();
    sync_source_on_show(*r);
    apply_ownership_on_show(*r);
}

// Closes an open drop-down list so it does not stay over the next page.
void player_leave(page_object* page)
{
    if (auto* r = page->data_as<player_record>())
        r->sources->hidePopup();
}

// Page messages that choose a source are ignored unless this client owns the player.
void player_select(page_object* page, int, int kind)
{
    if (auto* r = page->data_as<player_record>(); r && player_state().owner)
        choose_by_message(*r, kind);
}

// Reacts only to PLAYER_ID_BUSY. When it changes and player_may_use turns false, an owning client
// gives up ownership, covers the page and stops its keepalive. Ownership comes back only on a
// later enter.
void player_param_changed(page_object* page, uint16_t id, uint16_t, bool)
{
    auto* r = page->data_as<player_record>();
    app_core* core = ui_core();
    if (!r || !core || id != PLAYER_ID_BUSY)
        return;
    player_module& m = player_state();
    if (!player_may_use(core->store) && m.owner) {
        m.owner = false;
        show_busy(*r, true);
        stop_timer(m.keepalive_timer);
    }
}

// Registers the page during static initialisation through this namespace-scope constant.
const bool registered = page_register(player_page_desc());

}  // namespace

// Wires the page callbacks under PAGE_PLAYER.
page_desc player_page_desc()
{
    page_desc d;
    d.id = PAGE_PLAYER;
    d.name = "player";
    d.create = player_create;
    d.enter = player_enter;
    d.leave = player_leave;
    d.select = player_select;
    d.param_changed = player_param_changed;
    return d;
}

// Null before player_create runs or after the page object is destroyed.
player_record* player_page_record() { return g_player ? g_player->data_as<player_record>() : nullptr; }

// Each handler looks up the page record itself, so the set can be installed before the page
// exists.
media_events player_media_events()
{
    media_events e;
    e.on_udisk_plugged = on_udisk_plugged;
    e.on_udisk_pulled = on_udisk_pulled;
    e.on_device = on_device;
    e.on_state = on_state;
    e.on_bt = on_bt;
    e.on_progress = on_progress;
    e.on_time = on_time;
    e.on_status = on_status;
    e.on_item = on_item;
    e.on_scan_done = on_scan_done;
    return e;
}
