// The mixer's hardware control panel, driven over the device link: its 118
// key lights and 51 fader positions go out on command 99 (only when the
// surface runs on the mixer itself or has taken the panel over), and its key
// presses, fader moves and encoder turns (command 96) come in and become
// parameter writes, page navigation and page messages. The panel follows
// the current fader layer: its 13 strips show that layer's channels.
// One instance per surface; what it needs of the screen (pages, layer,
// confirmation dialog, lock overlay) it reaches through its hooks.
#pragma once
#include <bitset>
#include <cstdint>
#include <functional>

#include "app/protocol/link_options.h"
#include "app/protocol/param_store.h"
#include "app/protocol/sync_engine.h"
#include "app/protocol/sync_set.h"
#include "app/util/core_timers.h"

constexpr int PANEL_LIGHT_COUNT = 118;
constexpr int PANEL_LIGHT_WORDS = (PANEL_LIGHT_COUNT + 15) / 16;
constexpr int PANEL_STRIPS = 13;           // strip positions 0-12
constexpr int PANEL_SLOT_MAIN = 13;        // the main output fader
constexpr int PANEL_SLOT_COUNT = 51;       // slots the table keeps
constexpr int PANEL_SLOT_ITEMS = 64;       // items of its write set
constexpr uint16_t PANEL_POSITION_MASK = 0x3FFF;
constexpr uint16_t PANEL_LONG_PRESS = 0x8000;

constexpr uint32_t PANEL_LIGHT_SEND_MS = 50;
constexpr uint32_t PANEL_LIGHT_UPDATE_MS = 50;
constexpr uint32_t PANEL_LOCK_BLINK_MS = 200;
constexpr uint32_t PANEL_SCENE_BLINK_MS = 200;
constexpr int PANEL_SCENE_BLINK_TICKS = 10;
constexpr uint32_t PANEL_MUTE_GROUP_BLINK_MS = 500;
// A hand presses a few keys a second; key events from the link beyond this
// many in one window (a faulty or hostile link) are dropped.
constexpr uint32_t PANEL_KEY_WINDOW_MS = 250;
constexpr int PANEL_KEYS_PER_WINDOW = 8;

// Pair ids of commands 96 (events in) and 99 (slots and light words out).
constexpr uint16_t PANEL_ID_KEY = 1;
constexpr uint16_t PANEL_ID_FADER = 2;      // + slot, 2-52
constexpr uint16_t PANEL_ID_ENCODER = 53;   // + index, 53-103
constexpr uint16_t PANEL_ID_SLOT = 104;     // + slot, 104-154
constexpr uint16_t PANEL_ID_LIGHTS = 157;   // + word index
constexpr int PANEL_ENCODER_COUNT = 51;

constexpr param_id ID_MAIN_FADER = 1956;    // output 8's fader, panel slot 13

// Lights (and, where they share the number, keys).
enum panel_light : int {
    LIGHT_SELECT = 0,          // + strip position
    LIGHT_MAIN_SELECT = 13,
    LIGHT_FX_SELECT = 14,      // + effect return
    LIGHT_MUTE = 16,           // + strip position
    LIGHT_MAIN_MUTE = 29,
    LIGHT_FX_MUTE = 30,
    LIGHT_SOLO = 32,
    LIGHT_MAIN_SOLO = 45,
    LIGHT_FX_SOLO = 46,
    LIGHT_SCENE = 50,          // scene 1-4 → 50-53
    LIGHT_PLAYER = 54,
    LIGHT_BRIEF = 55,
    LIGHT_SETTING = 56,
    LIGHT_LOCK = 57,
    LIGHT_LAYER = 58,          // + layer
    LIGHT_BACKLIGHT_1 = 87,    // + strip position, layer 1
    LIGHT_BACKLIGHT_2 = 100,   // + strip position, layer 2
    LIGHT_MUTE_GROUP = 113,    // + group 0-3
};

enum panel_key_code : int {
    KEY_STRIP_SELECT = 0,      // 0-12
    KEY_MAIN_SELECT = 13,
    KEY_FX_SELECT = 14,        // 14, 15
    KEY_MUTE = 16,             // 16-28
    KEY_MAIN_MUTE = 29,
    KEY_FX_MUTE = 30,          // 30, 31
    KEY_SOLO = 32,             // 32-44
    KEY_MAIN_SOLO = 45,
    KEY_FX_SOLO = 46,          // 46, 47
    KEY_SCENE = 50,            // 50-53: scene 1-4
    KEY_PLAYER = 54,
    KEY_BRIEF = 55,
    KEY_SETTING = 56,
    KEY_LOCK = 57,
    KEY_LAYER = 58,
    KEY_LAYER_1 = 59,          // 59, 60
    KEY_MUTE_GROUP = 62,       // 62-65: mute group 1-4
};

// The pages the panel lights and opens, by the page manager's numbers.
enum panel_page : int {
    PANEL_PAGE_NONE = 0,
    PANEL_PAGE_BRIEF = 3,
    PANEL_PAGE_INPUT = 5,
    PANEL_PAGE_EFX = 6,
    PANEL_PAGE_OUTPUT = 7,
    PANEL_PAGE_DCA = 8,
    PANEL_PAGE_PLAYER = 9,
    PANEL_PAGE_SETTING = 10,
};

