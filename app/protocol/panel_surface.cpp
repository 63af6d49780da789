/*
 * Turns the parameter store and the screen's state into the control panel's light words and fader
 * positions, and turns the panel's key, fader and encoder events into parameter writes and screen
 * hooks. Light changes collect in light_words with a changed flag per word and leave as one frame
 * a short timer later. Fader positions go into positions and the slot_write set, which the
 * engine's panel phase drains and the panel's echoes acknowledge. Incoming frames enter through
 * panel_frame, which limits the key rate and dispatches by pair id. Blink timers for scenes, mute
 * groups and the lock own their lights, so recomputing the lights skips those. panel_connect wires
 * these entry points into the engine's and the store's hooks, capturing the surface by reference.
 */
#include "app/protocol/panel_surface.h"

#include <cstdio>

#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/protocol/layers.h"

namespace {

constexpr int LEVEL_KIND = 15;        // a fader level without flag bits
constexpr int LEVEL_FLAGS_KIND = 16;  // a fader level with flags in bits 14-15
// Only mute groups 0-3 have lights and take part in the group blink.
constexpr int MUTE_GROUPS_LIT = 4;

// Runs an optional std::function hook and does nothing when it is empty.
template <class F>
void call(const F& f)
{
    if (f)
        f();
}

// Fallbacks for unset hooks: layer 0, no page shown, free lock mode and an unlocked screen.
int current_layer(const panel_surface& p) { return p.hooks.current_layer ? p.hooks.current_layer() : 0; }
int shown_page(const panel_surface& p) { return p.hooks.shown_page ? p.hooks.shown_page() : PANEL_PAGE_NONE; }
int lock_mode(const panel_surface& p) { return p.hooks.lock_mode ? p.hooks.lock_mode() : LOCK_FREE; }
bool screen_locked(const panel_surface& p) { return p.hooks.screen_locked && p.hooks.screen_locked(); }

bool blink_running(const panel_surface& p, timer_id t) { return timer_running(p.timers, t); }

// Stops the timer and clears the caller's id, so later checks and stops on that id find no timer.
void stop_timer(panel_surface& p, timer_id& t)
{
    timer_stop(p.timers, t);
    t = TIMER_NONE;
}

// ---------------------------------------------------------------------------
// Lights

void light_send(panel_surface& p)
{
    // The timer that called this has fired, so its id is dropped and the next light change starts
    // a new one.
    p.light_send_timer = TIMER_NONE;
    uint8_t payload[4 * PANEL_LIGHT_WORDS];
    size_t n = 0;
    // Each changed 16-bit word goes out as a pair: id PANEL_ID_LIGHTS plus the word index, then
    // the word. Unchanged words are left out, so at most 8 pairs (32 bytes) are sent.
    for (int w = 0; w < PANEL_LIGHT_WORDS; ++w) {
        if (!p.light_changed[w])
            continue;
        // Flags are cleared even when traffic is not allowed, so those changes are never sent
        // later.
        p.light_changed[w] = false;
        put_be16(payload + n, static_cast<uint16_t>(PANEL_ID_LIGHTS + w));
        put_be16(payload + n + 2, p.light_words[w]);
        n += 4;
    }
    if (n > 0 && panel_traffic_allowed(p))
        link_send_frame(p.engine, CMD_PANEL, payload, n);
}

// Light n lives in word n/16 at bit n%16; for example, light 57 is bit 9 of word 3. An
// out-of-range n is ignored, and an unchanged light is skipped unless force is set.
void light_write(panel_surface& p, int n, bool on, bool force)
{
    if (n < 0 || n >= PANEL_LIGHT_COUNT)
        return;
    uint16_t& word = p.light_words[n / 16];
    const uint16_t bit = static_cast<uint16_t>(1u << (n % 16));
    const bool was = (word & bit) != 0;
    if (was == on && !force)
        return;
    word = on ? static_cast<uint16_t>(word | bit) : static_cast<uint16_t>(word & ~bit);
    p.light_changed[n / 16] = true;
    // One frame for every change within the next 50 ms.
    if (!timer_running(p.timers, p.light_send_timer))
        p.light_send_timer = timer_start(p.timers, PANEL_LIGHT_SEND_MS, [&p] { light_send(p); });
}

// Flips the shared phase and drives each enabled group's light to it, so all lit group lights
// blink together. Groups that are off keep the state lights_compute gave them.
void mute_blink_tick(panel_surface& p)
{
    p.mute_blink_phase = !p.mute_blink_phase;
    for (int g = 0; g < MUTE_GROUPS_LIT; ++g)
        if (param_get(p.store, param_id_of(CHAN_MUTE_GROUP, g, CODE_MUTE_GROUP_ON)) != 0)
            panel_light_set(p, LIGHT_MUTE_GROUP + g, p.mute_blink_phase);
}

// Inverts the lock light's current state on each tick.
void lock_blink_tick(panel_surface& p) { panel_light_set(p, LIGHT_LOCK, !panel_light(p, LIGHT_LOCK)); }

void scene_lights_current(panel_surface& p, std::bitset<PANEL_LIGHT_COUNT>& lit)
{
    // Only scenes 1-4 have a light; any other current scene lights none.
    const uint16_t scene = param_get(p.store, ID_SCENE_CURRENT);
    if (scene >= 1 && scene <= 4)
        lit.set(static_cast<size_t>(LIGHT_SCENE + scene - 1));
}

void scene_blink_tick(panel_surface& p)
{
    // scene_blink_left starts at PANEL_SCENE_BLINK_TICKS (10). Ticks bring it to 9 (off), 8 (on),
    // and so on. The tick that reaches 0 ends the blink, making ten ticks in all.
    if (--p.scene_blink_left > 0) {
        // Off on the first tick, alternating after it.
        const bool on = (PANEL_SCENE_BLINK_TICKS - p.scene_blink_left) % 2 == 0;
        panel_light_set(p, p.scene_blink_light, on);
        return;
    }
    // When the blink ends, the four scene lights are set from the current scene value, since the
    // blink owned them while it ran.
    stop_timer(p, p.scene_blink_timer);
    p.scene_blink_light = -1;
    std::bitset<PANEL_LIGHT_COUNT> lit;
    scene_lights_current(p, lit);
    for (int k = 0; k < 4; ++k)
        panel_light_set(p, LIGHT_SCENE + k, lit.test(static_cast<size_t>(LIGHT_SCENE + k)));
}

// scene is 1-4 here, because callers derive it from keys KEY_SCENE to KEY_SCENE+3. All scene
// lights go dark and the chosen one starts lit; any blink already running is replaced.
void scene_blink_start(panel_surface& p, int scene)
{
    for (int k = 0; k < 4; ++k)
        panel_light_set(p, LIGHT_SCENE + k, false);
    p.scene_blink_light = LIGHT_SCENE + scene - 1;
    p.scene_blink_left = PANEL_SCENE_BLINK_TICKS;
    panel_light_set(p, p.scene_blink_light, true);
    stop_timer(p, p.scene_blink_timer);
    p.scene_blink_timer = timer_start_repeating(p.timers, PANEL_SCENE_BLINK_MS, [&p] { scene_blink_tick(p); });
}

// Sets mute_light and solo_light in lit from the channel's on word and its solo state. It only
// ever sets bits and never clears them.
void strip_lights(panel_surface& p, int chan_type, int channel, int mute_light, int solo_light,
                  std::bitset<PANEL_LIGHT_COUNT>& lit)
{
    const uint16_t on = param_get(p.store, param_id_of(chan_type, channel, CODE_ON));
    // A DCA's word is a mute switch; every other channel's is an on switch.
    if (chan_type == CHAN_DCA ? on != 0 : on == 0)
        lit.set(static_cast<size_t>(mute_light));
    if (chan_solo_active(p.store, chan_type, channel))
        lit.set(static_cast<size_t>(solo_light));
}

// Every light as the surface's state says it should be. Lights that a
// running blink owns keep their state.
std::bitset<PANEL_LIGHT_COUNT> lights_compute(panel_surface& p, std::bitset<PANEL_LIGHT_COUNT>& keep)
{
    // keep collects the lights the caller must not write. lit holds everything else, where an
    // unset bit means off.
    std::bitset<PANEL_LIGHT_COUNT> lit;
    const int layer = current_layer(p);
    const int page = shown_page(p);

    // 1. Select lights.
    int type = 0, channel = 0;
    const bool strip_page = page == PANEL_PAGE_INPUT || page == PANEL_PAGE_EFX || page == PANEL_PAGE_OUTPUT ||
                            page == PANEL_PAGE_DCA;
    // Only a channel page lights a select key. The hook fills type and channel, and returns false
    // when no channel is shown.
    if (strip_page && p.hooks.shown_channel && p.hooks.shown_channel(type, channel)) {
        if (type == CHAN_OUTPUT && channel == OUTPUT_MAIN_LEFT)
            lit.set(LIGHT_MAIN_SELECT);
        else if (type == CHAN_FX && (channel == 0 || channel == 1))
            lit.set(static_cast<size_t>(LIGHT_FX_SELECT + channel));
        else if (chan_valid(type, channel)) {
            // The slot table gives both channels of a stereo strip its position.
            int pos = POSITION_NONE;
            // A channel on the other layer, or at a position beyond 12, lights no select key.
            if (layer_of_slot(chan_slot_of(type, channel), &pos) == layer && pos < PANEL_STRIPS)
                lit.set(static_cast<size_t>(LIGHT_SELECT + pos));
        }
    }

    // 2. Page lights.
    if (page == PANEL_PAGE_BRIEF)
        lit.set(LIGHT_BRIEF);
    else if (page == PANEL_PAGE_SETTING)
        lit.set(LIGHT_SETTING);
    else if (page == PANEL_PAGE_PLAYER)
        lit.set(LIGHT_PLAYER);

    // 3. Scene light.
    if (blink_running(p, p.scene_blink_timer))
        for (int k = 0; k < 4; ++k)
            keep.set(static_cast<size_t>(LIGHT_SCENE + k));
    else
        scene_lights_current(p, lit);

    // 4. Mute groups.
    bool any_group = false;
    for (int g = 0; g < MUTE_GROUPS_LIT; ++g)
        if (param_get(p.store, param_id_of(CHAN_MUTE_GROUP, g, CODE_MUTE_GROUP_ON)) != 0) {
            any_group = true;
            lit.set(static_cast<size_t>(LIGHT_MUTE_GROUP + g));
        }
    // Computing the lights also starts the mute-group blink when any of groups 0-3 is on, and
    // stops it when none is. So this function changes timer state as well as reading it.
    if (any_group) {
        if (!blink_running(p, p.mute_blink_timer))
            p.mute_blink_timer =
                timer_start_repeating(p.timers, PANEL_MUTE_GROUP_BLINK_MS, [&p] { mute_blink_tick(p); });
    } else {
        stop_timer(p, p.mute_blink_timer);
    }

    // 5. Layer lights.
    const int backlight = layer == 0 ? LIGHT_BACKLIGHT_1 : LIGHT_BACKLIGHT_2;
    // Layer 0 lights LIGHT_LAYER and backlights 87-99; any other layer lights LIGHT_LAYER+1 and
    // backlights 100-112.
    lit.set(static_cast<size_t>(LIGHT_LAYER + (layer == 0 ? 0 : 1)));
    for (int pos = 0; pos < PANEL_STRIPS; ++pos)
        lit.set(static_cast<size_t>(backlight + pos));

    // 6. Strip lights.
    for (int pos = 0; pos < PANEL_STRIPS; ++pos)
        if (panel_channel_at(p, pos, type, channel))
            strip_lights(p, type, channel, LIGHT_MUTE + pos, LIGHT_SOLO + pos, lit);

    // 7. Fixed strips.
    for (int fx = 0; fx < 2; ++fx)
        strip_lights(p, CHAN_FX, fx, LIGHT_FX_MUTE + fx, LIGHT_FX_SOLO + fx, lit);
    // The main strip's lights follow OUTPUT_MAIN_LEFT, the same channel the main select, mute and
    // solo keys act on.
    strip_lights(p, CHAN_OUTPUT, OUTPUT_MAIN_LEFT, LIGHT_MAIN_MUTE, LIGHT_MAIN_SOLO, lit);

    // 8. Lock.
    const int mode = lock_mode(p);
    // Media-only mode holds the lock light on. While locked with the blink running, the blink owns
    // the light and it is kept.
    if (mode == LOCK_MEDIA_ONLY)
        lit.set(LIGHT_LOCK);
    else if (mode == LOCK_LOCKED && blink_running(p, p.lock_blink_timer))
        keep.set(LIGHT_LOCK);
    // Lights the screen blinks itself are kept too; the hook is asked once for each of the 118
    // lights.
    if (p.hooks.light_held)
        for (int n = 0; n < PANEL_LIGHT_COUNT; ++n)
            if (p.hooks.light_held(n))
                keep.set(static_cast<size_t>(n));
    return lit;
}

// Writes every light that is not kept. With force, each one is marked changed and resent;
// otherwise only differences are written.
void lights_apply(panel_surface& p, bool force)
{
    std::bitset<PANEL_LIGHT_COUNT> keep;
    const std::bitset<PANEL_LIGHT_COUNT> lit = lights_compute(p, keep);
    for (int n = 0; n < PANEL_LIGHT_COUNT; ++n) {
        if (keep.test(static_cast<size_t>(n)))
            continue;
        light_write(p, n, lit.test(static_cast<size_t>(n)), force);
    }
}

// ---------------------------------------------------------------------------
// Panel table

void slot_store(panel_surface& p, int slot, uint16_t value)
{
    // Only the 14 position bits are stored, and the slot is marked in slot_write for the engine's
    // send phase.
    p.positions[slot] = value & PANEL_POSITION_MASK;
    p.slot_write.mark(static_cast<size_t>(slot));
}

// ---------------------------------------------------------------------------
// Keys

bool key_allowed(const panel_surface& p, int key, bool long_press)
{
    // In media-only mode, only solo keys 32-47, player, brief, lock and the two layer-select keys
    // pass. In locked mode, only a long press of the lock key passes, and that is the way out of
    // the lock.
    switch (lock_mode(p)) {
    case LOCK_MEDIA_ONLY:
        return (key >= KEY_SOLO && key <= KEY_FX_SOLO + 1) || key == KEY_PLAYER || key == KEY_BRIEF ||
               key == KEY_LOCK || key == KEY_LAYER_1 || key == KEY_LAYER_1 + 1;
    case LOCK_LOCKED:
        return key == KEY_LOCK && long_press;
    default:
        return true;
    }
}

void toggle_mute(panel_surface& p, int chan_type, int channel)
{
    // Flipping CODE_ON between 0 and 1 toggles the mute light for DCAs and for other channels
    // alike, since strip_lights reads the word with the matching sense.
    const param_id id = param_id_of(chan_type, channel, CODE_ON);
    param_set(p.store, id, param_get(p.store, id) == 0 ? 1 : 0);
}

void set_lock_mode(panel_surface& p, int mode)
{
    // Applies the lock's light, timer and hook first, then records the mode in ID_LOCK_MODE.
    panel_apply_lock_mode(p, mode);
    param_set_quiet(p.store, ID_LOCK_MODE, static_cast<uint16_t>(mode));
}

void scene_key(panel_surface& p, int scene, bool save)
{
    // Without a confirmation hook, scene keys do nothing. The blink starts only from the confirmed
    // callback, which captures p by reference.
    if (!p.hooks.scene_confirm)
        return;
    p.hooks.scene_confirm(save ? SCENE_CONFIRM_SAVE : SCENE_CONFIRM_CALL, scene, [&p, scene, save] {
        if (save)
            std::printf("save scene %d\n", scene);
        scene_blink_start(p, scene);
    });
}

void long_press(panel_surface& p, int key)
{
    // A long press of scene key k saves scene k+1 after confirmation. A long press of lock toggles
    // between free and locked, and does nothing in media-only mode.
    if (key >= KEY_SCENE && key < KEY_SCENE + 4) {
        scene_key(p, key - KEY_SCENE + 1, true);
    } else if (key == KEY_LOCK) {
        const int mode = lock_mode(p);
        if (mode == LOCK_MEDIA_ONLY)
            return;
        set_lock_mode(p, mode == LOCK_FREE ? LOCK_LOCKED : LOCK_FREE);
        // Leaving the lock refills the fader table from the current layer.
        if (mode == LOCK_LOCKED)
            panel_table_refresh(p);
    }
}

// Key events at the pace of a hand pass; a burst beyond it (a faulty or
// hostile link) is dropped so that it cannot keep the screen busy. The
// console counts what was dropped once the window is over.
bool key_at_hand_pace(panel_surface& p)
{
    // Without a clock, now stays 0.
    const uint32_t now = p.timers.clock ? p.timers.clock->now_ms() : 0;
    // A window lasts PANEL_KEY_WINDOW_MS (250 ms) from the event that opened it. The first event
    // after that resets the counts and reports the drops of the window that just ended.
    if (ms_since(now, p.key_window_start) >= PANEL_KEY_WINDOW_MS) {
        if (p.keys_dropped > 0)
            std::printf("panel: %d key events faster than a hand dropped\n", p.keys_dropped);
        p.key_window_start = now;
        p.keys_in_window = 0;
        p.keys_dropped = 0;
    }
    // Up to 8 keys pass per window. For example, a ninth and a tenth key within 250 ms are dropped
    // and reported as 2 when the next window opens.
    if (p.keys_in_window < PANEL_KEYS_PER_WINDOW) {
        ++p.keys_in_window;
        return true;
    }
    ++p.keys_dropped;
    return false;
}

void pass_key(panel_surface& p, uint16_t code)
{
    if (p.hooks.pass_key)
        p.hooks.pass_key(code);
}

void short_press(panel_surface& p, int key, uint16_t code)
{
    int type = 0, channel = 0;
    // Select keys 0-12 open the strip's channel page. A key at an empty position goes to the
    // screen as a plain key instead.
    if (key >= KEY_STRIP_SELECT && key < KEY_STRIP_SELECT + PANEL_STRIPS) {
        if (!panel_channel_at(p, key - KEY_STRIP_SELECT, type, channel)) {
            pass_key(p, code);
            return;
        }
        if (p.hooks.open_strip)
            p.hooks.open_strip(type, channel);
        // The select light is updated at once rather than waiting for the delayed update.
        panel_lights_update(p);
    } else if (key == KEY_MAIN_SELECT || key == KEY_FX_SELECT || key == KEY_FX_SELECT + 1) {
        // Main and effect select also pass the key code on after opening the strip.
        if (p.hooks.open_strip) {
            if (key == KEY_MAIN_SELECT)
                p.hooks.open_strip(CHAN_OUTPUT, OUTPUT_MAIN_LEFT);
            else
                p.hooks.open_strip(CHAN_FX, key - KEY_FX_SELECT);
        }
        panel_lights_update(p);
        pass_key(p, code);
    } else if (key >= KEY_MUTE && key < KEY_MUTE + PANEL_STRIPS) {
        // Mute and solo keys at an empty strip position do nothing.
        if (panel_channel_at(p, key - KEY_MUTE, type, channel))
            toggle_mute(p, type, channel);
    } else if (key == KEY_MAIN_MUTE) {
        toggle_mute(p, CHAN_OUTPUT, OUTPUT_MAIN_LEFT);
    } else if (key == KEY_FX_MUTE || key == KEY_FX_MUTE + 1) {
        toggle_mute(p, CHAN_FX, key - KEY_FX_MUTE);
    } else if (key >= KEY_SOLO && key < KEY_SOLO + PANEL_STRIPS) {
        if (panel_channel_at(p, key - KEY_SOLO, type, channel))
            chan_toggle_solo(p.store, type, channel);
    } else if (key == KEY_MAIN_SOLO) {
        chan_toggle_solo(p.store, CHAN_OUTPUT, OUTPUT_MAIN_LEFT);
    } else if (key == KEY_FX_SOLO || key == KEY_FX_SOLO + 1) {
        chan_toggle_solo(p.store, CHAN_FX, key - KEY_FX_SOLO);
    } else if (key >= KEY_SCENE && key < KEY_SCENE + 4) {
        scene_key(p, key - KEY_SCENE + 1, false);
    } else if (key == KEY_PLAYER) {
        // Page keys refresh all lights so the page lights follow at once; brief also refreshes the
        // fader table.
        call(p.hooks.open_player);
        panel_lights_refresh(p);
    } else if (key == KEY_BRIEF) {
        call(p.hooks.open_brief);
        panel_lights_refresh(p);
        panel_table_refresh(p);
    } else if (key == KEY_SETTING) {
        call(p.hooks.open_settings);
        panel_lights_refresh(p);
    } else if (key == KEY_LOCK) {
        // A short lock press toggles between free and media-only. While locked it does nothing
        // here, because key_allowed already rejects it.
        const int mode = lock_mode(p);
        if (mode != LOCK_LOCKED)
            set_lock_mode(p, mode == LOCK_FREE ? LOCK_MEDIA_ONLY : LOCK_FREE);
    } else if (key == KEY_LAYER) {
        call(p.hooks.layer_key);
    } else if (key == KEY_LAYER_1 || key == KEY_LAYER_1 + 1) {
        // Keys 59 and 60 select layers 0 and 1.
        if (p.hooks.select_layer)
            p.hooks.select_layer(key - KEY_LAYER_1);
    } else if (key >= KEY_MUTE_GROUP && key < KEY_MUTE_GROUP + 4) {
        // Mute group keys 62-65 toggle groups 0-3 in the store.
        const param_id id = param_id_of(CHAN_MUTE_GROUP, key - KEY_MUTE_GROUP, CODE_MUTE_GROUP_ON);
        param_set(p.store, id, param_get(p.store, id) == 0 ? 1 : 0);
    } else {
        pass_key(p, code);
    }
}

}  // namespace

