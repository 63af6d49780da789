/*
 * Drives two kinds of scene work on repeating core timers. A call or save goes to the scene store
 * and is polled every SCENE_PROGRESS_TICK_MS until the store reports it done or, after
 * SCENE_PROGRESS_LAST_TICK, no longer has that scene pending. A transfer walks the stages values,
 * names, title and, for an upload only, commit, sending one request per step through the engine's
 * link operations. It moves on when the engine's reply flags show an answer, either from the
 * transfer_reply hook or at the next tick. Both jobs share one overlay, which overlay_claim takes
 * back from a failure text still waiting to be cleared.
 */
#include "app/protocol/scene_jobs.h"

#include <algorithm>

#include "app/protocol/scene_json.h"
#include "app/util/color565.h"
#include "app/util/translate.h"

namespace {

// Scene numbers count from 1, so a progress.scene of 0 can mean that no call or save is being
// watched.
bool scene_valid(int n) { return n >= 1 && n <= SCENE_COUNT; }

uint32_t now(const scene_jobs& j) { return j.engine.clock.now_ms(); }
timer_list& timers(scene_jobs& j) { return j.engine.timers; }

void notice(scene_jobs& j, const char* text, uint16_t color, uint32_t ms, bool blocking = false)
{
    if (j.view.notice)
        j.view.notice(lang_lookup(text), color, ms, blocking);
}

void overlay_show(scene_jobs& j, const std::string& text, uint16_t color)
{
    if (j.view.overlay_show)
        j.view.overlay_show(text, color);
}

void overlay_hide(scene_jobs& j)
{
    if (j.view.overlay_hide)
        j.view.overlay_hide();
}

// A job that puts up the overlay takes it over from a failure text still
// waiting to be cleared.
void overlay_claim(scene_jobs& j)
{
    // Without this stop the old timer would fire later and hide the new job's overlay and blank
    // its text.
    timer_stop(timers(j), j.progress.clear_timer);
    j.progress.clear_timer = TIMER_NONE;
}

// ---------------------------------------------------------------------------
// Call and save

void progress_end(scene_jobs& j)
{
    // Setting scene to 0 is what scene_progress_running tests, so a new call or save can start
    // after this.
    timer_stop(timers(j), j.progress.timer);
    j.progress.timer = TIMER_NONE;
    j.progress.scene = 0;
}

void progress_tick(scene_jobs& j)
{
    scene_progress& p = j.progress;
    // Post-increment: the first tick sees 0, so with 100 ms ticks SHOW_TICK 4 is reached at about
    // 500 ms.
    const int tick = p.tick++;
    const bool call = p.kind == SCENE_KIND_CALL;
    // The done flag is tested before the failure check, so a confirmation arriving after LAST_TICK
    // still ends in success.
    if (call ? j.scenes.call_done : j.scenes.save_done) {
        progress_end(j);
        notice(j, call ? "调用成功!" : "保存成功!", COLOR_GREEN, SCENE_DONE_NOTICE_MS);
        overlay_hide(j);
        return;
    }
    if (tick == SCENE_PROGRESS_SHOW_TICK && !(j.view.overlay_visible && j.view.overlay_visible()))
        overlay_show(j, tr_format(call ? "调用模式%d..." : "保存到模式%d...", p.scene), COLOR_WHITE);
    // The store still accepts a late confirmation after its last try; the
    // request has failed only once the store stopped waiting for it.
    const int pending = call ? scene_call_pending(j.scenes) : scene_save_pending(j.scenes);
    // Example: the tick that sees 49 comes at about 5 s; if the store's pending scene is no longer
    // p.scene by then, the job fails once and the timer stops.
    if (tick > SCENE_PROGRESS_LAST_TICK && pending != p.scene) {
        progress_end(j);
        overlay_show(j, lang_lookup(call ? "调用失败!" : "保存失败!"), COLOR_RED);
        // The lambda holds j by reference, so the jobs object must stay in place while this timer
        // can fire.
        p.clear_timer = timer_start(timers(j), SCENE_FAIL_SHOWN_MS, [&j] {
            j.progress.clear_timer = TIMER_NONE;
            overlay_hide(j);
            if (j.view.overlay_set_text)
                j.view.overlay_set_text("");
        });
    }
}

// ---------------------------------------------------------------------------
// Transfers

uint8_t block_at(uint16_t start)
{
    // Blocks are 60 values, except the last one. Example: start 2820 gives min(60, 2834 − 2820) =
    // 14.
    return static_cast<uint8_t>(std::min<int>(SCENE_VALUE_BLOCK, PARAM_COUNT - start));
}

void xfer_send(scene_jobs& j)
{
    sync_engine& e = j.engine;
    scene_transfer& x = j.xfer;
    const uint8_t tag = static_cast<uint8_t>(x.scene);
    switch (x.stage) {
    case xfer_stage::values:
        // The read call takes count before start, unlike the write call.
        if (x.upload)
            link_start_value_write(e, tag, x.start, x.count);
        else
            link_start_value_read(e, tag, x.count, x.start);
        break;
    case xfer_stage::names:
        if (x.upload)
            link_start_name_write(e, tag, static_cast<uint8_t>(x.index));
        else
            link_start_name_read(e, tag, static_cast<uint8_t>(x.index));
        break;
    case xfer_stage::title:
        if (x.upload)
            link_start_title_write(e, tag);
        else
            link_start_title_read(e, tag);
        break;
    case xfer_stage::commit:
        link_commit(e, tag);
        break;
    // These stages send nothing and leave sent_at unchanged.
    case xfer_stage::idle:
    case xfer_stage::ending:
        return;
    }
    // xfer_tick measures the resend gap from this time.
    x.sent_at = now(j);
}

// The request of the current stage has its answer.
bool xfer_answered(const scene_jobs& j)
{
    const sync_engine& e = j.engine;
    const scene_transfer& x = j.xfer;
    switch (x.stage) {
    // The conditional operator binds looser than &&, so the count test applies only to reads.
    case xfer_stage::values:
        // A block that held no values is no progress: it is asked for again.
        return x.upload ? e.xfer_reply[XFER_VALUE_WRITE] : e.xfer_reply[XFER_VALUE_READ] && e.xfer_count > 0;
    case xfer_stage::names:
        return e.xfer_reply[x.upload ? XFER_NAME_WRITE : XFER_NAME_READ];
    case xfer_stage::title:
        return e.xfer_reply[x.upload ? XFER_TITLE_WRITE : XFER_TITLE_READ];
    case xfer_stage::commit:
        return e.xfer_reply[XFER_COMMIT];
    case xfer_stage::idle:
    case xfer_stage::ending:
        return false;
    }
    return false;
}

// The overlay goes at the next tick, so the last text is seen.
void xfer_finish(scene_jobs& j, bool ok)
{
    scene_transfer& x = j.xfer;
    const bool upload = x.upload;
    // Only the stage changes here: the next xfer_tick stops the timer, resets the transfer and
    // hides the overlay.
    x.stage = xfer_stage::ending;
    if (!ok) {
        notice(j, upload ? "导入失败!" : "导出失败!", COLOR_RED, SCENE_XFER_NOTICE_MS);
        return;
    }
    if (upload) {
        notice(j, "导入成功!", COLOR_GREEN, SCENE_XFER_NOTICE_MS);
        scene_request_names(j.scenes);
        return;
    }
    notice(j, "导出成功!", COLOR_GREEN, SCENE_XFER_NOTICE_MS);
    if (j.view.exported)
        j.view.exported(scene_json_build(j.engine.options.identity, x.scene, scene_buffers_of(j.engine)));
}

// Moves on after an answer: the next request, or the end of the transfer.
void xfer_advance(scene_jobs& j)
{
    scene_transfer& x = j.xfer;
    // The timeout counts from the last answer, so a long transfer only fails when a single step
    // stays unanswered for 3 s.
    x.answered_at = now(j);
    switch (x.stage) {
    case xfer_stage::values:
        // The next block starts where the answered one ended.
        x.start = static_cast<uint16_t>(x.start + (x.upload ? x.count : j.engine.xfer_count));
        // Reads advance by the count the engine reports. Example: at start 2760 with 60 values
        // answered, start becomes 2820 and count becomes 14; after those 14 it reaches 2834 and
        // the names begin.
        if (x.start < PARAM_COUNT) {
            x.count = block_at(x.start);
        } else {
            x.stage = xfer_stage::names;
            x.index = 0;
        }
        break;
    case xfer_stage::names:
        // Name slots 0 to CHAN_NAME_COUNT − 1 are asked for one at a time.
        if (++x.index == CHAN_NAME_COUNT)
            x.stage = xfer_stage::title;
        break;
    case xfer_stage::title:
        // An export has no commit stage; it ends after the title.
        if (!x.upload) {
            xfer_finish(j, true);
            return;
        }
        x.stage = xfer_stage::commit;
        break;
    case xfer_stage::commit:
        xfer_finish(j, true);
        return;
    case xfer_stage::idle:
    case xfer_stage::ending:
        return;
    }
    // Every step that does not end the transfer sends its next request at once.
    xfer_send(j);
}

void xfer_answer(scene_jobs& j)
{
    if (xfer_answered(j))
        xfer_advance(j);
}

void xfer_tick(scene_jobs& j)
{
    scene_transfer& x = j.xfer;
    // Resetting x returns the stage to idle, which is what scene_transfer_running tests; a new
    // transfer can start only after this tick.
    if (x.stage == xfer_stage::ending || x.stage == xfer_stage::idle) {
        timer_stop(timers(j), x.timer);
        x = {};
        overlay_hide(j);
        return;
    }
    // The same answer check as the hook, so a transfer still advances when scene_jobs_connect was
    // not called.
    if (xfer_answered(j)) {
        xfer_advance(j);
        return;
    }
    const uint32_t t = now(j);
    if (ms_since(t, x.answered_at) >= SCENE_XFER_TIMEOUT_MS) {
        xfer_finish(j, false);
        return;
    }
    // The commit is resent after 500 ms; every other request after 100 ms.
    const uint32_t resend = x.stage == xfer_stage::commit ? SCENE_COMMIT_RESEND_MS : SCENE_XFER_RESEND_MS;
    if (ms_since(t, x.sent_at) > resend)
        xfer_send(j);
}

void xfer_begin(scene_jobs& j, bool upload, int n, const std::string& overlay_text)
{
    overlay_claim(j);
    overlay_show(j, overlay_text, COLOR_WHITE);
    scene_transfer& x = j.xfer;
    // Clears what the previous transfer left behind, such as the name index and the send times.
    x = {};
    x.upload = upload;
    x.scene = n;
    x.stage = xfer_stage::values;
    x.start = 0;
    x.count = block_at(0);
    // Starting answered_at here makes the 3 s timeout also cover the first request.
    x.answered_at = now(j);
    xfer_send(j);
    x.timer = timer_start_repeating(timers(j), SCENE_XFER_TICK_MS, [&j] { xfer_tick(j); });
}

}  // namespace

