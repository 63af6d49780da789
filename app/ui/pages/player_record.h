// The player page's record (its widgets and browser state) and the state of
// the player kept for the whole run, shared by the page and its browser.
#pragma once
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <functional>
#include <map>
#include <string>

#include "app/media/media_client.h"
#include "app/media/player_rules.h"
#include "app/media/playlist.h"
#include "app/ui/page_manager.h"
#include "app/ui/widgets/disc.h"
#include "app/ui/widgets/img_key.h"
#include "app/ui/widgets/media_list.h"
#include "app/util/core_timers.h"
#include "platform/playlist_file.h"

constexpr const char* PLAYER_BUSY_TEXT = "多媒体播放器正在被其他客户端使用中.";
constexpr uint32_t PLAYER_SELECT_HOLD_MS = 3000;
constexpr uint32_t PLAYER_KEEPALIVE_MS = 1000;
constexpr uint32_t PLAYER_BLINK_MS = 500;
constexpr int PLAYER_MEDIA_LIGHT = 54;
constexpr color565 PLAYER_BT_CONNECTED = 0x07E0;

class text_btn;

struct player_record : page_data {
    page_object* page = nullptr;
    QComboBox* sources = nullptr;
    img_key* back_key = nullptr;
    std::map<int, QWidget*> panels;      // by source kind
    int panel_kind = PLAYER_KIND_NONE;   // the panel on view
    QWidget* busy = nullptr;

    // File player.
    media_disc* disc = nullptr;
    QLabel* current_label = nullptr;
    QLabel* total_label = nullptr;
    QLabel* codec_label = nullptr;
    QLabel* elapsed_label = nullptr;
    QLabel* total_time_label = nullptr;
    QProgressBar* progress = nullptr;
    img_key* prev_key = nullptr;
    img_key* play_key = nullptr;
    img_key* next_key = nullptr;
    img_key* repeat_key = nullptr;

    // Recorder.
    QLabel* rec_status = nullptr;
    QLabel* rec_time = nullptr;
    text_btn* rec_key = nullptr;

    // Bluetooth.
    QLabel* bt_status = nullptr;
    img_key* bt_prev = nullptr;
    img_key* bt_play = nullptr;
    img_key* bt_next = nullptr;

    bool playing = false;
    int device_total = 0;
    int current_number = 0;
    uint32_t playing_id = 0;
    bool new_file = false;
    player_time time;

    // Browser (player_browser.h).
    img_key* leave_key = nullptr;
    img_key* page_up_key = nullptr;
    img_key* page_down_key = nullptr;
    img_key* refresh_key = nullptr;
    QLabel* path_label = nullptr;
    QWidget* found_row = nullptr;
    QLabel* found_label = nullptr;
    QLabel* found_total_label = nullptr;
    media_list* folder_list = nullptr;
    media_list* file_list = nullptr;
    playlist shown;           // the folder list's entries and their files
    playlist cache;           // the hidden cache list
    size_t cached_count = 0;
    size_t added_count = 0;
    int folder_files = 0;
    bool touched = false;
    timer_id touched_timer = TIMER_NONE;
    uint32_t pending_id = 0;
    timer_id pending_timer = TIMER_NONE;
    timer_id spinner_timer = TIMER_NONE;
    int refresh_angle = 0;

    ~player_record() override;
};

// State outside the page record, alive for the whole run.
struct player_module {
    bool owner = false;              // this client may use the player
    bool select_pending = false;     // a source was chosen here; status sync waits
    uint32_t select_ms = 0;
    bool recording = false;
    bool recording_here = false;     // the record key started it
    timer_id blink_timer = TIMER_NONE;
    bool blink_on = false;
    timer_id keepalive_timer = TIMER_NONE;
    int last_codec = 1;              // the codec label starts as "MP3"
    bool blocked = false;            // no scan may start
    bool udisk = false;              // a USB disk is attached
    std::string playlist_path = PLAYLIST_FILE;
    // The panel's media key light (blinks while recording) and a refresh of
    // all panel lights; empty while no panel is driven.
    std::function<void(int light, bool on)> panel_light;
    std::function<void()> refresh_panel_lights;
};

player_module& player_state();
// The media client the page drives (the running core's, or a test's).
media_ctx* player_media();
