// The rules of the player page that need no window: who may use the mixer's
// media player, the source kinds and their names, and the arithmetic of the
// elapsed time and the progress bar.
#pragma once
#include <cstdint>

#include "app/protocol/param_store.h"

// The media player's owner, kept by the mixer: 2497..2500 the identity of
// the client holding it (bit 15 of 2497 set while one is recorded),
// 2501..2504 the identity the mixer gives this client, 2505 busy.
constexpr param_id PLAYER_ID_OWNER = 2497;
constexpr param_id PLAYER_ID_SELF = 2501;
constexpr param_id PLAYER_ID_BUSY = 2505;
constexpr int PLAYER_ID_WORDS = 4;
constexpr uint16_t PLAYER_OWNER_SET = 0x8000;

// True when this client may use the player: nobody recorded, not busy, or
// the recorded owner is this client.
bool player_may_use(const param_store& s);

// A source kind: a play device in the low byte; for S/PDIF (10) the high
// byte is the sub-input (0 coaxial, 2 optical).
constexpr int PLAYER_KIND_UDISK = 2;
constexpr int PLAYER_KIND_RECORD = 5;
constexpr int PLAYER_KIND_BT = 6;
constexpr int PLAYER_KIND_USB_AUDIO = 9;
constexpr int PLAYER_KIND_COAX = 10;
constexpr int PLAYER_KIND_OPTICAL = 10 + 256 * 2;
constexpr int PLAYER_KIND_NONE = -1;

// The drop-down's entries, in order.
constexpr int PLAYER_SOURCE_COUNT = 4;
constexpr int player_source_kinds[PLAYER_SOURCE_COUNT] = {PLAYER_KIND_UDISK, PLAYER_KIND_RECORD, PLAYER_KIND_BT,
                                                           PLAYER_KIND_OPTICAL};
// The entry of a kind, or -1.
int player_source_of_kind(int kind);
// The name of a kind (the Chinese source text), "未定义" for unknown kinds.
const char* player_kind_name(int kind);

// "MP3" ... "FLAC" for codecs 1..5, "" otherwise.
const char* player_codec_text(int codec);

// The elapsed time as the page keeps it: the state report carries minutes
// and seconds, the time report only seconds, so the minutes are advanced
// when the seconds wrap, once per status report.
struct player_time {
    int elapsed_min = 0;
    int elapsed_sec = 0;
    int total_min = 0;
    int total_sec = 0;
    int last_min = 0;
    int last_sec = 0;
};

// A time report of the same file as before (same_file) or a new one.
void player_time_report(player_time& t, bool same_file, int seconds, int total_min, int total_sec);

// Progress 0..100 of the elapsed time, or -1 when the total is 00:00.
int player_progress(const player_time& t);

// How the file browser follows the playing file. It never leaves the view
// the user is looking at by itself: it follows only on the playing file's
// own folder, or when the user asks to be shown the playing file.
enum class browser_move {
    none,   // the view stays as it is
    mark,   // select the playing row, leave the scroll alone (a list was touched lately)
    show,   // select the playing row and scroll it into view
    open,   // open the playing file's folder, then show the row
};
// playing_folder: the folder holding the playing file (-1: not listed);
// open_folder: the folder whose files are on view (-1: the folder list is).
browser_move browser_follow_move(int playing_folder, int open_folder, bool touched, bool asked);