scene_jobs::scene_jobs(sync_engine& e, scene_store& st) : engine(e), scenes(st) {}

void scene_jobs_connect(scene_jobs& j)
{
    // The hook holds j by reference, like the timers.
    j.engine.hooks.transfer_reply = [&j] { xfer_answer(j); };
}

bool scene_progress_running(const scene_jobs& j) { return j.progress.scene != 0; }

bool scene_confirm_refused(const scene_jobs& j)
{
    return scene_progress_running(j) || scene_call_pending(j.scenes) != 0;
}

void scene_progress_start(scene_jobs& j, int kind, int n)
{
    if (!scene_valid(n) || scene_progress_running(j))
        return;
    overlay_claim(j);
    scene_progress& p = j.progress;
    // Any kind other than SCENE_KIND_CALL is treated as a save.
    p.kind = kind == SCENE_KIND_CALL ? SCENE_KIND_CALL : SCENE_KIND_SAVE;
    p.scene = n;
    p.tick = 0;
    if (p.kind == SCENE_KIND_CALL)
        scene_call(j.scenes, n);
    else
        scene_save(j.scenes, n);
    p.timer = timer_start_repeating(timers(j), SCENE_PROGRESS_TICK_MS, [&j] { progress_tick(j); });
}

bool scene_transfer_running(const scene_jobs& j) { return j.xfer.stage != xfer_stage::idle; }