panel_surface::panel_surface(timer_list& t, param_store& s, sync_engine& e, const link_options& o)
    : timers(t), store(s), engine(e), options(o)
{
}

// Either option alone opens traffic to the panel. With neither set, lights and slots are still
// tracked but not sent.
bool panel_traffic_allowed(const panel_surface& p) { return p.options.local_device || p.options.take_over_panel; }

bool panel_light(const panel_surface& p, int n)
{
    // Reads light_words, so it reports what was last written, which may not have been sent yet.
    return n >= 0 && n < PANEL_LIGHT_COUNT && (p.light_words[n / 16] >> (n % 16) & 1u) != 0;
}

void panel_light_set(panel_surface& p, int n, bool on) { light_write(p, n, on, false); }
void panel_light_force(panel_surface& p, int n, bool on) { light_write(p, n, on, true); }

void panel_lights_refresh(panel_surface& p)
{
    std::bitset<PANEL_LIGHT_COUNT> keep;
    lights_compute(p, keep);   // only to learn which lights a blink owns
    // Every light not owned by a blink is cleared, so the forced apply writes each one from off.
    for (int n = 0; n < PANEL_LIGHT_COUNT; ++n)
        if (!keep.test(static_cast<size_t>(n)))
            p.light_words[n / 16] &= static_cast<uint16_t>(~(1u << (n % 16)));
    // All words are marked, so even a word holding only kept lights is sent.
    for (bool& c : p.light_changed)
        c = true;
    lights_apply(p, true);
}