constexpr int SCENE_CONFIRM_SAVE = 0;
constexpr int SCENE_CONFIRM_CALL = 1;

struct panel_hooks {
    // The screen: the current fader layer (0 or 1), the page shown inside
    // home (a panel_page, PANEL_PAGE_NONE for any other), and the channel of
    // the channel page shown (false when none).
    std::function<int()> current_layer;
    std::function<int()> shown_page;
    std::function<bool(int& chan_type, int& channel)> shown_channel;
    // The lock dialog holds the screen; the mixer has locked the scene keys.
    std::function<bool()> screen_locked;
    std::function<bool()> scene_keys_locked;
    // The lock mode in force, and its change (stored by the shell, which
    // puts up or removes the lock overlay).
    std::function<int()> lock_mode;
    std::function<void(int)> lock_mode_set;
    // Page navigation.
    std::function<void(int chan_type, int channel)> open_strip;
    std::function<void()> open_brief;
    std::function<void()> open_player;
    std::function<void()> open_settings;
    std::function<void()> layer_key;             // the layer page, or its next view
    std::function<void(int layer)> select_layer;
    // Page messages 3 (key code) and 4 (encoder, step) to the root, delivered.
    std::function<void(uint16_t code)> pass_key;
    std::function<void(int index, int step)> pass_encoder;
    // The scenes page's confirmation (SCENE_CONFIRM_CALL or _SAVE, scene
    // 1-16); `confirmed` runs when the operator accepts and the work starts.
    std::function<void(int kind, int scene, std::function<void()> confirmed)> scene_confirm;
    // True while that confirmation is on screen: the keys that open it wait.
    std::function<bool()> confirm_open;
    // True for a light that a blink of the screen's own drives (the player's
    // media key while the mixer records): computing the lights leaves it.
    std::function<bool(int light)> light_held;
};

struct panel_surface {
    panel_surface(timer_list& timers, param_store& store, sync_engine& engine, const link_options& options);
    panel_surface(const panel_surface&) = delete;
    panel_surface& operator=(const panel_surface&) = delete;

    timer_list& timers;
    param_store& store;
    sync_engine& engine;
    const link_options& options;
    panel_hooks hooks;

    uint16_t light_words[PANEL_LIGHT_WORDS] = {};
    bool light_changed[PANEL_LIGHT_WORDS] = {};
    timer_id light_send_timer = TIMER_NONE;
    timer_id light_update_timer = TIMER_NONE;

    uint16_t positions[PANEL_SLOT_COUNT] = {};
    sync_set<PANEL_SLOT_ITEMS> slot_write;

    timer_id lock_blink_timer = TIMER_NONE;
    timer_id scene_blink_timer = TIMER_NONE;
    int scene_blink_left = 0;        // ticks still to run
    int scene_blink_light = -1;      // the light being blinked
    timer_id mute_blink_timer = TIMER_NONE;
    bool mute_blink_phase = false;

    uint32_t key_window_start = 0;   // key events from the link: the window's
    int keys_in_window = 0;          // start, the keys taken in it and those
    int keys_dropped = 0;            // dropped as faster than a hand
};

// Lights and fader traffic leave the surface only on the mixer itself or
// with the panel taken over.
bool panel_traffic_allowed(const panel_surface& p);

bool panel_light(const panel_surface& p, int n);
void panel_light_set(panel_surface& p, int n, bool on);
void panel_light_force(panel_surface& p, int n, bool on);
// Clears every light, marks every word, then computes each light (all sent).
void panel_lights_refresh(panel_surface& p);
// Computes each light; only changes are sent.
void panel_lights_update(panel_surface& p);
// Fader positions of the current layer and the main output (panel taken over
// and every value read).
void panel_table_refresh(panel_surface& p);
void panel_apply_lock_mode(panel_surface& p, int mode);

void panel_key(panel_surface& p, uint16_t code);
void panel_fader(panel_surface& p, int slot, uint16_t value);
void panel_encoder(panel_surface& p, int index, uint16_t value);

// Panel slot send phase of the engine: pending slots as one command 99.
void panel_slot_phase(panel_surface& p);
// Commands 96 (events) and 99 (slot acknowledgements).
void panel_frame(panel_surface& p, uint8_t cmd, const uint8_t* payload, size_t len);
// The store's hook for every write (from_write) and every report.
void panel_param_hook(panel_surface& p, param_id id, bool from_write);
// A value the mixer changed (command 37) with the panel taken over.
void panel_mirror(panel_surface& p, param_id id, uint16_t value);
// The panel slot that shows id's value: 13 for the main fader, the strip
// position of a channel's fader in the current layer, or -1.
int panel_slot_of(const panel_surface& p, param_id id);
// The channel at strip position pos of the current layer.
bool panel_channel_at(const panel_surface& p, int pos, int& chan_type, int& channel);

// Connects the panel to the engine's and the store's hooks.
void panel_connect(panel_surface& p);
