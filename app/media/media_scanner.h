// The folder scanner: a depth-first walk of the mixer's USB disk, one item
// per request, reporting every file through on_item and its end through
// on_scan_done.
#pragma once
#include <cstdint>

#include "app/media/media_ctx.h"

// Walks the disk from the root folder; a second start while one runs only
// warns.
void media_scan_start(media_ctx& m);
// Ends a running scan with code 1.
void media_scan_cancel(media_ctx& m);

// The client's side of the walk.
// One step with a record that answers the scanner's request, or with none
// when the hold after an empty folder has run out.
void media_scan_advance(media_ctx& m, const media_item_record* r);
// Frees the tree, empties the stream, logs the end and raises on_scan_done
// (when a scan was running).
void media_scan_end(media_ctx& m, int code);
// The scanner's requests; each notes its send time for the retry.
void media_scan_send_folder(media_ctx& m, uint32_t id);
void media_scan_send_item(media_ctx& m, uint16_t index);