void panel_lights_update(panel_surface& p)
{
    // Any pending delayed update is cancelled, since this call covers it.
    stop_timer(p, p.light_update_timer);
    lights_apply(p, false);
}

void panel_table_refresh(panel_surface& p)
{
    // Nothing is stored until the store has read every value and the panel has been taken over.
    if (!p.store.read_finished || !p.options.take_over_panel)
        return;
    for (int pos = 0; pos < PANEL_STRIPS; ++pos) {
        int type = 0, channel = 0;
        const bool held = panel_channel_at(p, pos, type, channel);
        // An empty strip position is shown at 0.
        slot_store(p, pos, held ? param_get(p.store, param_id_of(type, channel, CODE_FADER)) : 0);
    }
    slot_store(p, PANEL_SLOT_MAIN, param_get(p.store, ID_MAIN_FADER));
}

void panel_apply_lock_mode(panel_surface& p, int mode)
{
    // Locked mode starts the lock blink if it is not already running. Free and media-only modes
    // stop the blink and set the lock light, which is lit only in media-only mode.
    if (mode == LOCK_LOCKED) {
        if (!timer_running(p.timers, p.lock_blink_timer))
            p.lock_blink_timer =
                timer_start_repeating(p.timers, PANEL_LOCK_BLINK_MS, [&p] { lock_blink_tick(p); });
    } else {
        stop_timer(p, p.lock_blink_timer);
        panel_light_set(p, LIGHT_LOCK, mode == LOCK_MEDIA_ONLY);
    }
    // The shell keeps the mode and puts the lock overlay up or takes it down.
    if (p.hooks.lock_mode_set)
        p.hooks.lock_mode_set(mode);
}

