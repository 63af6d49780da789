// The window-free rules behind the player page and its media list: the
// owner check, the progress bar, and where the list's rows lie.
#include <gtest/gtest.h>

#include "app/curves/media_list_geom.h"
#include "app/media/player_rules.h"

namespace {

// Use is allowed when busy is 0, or when the owner's first word has bit 15 clear. Otherwise all
// owner words must match this client's words, ignoring bit 15 of the client's own first word. A
// difference in the first or the last word refuses use.
TEST(PlayerRules, OwnerCheck)
{
    struct row {
        const char* what;
        uint16_t owner[4];
        uint16_t self[4];
        uint16_t busy;
        bool may_use;
    } rows[] = {
        {"nobody recorded", {0x0002, 1, 2, 3}, {0x0001, 1, 2, 3}, 1, true},
        {"not busy", {0x8002, 1, 2, 3}, {0x0001, 1, 2, 3}, 0, true},
        {"this client", {0x8001, 1, 2, 3}, {0x0001, 1, 2, 3}, 1, true},
        {"bit 15 of its own word ignored", {0x8001, 1, 2, 3}, {0x8001, 1, 2, 3}, 1, true},
        {"another first word", {0x8002, 1, 2, 3}, {0x0001, 1, 2, 3}, 1, false},
        {"another last word", {0x8001, 1, 2, 4}, {0x0001, 1, 2, 3}, 1, false},
    };
    for (const row& r : rows) {
        param_store s;
        for (int i = 0; i < PLAYER_ID_WORDS; ++i) {
            s.values[PLAYER_ID_OWNER + i] = r.owner[i];
            s.values[PLAYER_ID_SELF + i] = r.self[i];
        }
        s.values[PLAYER_ID_BUSY] = r.busy;
        EXPECT_EQ(player_may_use(s), r.may_use) << r.what;
    }
}

TEST(PlayerRules, KindsNamesAndProgress)
{
    // A kind without a source gives -1. An unknown kind gets a fallback name, and an unknown codec
    // gives an empty string, never null.
    EXPECT_EQ(player_source_of_kind(PLAYER_KIND_OPTICAL), 3);
    EXPECT_EQ(player_source_of_kind(PLAYER_KIND_USB_AUDIO), -1);
    EXPECT_STREQ(player_kind_name(PLAYER_KIND_COAX), "同轴");
    EXPECT_STREQ(player_kind_name(7), "未定义");
    EXPECT_STREQ(player_codec_text(5), "FLAC");
    EXPECT_STREQ(player_codec_text(6), "");
    player_time t;
    // A zero total reports -1, no progress. 1:30 of 3:00 is 90 of 180 seconds, so 50. An elapsed
    // time past the total is capped at 100.
    EXPECT_EQ(player_progress(t), -1);   // 00:00
    t.elapsed_min = 1;
    t.elapsed_sec = 30;
    t.total_min = 3;
    EXPECT_EQ(player_progress(t), 50);
    t.elapsed_min = 4;   // a late report never overfills the bar
    EXPECT_EQ(player_progress(t), 100);
}

TEST(PlayerRules, TheBrowserFollowsOnlyOnThePlayingFoldersViewOrWhenAsked)
{
    // When a playing folder is listed and not asked for, the browser shows it only if it is
    // already open, and marks it instead if touched lately. When asked, it opens the playing
    // folder if another view is open, and shows it if that folder is open even after a touch. A
    // playing folder of -1 always gives none.
    struct row { int playing, open; bool touched, asked; browser_move move; };
    const row rows[] = {
        {-1, 2, false, true, browser_move::none},    // not listed: nothing to show
        {2, -1, false, false, browser_move::none},   // on the folder list
        {2, 1, false, false, browser_move::none},    // on another folder
        {2, 2, false, false, browser_move::show},
        {2, 2, true, false, browser_move::mark},     // touched lately: no scrolling
        {2, -1, true, true, browser_move::open},
        {2, 1, false, true, browser_move::open},
        {2, 2, true, true, browser_move::show},
    };
    for (const row& r : rows)
        EXPECT_EQ(browser_follow_move(r.playing, r.open, r.touched, r.asked), r.move)
            << r.playing << " " << r.open << " " << r.touched << " " << r.asked;
}

TEST(MediaListGeometry, FirstRowAndTaps)
{
    struct row {
        // With 40-pixel rows and 10 rows, offset -95 is two whole rows plus 15, so row 2 starts at
        // y -15. A positive offset leaves row 0 shifted down. Scrolling all 400 pixels away gives
        // MEDIA_LIST_NONE, so y is checked only for a real row.
        int offset, first, y;
    } rows[] = {{0, 0, 0}, {15, 0, 15}, {-10, 0, -10}, {-40, 1, 0}, {-95, 2, -15}, {-400, MEDIA_LIST_NONE, 0}};
    for (const row& r : rows) {
        const media_list_first f = media_list_first_row(r.offset, 40, 10);
        EXPECT_EQ(f.index, r.first) << r.offset;
        if (f.index >= 0) {
            EXPECT_EQ(f.y, r.y) << r.offset;
        }
    }
    // Taps are mapped through the offset: y 50 at offset -40 is content 90, row 2. A tap above the
    // first row or at content 400 and beyond gives MEDIA_LIST_NONE.
    EXPECT_EQ(media_list_row_at(50, -40, 40, 10), 2);
    EXPECT_EQ(media_list_row_at(10, 20, 40, 10), MEDIA_LIST_NONE);   // above the first row
    EXPECT_EQ(media_list_row_at(399, 0, 40, 10), 9);
    EXPECT_EQ(media_list_row_at(400, 0, 40, 10), MEDIA_LIST_NONE);
}

TEST(MediaListGeometry, ReleaseChoosesTheWayBack)
{
    // A positive offset bounces back to the top. A list shorter than the view, 3 rows of 40 within
    // 199, fits to the top. Past the bottom, the target is 199 − 10 × 40 = -201. An offset between
    // those ends flings.
    EXPECT_EQ(media_list_release(30, 199, 40, 10).kind, media_release_kind::back_to_top);
    EXPECT_EQ(media_list_release(30, 199, 40, 10).ms, MEDIA_LIST_BOUNCE_MS);
    EXPECT_EQ(media_list_release(-20, 199, 40, 3).kind, media_release_kind::fit_to_top);
    EXPECT_EQ(media_list_release(-20, 199, 40, 3).ms, MEDIA_LIST_FIT_MS);
    const media_release bottom = media_list_release(-300, 199, 40, 10);
    EXPECT_EQ(bottom.kind, media_release_kind::back_to_bottom);
    EXPECT_EQ(bottom.target, 199 - 400);
    EXPECT_EQ(media_list_release(-100, 199, 40, 10).kind, media_release_kind::fling);
}

TEST(MediaListGeometry, AFlingSlowsDownAndEndsAfterOneSecond)
{
    // After three steps the fling has moved the list. The distance added after the halfway point
    // is smaller than the distance before it, and once the fling time has run out it stops. A
    // stopped fling returns the offset unchanged.
    media_fling f{-8, 0, true};
    int offset = -1000;
    offset = media_fling_advance(f, 3 * MEDIA_LIST_STEP_MS, offset, 199, 40, 100);
    const int first_three = -1000 - offset;
    EXPECT_GT(first_three, 0);
    offset = media_fling_advance(f, MEDIA_LIST_FLING_MS / 2, offset, 199, 40, 100);
    const int moved_half = -1000 - offset;
    offset = media_fling_advance(f, MEDIA_LIST_FLING_MS, offset, 199, 40, 100);
    EXPECT_LT((-1000 - offset) - moved_half, moved_half);   // the second half is slower
    EXPECT_FALSE(f.running);
    EXPECT_EQ(media_fling_advance(f, 5000, offset, 199, 40, 100), offset);
}

}  // namespace