bool scene_export_running(const scene_jobs& j) { return scene_transfer_running(j) && !j.xfer.upload; }

bool scene_export_start(scene_jobs& j, int n)
{
    if (!scene_valid(n) || scene_transfer_running(j))
        return false;
    xfer_begin(j, false, n, tr_format("从场景%d导出...", n));
    return true;
}

bool scene_import_start(scene_jobs& j, int n, std::string_view text)
{
    if (!scene_valid(n) || scene_transfer_running(j))
        return false;
    // The reader fills the engine's transfer buffers, and the upload then sends from them. Only
    // not_json and incomplete use blocking notices.
    switch (scene_json_read(text, j.engine.options.identity, scene_buffers_of(j.engine))) {
    case scene_json_check::ok:
        break;
    case scene_json_check::not_json:
        notice(j, "不正确的场景模式文件!", COLOR_RED, SCENE_BAD_FILE_NOTICE_MS, true);
        return false;
    case scene_json_check::incomplete:
        notice(j, "导入失败!", COLOR_RED, SCENE_XFER_NOTICE_MS, true);
        return false;
    case scene_json_check::wrong_device:
        notice(j, "不正确的设备码!", COLOR_RED, SCENE_XFER_NOTICE_MS);
        return false;
    case scene_json_check::bad_identity:
    case scene_json_check::bad_scene:
        notice(j, "导入失败!", COLOR_RED, SCENE_XFER_NOTICE_MS);
        return false;
    }
    xfer_begin(j, true, n, tr_format("导入到场景%d...", n));
    return true;
}