void panel_key(panel_surface& p, uint16_t code)
{
    // Bit 15 marks a long press, and the low 15 bits are the key number.
    const int key = code & 0x7FFF;
    const bool long_pressed = (code & PANEL_LONG_PRESS) != 0;
    // Every key is ignored while a scene blink runs or the lock dialog holds the screen.
    if (blink_running(p, p.scene_blink_timer) || screen_locked(p))
        return;
    if (!key_allowed(p, key, long_pressed))
        return;
    // Scene keys are dropped while a confirmation is already on screen, so no second dialog opens
    // over it.
    if (key >= KEY_SCENE && key < KEY_SCENE + 4 && p.hooks.confirm_open && p.hooks.confirm_open())
        return;
    if (key >= KEY_SCENE && key < KEY_SCENE + 4 && p.hooks.scene_keys_locked && p.hooks.scene_keys_locked()) {
        std::printf("scene key is locked!\n");
        return;
    }
    if (long_pressed)
        long_press(p, key);
    else
        short_press(p, key, code);
}

void panel_fader(panel_surface& p, int slot, uint16_t value)
{
    // Slot 14 is ignored, as are all fader moves while the screen is locked or the lock mode is
    // locked.
    if (slot == PANEL_STRIPS + 1 || screen_locked(p) || lock_mode(p) == LOCK_LOCKED)
        return;
    param_id id = PARAM_ID_NONE;
    if (slot == PANEL_SLOT_MAIN) {
        id = ID_MAIN_FADER;
    } else if (slot >= 0 && slot < PANEL_STRIPS) {
        int type = 0, channel = 0;
        // A fader at an empty strip position changes nothing. Slots outside 0-13 leave id as
        // PARAM_ID_NONE and return below.
        if (!panel_channel_at(p, slot, type, channel))
            return;
        id = param_id_of(type, channel, CODE_FADER);
    }
    if (id == PARAM_ID_NONE)
        return;
    // A fader position has 14 bits: anything above them would land in a
    // level word's flag bits.
    const uint16_t pos = value & PANEL_POSITION_MASK;
    const int kind = param_kind_of(id);
    // For a kind-16 id, the stored word's LEVEL_FLAGS bits are kept and only the position changes.
    // Other kinds take the 14-bit position as the whole word.
    const uint16_t word = kind == LEVEL_FLAGS_KIND
                              ? static_cast<uint16_t>((param_get(p.store, id) & LEVEL_FLAGS) | pos)
                              : pos;
    param_set(p.store, id, word);
    // The panel put the fader there: its position is not sent back.
    const int s = panel_slot_of(p, id);
    if (s >= 0)
        p.slot_write.ack(static_cast<size_t>(s));
}

