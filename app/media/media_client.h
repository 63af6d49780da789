// The media client: drives the mixer's built-in media player over the link.
// It encodes the user's media commands (command 114), accepts the mixer's
// status frames (command 113), keeps the last reported player state and
// reports every change through thirteen event callbacks. It also walks the
// whole folder tree of the mixer's USB disk, one item per request (the
// folder scanner), and reports every audio file it meets.
//
// Everything runs on the main-loop thread. The engine hands each status
// frame to media_on_status and calls media_poll once at the end of every
// pass, so one pass handles at most one item record. The scanner's start
// and cancel are in media_scanner.h, media_send in media_link.h; this
// header brings them all.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/media/media_ctx.h"
#include "app/media/media_link.h"
#include "app/media/media_scanner.h"

// Clears the player and scan state (a tree still held is freed) and creates
// the stream FIFO. Clock and link_send must be set first.
void media_init(media_ctx& m);
void media_set_events(media_ctx& m, const media_events& events);
// 0 nothing, 1 errors, 2 warnings too (default), 3 information too.
void media_set_log_level(media_ctx& m, int level);

// A whole frame with command 113: only 17-byte frames are accepted.
void media_on_frame(media_ctx& m, const uint8_t* frame, size_t total);
// The payload of a command-113 frame: only 12-byte payloads are accepted.
void media_on_status(media_ctx& m, const uint8_t* payload, size_t n);
// Once at the end of every engine pass.
void media_poll(media_ctx& m);

// User commands; each starts the quiet period.
void media_play(media_ctx& m);
void media_pause(media_ctx& m);
void media_prev(media_ctx& m);
void media_next(media_ctx& m);
void media_repeat(media_ctx& m);
void media_record(media_ctx& m);
void media_bt_toggle(media_ctx& m);
void media_select_udisk(media_ctx& m);
void media_select_record(media_ctx& m);
void media_select_bt(media_ctx& m);
void media_select_usb_audio(media_ctx& m);
// Sub-input 0 (coaxial) to 2 (optical); any other value sends nothing.
void media_select_spdif(media_ctx& m, int sub_input);
void media_play_id(media_ctx& m, uint32_t file_id);
void media_sync(media_ctx& m);
