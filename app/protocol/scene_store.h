// The mixer's sixteen scenes as the surface knows them: their names, and the
// call and save requests waiting for the mixer's confirmation. Everything
// travels as link frames in the sync engine's send phases; one instance per
// surface, tests make their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/protocol/sync_set.h"

struct param_store;
struct sync_engine;

constexpr int SCENE_COUNT = 16;
constexpr int SCENE_TRIES = 3;
// Send phases to wait after a try (a try is thus sent every 101 phases).
constexpr int SCENE_RETRY_DELAY = 100;

// A call or a save on its way: scene 0 means none.
struct scene_request {
    uint8_t scene = 0;
    int tries = 0;   // transmissions left
    int delay = 0;   // send phases to wait before the next one
};

struct scene_store {
    std::string names[SCENE_COUNT];   // slot n − 1 holds scene n
    sync_set<SCENE_COUNT> name_read;
    sync_set<SCENE_COUNT> name_write;
    scene_request call;
    scene_request save;
    bool call_done = false;
    bool save_done = false;
    // Set when the store gave up waiting (after the last try's delay).
    bool call_failed = false;
    bool save_failed = false;
    // Page message page_scene_name (n, name) to the visible pages.
    std::function<void(int scene, const std::string& name)> name_changed;
};

// Names every scene with the translation of "模式%d".
void scene_names_default(scene_store& st);

void scene_call(scene_store& st, int n);
// Ignored while a save is pending.
void scene_save(scene_store& st, int n);
int scene_call_pending(const scene_store& st);
int scene_save_pending(const scene_store& st);

// Slot n − 1 for n 1–16, else the empty text.
const std::string& scene_name(const scene_store& st, int n);
// n 1–16: stores at most 31 bytes and marks the name for writing; other n: nothing.
void scene_set_name(scene_store& st, int n, std::string_view text);
// Marks all sixteen names for reading.
void scene_request_names(scene_store& st);
// After the mixer changed scene on its own: the name reads start again for
// every scene except those with a rename still to be sent, which stays pending.
void scene_names_resync(scene_store& st);

// The four send phases, in the engine's order.
void scene_call_phase(scene_store& st, sync_engine& e);
void scene_save_phase(scene_store& st, sync_engine& e);
void scene_name_request_phase(scene_store& st, sync_engine& e);
void scene_name_write_phase(scene_store& st, sync_engine& e);

// Commands 1, 4, 16 and 17 (payload without header and CRC). Returns true
// when a command 1 confirmed the pending call.
bool scene_frame(scene_store& st, param_store& s, uint8_t cmd, const uint8_t* payload, size_t len);

// Plugs the scene store into the engine's hooks.
void scene_store_connect(scene_store& st, sync_engine& e);