void panel_encoder(panel_surface& p, int index, uint16_t value)
{
    if (screen_locked(p) || lock_mode(p) != LOCK_FREE)
        return;
    // Only direction counts: any value of 1 or more steps up by one, and 0 steps down.
    const int step = value >= 1 ? 1 : -1;
    // Encoders 0 and 1 step the two effect returns' faders here; any other index goes to the
    // screen.
    if (index == 0 || index == 1)
        param_step(p.store, param_id_of(CHAN_FX, index, CODE_FADER), step, STEP_LEVEL);
    else if (p.hooks.pass_encoder)
        p.hooks.pass_encoder(index, step);
}

void panel_slot_phase(panel_surface& p)
{
    if (!p.slot_write.pending)
        return;
    uint16_t slots[LINK_BATCH];
    sync_scan scan;
    // Slots are collected even when traffic is not allowed, and are then not sent.
    sync_collect(p.slot_write, link_retry_time(p.engine), slots, LINK_BATCH, LINK_BATCH, scan);
    if (scan.out == 0 || !panel_traffic_allowed(p))
        return;
    uint8_t payload[4 * LINK_BATCH];
    for (int k = 0; k < scan.out; ++k) {
        put_be16(payload + 4 * k, static_cast<uint16_t>(PANEL_ID_SLOT + slots[k]));
        // Slot numbers past the 51-entry table, which the 64-item set can still hold, send 0.
        put_be16(payload + 4 * k + 2, slots[k] < PANEL_SLOT_COUNT ? p.positions[slots[k]] : 0);
    }
    link_send_frame(p.engine, CMD_PANEL, payload, 4 * static_cast<size_t>(scan.out));
}

