// The file browser of the player's USB-disk panel. It never lists the disk
// by itself: it adopts the play list cached from the last complete walk
// when the mixer reports the same number of files, and otherwise runs the
// folder scanner and builds the list from its file events. While a file
// plays and its folder is open, the browser keeps it selected and in view,
// except for ten seconds after the operator touched a list; it never leaves
// the folder the operator is looking at unless asked (a tap on the disc).
#pragma once
#include <QWidget>
#include <cstdint>

#include "app/media/media_ctx.h"

struct player_record;

constexpr uint32_t BROWSER_TOUCH_MS = 10000;
constexpr uint32_t BROWSER_PLAY_DELAY_MS = 1000;
constexpr uint32_t BROWSER_SPIN_MS = 80;
constexpr int BROWSER_SPIN_STEP = 150;   // tenths of a degree

// Builds the browser's keys and lists into `parent`.
QWidget* browser_create(player_record& r, QWidget* parent);
// Re-translates the key captions.
void browser_retranslate(player_record& r);
void browser_reset(player_record& r);
// After each progress report: start a scan, adopt the cache, or nothing.
void browser_scan_or_adopt(player_record& r);
// The playing file changed, or the user asks to see it: selected and
// brought into view on its own folder's view; another view changes only
// when asked.
void browser_follow(player_record& r, bool asked = false);
void browser_on_item(player_record& r, const media_node* folder, const char* name, uint32_t id, bool first);
void browser_on_scan_done(player_record& r, int song_count, int end_code);
// The disk was pulled (and any scan cancelled): the list shown becomes the cache.
void browser_park(player_record& r);
// Reads the play list file into the cache.
void browser_load_cache(player_record& r);
// Opens the folder selected in the folder list.
void browser_open_folder(player_record& r);
// The keys and list taps.
void browser_leave_folder(player_record& r);
void browser_page(player_record& r, int direction);
void browser_refresh(player_record& r);
void browser_file_tapped(player_record& r, int index);
void browser_mark_touched(player_record& r);
