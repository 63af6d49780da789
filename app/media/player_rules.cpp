/*
 * Helpers for the player page that read only the param store or their own arguments: the ownership
 * check, lookups and names for source kinds and codecs, elapsed-time tracking across time reports,
 * the progress percentage, and how the browser follows the playing file.
 */
#include "app/media/player_rules.h"

bool player_may_use(const param_store& s)
{
    const uint16_t owner = param_get(s, PLAYER_ID_OWNER);
    // The player is free when no owner is recorded (bit 15 clear) or the busy word is 0.
    if (!(owner & PLAYER_OWNER_SET) || param_get(s, PLAYER_ID_BUSY) == 0)
        return true;
    // The first word is compared without bit 15, since the owner's copy carries the recorded flag;
    // the remaining three words must match exactly.
    if (((owner ^ param_get(s, PLAYER_ID_SELF)) & 0x7FFF) != 0)
        return false;
    for (int i = 1; i < PLAYER_ID_WORDS; ++i)
        if (param_get(s, static_cast<param_id>(PLAYER_ID_OWNER + i)) !=
            param_get(s, static_cast<param_id>(PLAYER_ID_SELF + i)))
            return false;
    return true;
}

int player_source_of_kind(int kind)
{
    for (int i = 0; i < PLAYER_SOURCE_COUNT; ++i)
        if (player_source_kinds[i] == kind)
            return i;
    return -1;
}

const char* player_kind_name(int kind)
{
    switch (kind) {
    case PLAYER_KIND_UDISK: return "U盘播放";
    case PLAYER_KIND_RECORD: return "录音";
    case PLAYER_KIND_BT: return "蓝牙";
    case PLAYER_KIND_USB_AUDIO: return "USB声卡";
    case PLAYER_KIND_COAX: return "同轴";
    case PLAYER_KIND_OPTICAL: return "光纤";
    default: return "未定义";
    }
}

const char* player_codec_text(int codec)
{
    static const char* const names[] = {"", "MP3", "WAV", "WMA", "APE", "FLAC"};
    return codec >= 1 && codec <= 5 ? names[codec] : "";
}

void player_time_report(player_time& t, bool same_file, int seconds, int total_min, int total_sec)
{
    // Time reports carry only seconds, so a step from 59 to 0 within one file adds a minute, e.g.
    // 3:59 then 0 gives 4:00. The step is taken only while elapsed_min has not changed since the
    // previous report.
    if (same_file && seconds == 0 && t.last_sec == 59 && t.elapsed_min == t.last_min)
        ++t.elapsed_min;
    t.last_min = t.elapsed_min;
    t.last_sec = seconds;
    t.elapsed_sec = seconds;
    t.total_min = total_min;
    t.total_sec = total_sec;
}

int player_progress(const player_time& t)
{
    // A zero total would divide by zero below; -1 tells the caller there is no bar to draw.
    if (t.total_min == 0 && t.total_sec == 0)
        return -1;
    const unsigned elapsed = static_cast<unsigned>(t.elapsed_min) * 60u + static_cast<unsigned>(t.elapsed_sec);
    const unsigned total = static_cast<unsigned>(t.total_min) * 60u + static_cast<unsigned>(t.total_sec);
    // Example: 1:30 of 3:00 gives 90 * 100 / 180 = 50.
    const unsigned percent = elapsed * 100u / total;
    return static_cast<int>(percent > 100u ? 100u : percent);   // a late report never overfills the bar
}

browser_move browser_follow_move(int playing_folder, int open_folder, bool touched, bool asked)
{
    // Trace: file playing in folder 3 with the folder list open (-1) gives none, or open when
    // asked; with folder 3 open and a list touched lately, not asked, it gives mark.
    if (playing_folder < 0)
        return browser_move::none;
    if (open_folder != playing_folder)
        return asked ? browser_move::open : browser_move::none;
    return asked || !touched ? browser_move::show : browser_move::mark;
}