void panel_frame(panel_surface& p, uint8_t cmd, const uint8_t* payload, size_t len)
{
    // The payload is read as 4-byte id/value pairs, and a trailing part shorter than 4 bytes is
    // ignored.
    for (size_t k = 0; k + 4 <= len; k += 4) {
        const uint16_t id = be16(payload + k);
        const uint16_t value = be16(payload + k + 2);
        if (cmd == CMD_PANEL) {
            const int slot = id - PANEL_ID_SLOT;
            // A slot is acknowledged only when the echo matches the value still stored. A stale
            // echo that arrives after a newer position leaves the slot pending.
            if (slot >= 0 && slot < PANEL_SLOT_COUNT && p.positions[slot] == value)
                p.slot_write.ack(static_cast<size_t>(slot));
        } else if (cmd == CMD_PANEL_EVENTS) {
            if (id == PANEL_ID_KEY) {
                // Only keys are held to the hand pace; faders and encoders are not limited.
                if (key_at_hand_pace(p))
                    panel_key(p, value);
            } else if (id >= PANEL_ID_FADER && id < PANEL_ID_FADER + PANEL_SLOT_COUNT) {
                panel_fader(p, id - PANEL_ID_FADER, value);
            } else if (id >= PANEL_ID_ENCODER && id < PANEL_ID_ENCODER + PANEL_ENCODER_COUNT) {
                panel_encoder(p, id - PANEL_ID_ENCODER, value);
            }
        }
    }
}

