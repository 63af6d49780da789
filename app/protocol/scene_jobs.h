// The scene work an operator starts and then watches: the progress of a scene
// call or save, the export of a stored scene into scene-file text, and the
// upload of an imported scene into the mixer. Everything runs on the core
// timers and the engine's transfer operations, and reports through the
// notices and the status overlay of `scene_job_view`; the window side only
// shows them. One instance per surface, beside the scene store.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/protocol/scene_store.h"
#include "app/protocol/sync_engine.h"

constexpr uint32_t SCENE_PROGRESS_TICK_MS = 100;
constexpr int SCENE_PROGRESS_SHOW_TICK = 4;    // the overlay appears at about half a second
constexpr int SCENE_PROGRESS_LAST_TICK = 48;   // from then on a request the store gave up fails
constexpr uint32_t SCENE_DONE_NOTICE_MS = 1000;
constexpr uint32_t SCENE_FAIL_SHOWN_MS = 1000;
constexpr uint32_t SCENE_XFER_TICK_MS = 10;
constexpr uint32_t SCENE_XFER_RESEND_MS = 100;
constexpr uint32_t SCENE_COMMIT_RESEND_MS = 500;
constexpr uint32_t SCENE_XFER_TIMEOUT_MS = 3000;   // without an answer
constexpr uint32_t SCENE_XFER_NOTICE_MS = 2000;
constexpr uint32_t SCENE_BAD_FILE_NOTICE_MS = 1500;
constexpr int SCENE_VALUE_BLOCK = 60;

enum scene_request_kind : int { SCENE_KIND_SAVE = 0, SCENE_KIND_CALL = 1 };

// How the jobs show themselves. Texts arrive translated. Every hook may be empty.
struct scene_job_view {
    std::function<void(const std::string& text, uint16_t color)> overlay_show;
    std::function<void()> overlay_hide;
    std::function<void(const std::string& text)> overlay_set_text;   // without showing it
    std::function<bool()> overlay_visible;
    // A timed notice; a blocking one swallows touches while shown.
    std::function<void(const std::string& text, uint16_t color, uint32_t ms, bool blocking)> notice;
    // An export's scene-file text, for the save dialog.
    std::function<void(std::string text)> exported;
};

struct scene_progress {
    int kind = SCENE_KIND_CALL;
    int scene = 0;   // 1-16 while it runs
    int tick = 0;
    timer_id timer = TIMER_NONE;
    timer_id clear_timer = TIMER_NONE;   // hides a failure text
};

enum class xfer_stage { idle, values, names, title, commit, ending };

// An export (reads) or an upload (writes): one at a time, as both use the
// engine's single transfer state.
struct scene_transfer {
    bool upload = false;
    int scene = 0;                   // the tag, 1-16
    xfer_stage stage = xfer_stage::idle;
    uint16_t start = 0;              // the value block asked for
    uint8_t count = 0;
    int index = 0;                   // the name slot asked for
    uint32_t sent_at = 0;
    uint32_t answered_at = 0;        // the last answer, or the start
    timer_id timer = TIMER_NONE;
};

struct scene_jobs {
    scene_jobs(sync_engine& engine, scene_store& scenes);
    scene_jobs(const scene_jobs&) = delete;
    scene_jobs& operator=(const scene_jobs&) = delete;

    sync_engine& engine;
    scene_store& scenes;
    scene_job_view view;
    scene_progress progress;
    scene_transfer xfer;
};

// Lets transfer answers move a transfer on at once (engine hook).
void scene_jobs_connect(scene_jobs& j);

bool scene_progress_running(const scene_jobs& j);
// A confirmation is refused while a call or save is watched or the store
// still waits for a call.
bool scene_confirm_refused(const scene_jobs& j);
// Asks the store to call (kind 1) or save (kind 0) scene n and watches it:
// the overlay after about half a second, a green notice when confirmed, a red
// failure text once the store has given up.
void scene_progress_start(scene_jobs& j, int kind, int n);

bool scene_transfer_running(const scene_jobs& j);
bool scene_export_running(const scene_jobs& j);
// Reads scene n's values, names and title from the mixer and hands the
// scene-file text to view.exported. False (nothing starts) while a transfer runs.
bool scene_export_start(scene_jobs& j, int n);
// Checks an imported text in order, each failure with its notice; when it
// passes, uploads it into scene n and commits. False when nothing started
// (also while a transfer runs: the caller keeps the text until it ends).
bool scene_import_start(scene_jobs& j, int n, std::string_view text);