void panel_param_hook(panel_surface& p, param_id id, bool from_write)
{
    // Any change to a parameter of types CHAN_INPUT through CHAN_MUTE_GROUP schedules one light
    // update 50 ms later. Further changes within that time join the same update.
    const int type = param_type_of(id);
    if (type >= CHAN_INPUT && type <= CHAN_MUTE_GROUP && panel_traffic_allowed(p) &&
        !timer_running(p.timers, p.light_update_timer))
        p.light_update_timer = timer_start(p.timers, PANEL_LIGHT_UPDATE_MS, [&p] {
            // The id is cleared before the update, so the update's stop_timer has nothing left to
            // stop.
            p.light_update_timer = TIMER_NONE;
            panel_lights_update(p);
        });
    // Only writes are mirrored into the fader table, not reports, and only with the panel taken
    // over.
    if (from_write && p.options.take_over_panel)
        panel_mirror(p, id, param_get(p.store, id));
}

void panel_mirror(panel_surface& p, param_id id, uint16_t value)
{
    const int slot = panel_slot_of(p, id);
    if (slot >= 0)
        slot_store(p, slot, value);
}

int panel_slot_of(const panel_surface& p, param_id id)
{
    if (id == ID_MAIN_FADER)
        return PANEL_SLOT_MAIN;
    // Kind 15 is a channel's fader and nothing else.
    const int type = param_type_of(id), channel = param_chan_of(id);
    // An id of any kind other than 15, or of a channel that fails chan_valid, has no slot.
    if (param_kind_of(id) != LEVEL_KIND || !chan_valid(type, channel))
        return -1;
    int pos = POSITION_NONE;
    // A channel on the other layer, or at position 13 or beyond, has no slot either.
    if (layer_of_slot(chan_slot_of(type, channel), &pos) != current_layer(p) || pos >= PANEL_STRIPS)
        return -1;
    return pos;
}

bool panel_channel_at(const panel_surface& p, int pos, int& chan_type, int& channel)
{
    // The channel comes from the strip table for the current layer. The output arguments are left
    // untouched when the position is empty.
    const auto c = strip_at_panel_position(current_layer(p), pos);
    if (!c)
        return false;
    chan_type = c->chan_type;
    channel = c->channel;
    return true;
}

void panel_connect(panel_surface& p)
{
    link_hooks& h = p.engine.hooks;
    // Every hook captures p by reference, so p must outlive the engine's and the store's use of
    // these hooks. Calling this again replaces the hooks set before.
    h.panel_phase = [&p] { panel_slot_phase(p); };
    h.panel_frame = [&p](uint8_t cmd, const uint8_t* payload, size_t len) { panel_frame(p, cmd, payload, len); };
    h.panel_mirror = [&p](param_id id, uint16_t value) { panel_mirror(p, id, value); };
    h.panel_refresh = [&p] {
        panel_lights_refresh(p);
        panel_table_refresh(p);
    };
    h.apply_lock_mode = [&p](int mode) { panel_apply_lock_mode(p, mode); };
    p.store.hooks.panel = [&p](param_id id, bool from_write) { panel_param_hook(p, id, from_write); };
}
