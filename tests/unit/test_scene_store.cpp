/*
 * Drives the scene store through the app's link engine, one send phase per pass, with frames taken
 * from and fed into a fake transport. Tests cover call and save confirmation and retries, what a
 * confirmed call re-reads, meter reads held back while a call waits, and scene name reads and
 * writes one frame per phase. Names received are reported through name_changed, which the fixture
 * records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "app/util/translate.h"
#include "tests/support/link_peer.h"

namespace {

struct SceneTest : ::testing::Test {
    manual_clock clock;
    app_core app{clock};
    // A reference into app, valid as long as app, which is declared before it.
    scene_store& sc = app.scenes;
    fake_transport link;
    std::vector<std::pair<int, std::string>> announced;

    void SetUp() override
    {
        lang_startup("zh-cn");
        app_store_setup(app);
        app.options.transport = TRANSPORT_TCP;
        app.engine.transport = &link;
        // Each name the store announces is kept with its scene number.
        sc.name_changed = [this](int n, const std::string& name) { announced.emplace_back(n, name); };
    }

    // One engine pass, one send phase.
    void pass()
    {
        // Advances exactly one send phase before running timers and the engine, so each pass gives
        // the engine one chance to send.
        clock.advance(SEND_PHASE_MS);
        timers_run(app.timers);
        link_engine_pass(app.engine);
    }
    // Passes until a frame of cmd is sent; the number of passes, or -1.
    int passes_until(uint8_t cmd, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            pass();
            for (const auto& f : link.take_sent())
                if (f.cmd == cmd)
                    return i;
        }
        return -1;
    }
    int count_sent(uint8_t cmd, int passes)
    {
        int n = 0;
        for (int i = 0; i < passes; ++i) {
            pass();
            for (const auto& f : link.take_sent())
                n += f.cmd == cmd;
        }
        return n;
    }
    // Queues raw bytes as if the mixer sent them; one pass reads and handles them.
    void receive(const bytes& b)
    {
        link.inbox.push_back(b);
        pass();
    }
};

TEST_F(SceneTest, CallConfirmedWithAnotherSceneIsIgnoredAndSentAgain)
{
    scene_call(sc, 5);
    EXPECT_EQ(scene_call_pending(sc), 5);
    ASSERT_EQ(passes_until(CMD_SCENE_CALL, 1), 1);
    // A confirmation naming scene 4 does not finish a call for scene 5.
    receive(make_frame(CMD_SCENE_CALL, {4}));
    EXPECT_FALSE(sc.call_done);
    EXPECT_EQ(scene_call_pending(sc), 5);
    // 101 send phases after the first, counting the one that took the answer.
    EXPECT_EQ(passes_until(CMD_SCENE_CALL, 200), 100);

    // Queues a write that the confirmed call makes stale, so it must be dropped.
    param_write(app.store, 2000, 7);   // a write the scene makes stale
    receive(make_frame(CMD_SCENE_CALL, {5}));
    EXPECT_TRUE(sc.call_done);
    EXPECT_EQ(scene_call_pending(sc), 0);
    EXPECT_FALSE(app.store.write_set.is_pending(2000));
    // A confirmed call queues a full re-read, from id 0 through PARAM_LAST and the meters, plus
    // the channel names.
    EXPECT_TRUE(app.store.read_set.is_pending(0));
    EXPECT_TRUE(app.store.read_set.is_pending(ID_METER_FIRST));
    EXPECT_TRUE(app.store.read_set.is_pending(PARAM_LAST));
    EXPECT_TRUE(app.engine.chan_read.is_pending(63));   // a scene carries channel names
    // Once confirmed, no call is sent again.
    EXPECT_EQ(count_sent(CMD_SCENE_CALL, 300), 0);
}

TEST_F(SceneTest, WaitingCallKeepsMetersOutOfBulkRequests)
{
    scene_call(sc, 2);
    param_full_read(app.store);
    // While a call waits, a full read leaves out the meter range, but ids past it are still
    // queued.
    EXPECT_FALSE(app.store.read_set.is_pending(ID_METER_FIRST));
    EXPECT_FALSE(app.store.read_set.is_pending(ID_METER_LAST));
    EXPECT_TRUE(app.store.read_set.is_pending(ID_METER_LAST + 1));
    app.scenes.call = {};
    // With no call waiting, a locked screen keeps a single parameter request from being queued.
    app.screen_locked = true;
    param_request(app.store, 30);
    EXPECT_FALSE(app.store.read_set.is_pending(30));
}

TEST_F(SceneTest, LastTryStillAcceptsALateConfirmationThenGivesUp)
{
    scene_call(sc, 9);
    // Three tries, one per 101 passes, and the call is still pending after the last send.
    EXPECT_EQ(count_sent(CMD_SCENE_CALL, 3 * 101), 3);
    EXPECT_EQ(scene_call_pending(sc), 9);   // the last try's delay period
    receive(make_frame(CMD_SCENE_CALL, {9}));
    EXPECT_TRUE(sc.call_done);
    EXPECT_FALSE(sc.call_failed);

    scene_call(sc, 9);
    EXPECT_FALSE(sc.call_done);
    // Without an answer the last try's waiting period runs out on the next pass, which marks the
    // call failed and clears it.
    EXPECT_EQ(count_sent(CMD_SCENE_CALL, 3 * 101), 3);
    EXPECT_FALSE(sc.call_failed);
    pass();
    EXPECT_TRUE(sc.call_failed);
    EXPECT_EQ(scene_call_pending(sc), 0);
    receive(make_frame(CMD_SCENE_CALL, {9}));   // too late now
    EXPECT_FALSE(sc.call_done);
}

TEST_F(SceneTest, SaveIsConfirmedWhateverItsNumber)
{
    scene_save(sc, 3);
    scene_save(sc, 7);   // ignored: a save is pending
    pass();
    auto sent = link.take_sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, CMD_SCENE_SAVE);
    EXPECT_EQ(sent[0].payload, bytes{3});
    // The scene number in the confirmation, 12, differs from the save's 3 and is still accepted.
    receive(make_frame(CMD_SCENE_SAVE, {12}));
    EXPECT_TRUE(sc.save_done);
    EXPECT_EQ(scene_save_pending(sc), 0);
    EXPECT_EQ(count_sent(CMD_SCENE_SAVE, 150), 0);
    // A confirmation for nothing pending is harmless.
    receive(make_frame(CMD_SCENE_SAVE, {}));
    EXPECT_TRUE(sc.save_done);
    // Scene numbers outside 1–16 start nothing.
    scene_call(sc, 17);
    scene_save(sc, 0);
    // Two passes each, and neither command appears.
    EXPECT_EQ(count_sent(CMD_SCENE_CALL, 2) + count_sent(CMD_SCENE_SAVE, 2), 0);
}

TEST_F(SceneTest, NamesAreRequestedWrittenAndReceivedOneFrameAPhase)
{
    // A scene with no name received shows a default made from its number.
    EXPECT_EQ(scene_name(sc, 16), "模式16");
    scene_request_names(sc);
    pass();
    auto sent = link.take_sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, CMD_SCENE_NAME);
    // Name requests start at scene 1, one frame per phase.
    EXPECT_EQ(sent[0].payload, bytes{1});

    // Two CJK characters of 3 bytes each plus 30 'x' make 36 bytes; cut to 31, the cut falls
    // between x's.
    const std::string long_name = "舞台" + std::string(30, 'x');   // 36 bytes
    receive(make_frame(CMD_SCENE_NAME, concat({{1}, bytes(long_name.begin(), long_name.end())})));
    // Two frames in one read: scene 3 with no text falls back to the default name, and scene 5's
    // text stops at the zero byte.
    receive(concat({make_frame(CMD_SCENE_NAME, {3}), make_frame(CMD_SCENE_NAME, {5, 'A', 0, 'B'})}));
    EXPECT_EQ(scene_name(sc, 1), long_name.substr(0, 31));
    EXPECT_EQ(scene_name(sc, 3), "模式3");
    EXPECT_EQ(scene_name(sc, 5), "A");
    // name_read is indexed from 0: scenes 1 and 3 are done, scene 2 still pending.
    EXPECT_FALSE(sc.name_read.is_pending(0));
    EXPECT_FALSE(sc.name_read.is_pending(2));
    EXPECT_TRUE(sc.name_read.is_pending(1));
    // Scene 3's default name is announced as well.
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced[1], (std::pair<int, std::string>{3, "模式3"}));

    scene_set_name(sc, 4, "Live");
    scene_set_name(sc, 17, "nope");
    scene_set_name(sc, 0, "nope");
    EXPECT_EQ(scene_name(sc, 17), "");
    // Index 15 is scene 16; scene 17 marked nothing.
    EXPECT_FALSE(sc.name_write.is_pending(15));
    int written = -1;
    for (int i = 0; i < 20 && written < 0; ++i) {
        pass();
        for (const auto& f : link.take_sent())
            if (f.cmd == CMD_SCENE_NAME_WRITE) {
                // The scene number, then the name bytes with no terminator.
                EXPECT_EQ(f.payload, (bytes{4, 'L', 'i', 'v', 'e'}));
                written = i;
            }
    }
    ASSERT_GE(written, 0);
    // The acknowledgement clears index 3, scene 4.
    receive(make_frame(CMD_SCENE_NAME_WRITE, {4}));
    EXPECT_FALSE(sc.name_write.is_pending(3));
}

TEST_F(SceneTest, EmptyNameInEnglishAndOutOfRangeFramesChangeNothing)
{
    lang_startup("en");
    // The default name follows the current language.
    receive(make_frame(CMD_SCENE_NAME, {3}));
    EXPECT_EQ(scene_name(sc, 3), "Mode3");
    lang_startup("zh-cn");

    scene_request_names(sc);
    scene_set_name(sc, 2, "x");
    const std::vector<std::string> before(std::begin(sc.names), std::end(sc.names));
    announced.clear();
    // Scene numbers 0 and 17, an empty name frame, write acknowledgements for 0 and 18, and calls
    // for scene 0 and with no payload.
    receive(concat({make_frame(CMD_SCENE_NAME, {0, 'a'}), make_frame(CMD_SCENE_NAME, {17, 'b'}),
                    make_frame(CMD_SCENE_NAME, {}), make_frame(CMD_SCENE_NAME_WRITE, {0}),
                    make_frame(CMD_SCENE_NAME_WRITE, {18}), make_frame(CMD_SCENE_CALL, {0}),
                    make_frame(CMD_SCENE_CALL, {})}));
    EXPECT_EQ(std::vector<std::string>(std::begin(sc.names), std::end(sc.names)), before);
    EXPECT_TRUE(announced.empty());
    // Scene 2's write, index 1, stays pending, since no valid acknowledgement came.
    EXPECT_TRUE(sc.name_write.is_pending(1));
    EXPECT_FALSE(sc.call_done);
}

TEST_F(SceneTest, MixerSceneChangeRereadsNamesButARenameNotYetSentStaysAndIsSent)
{
    scene_set_name(sc, 3, "Live");
    // The mixer reports another scene before the next send phase.
    receive(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{ID_SCENE_CURRENT, 6}})));
    // Every name is re-read except scene 3's, index 2, whose rename is still unacknowledged.
    for (int i = 0; i < SCENE_COUNT; ++i)
        EXPECT_EQ(sc.name_read.is_pending(static_cast<size_t>(i)), i != 2) << i;
    const auto sent = link.take_sent();
    const auto write = std::find_if(sent.begin(), sent.end(),
                                    [](const decoded_frame& f) { return f.cmd == CMD_SCENE_NAME_WRITE; });
    ASSERT_NE(write, sent.end());
    EXPECT_EQ(write->text(), "\x03Live");

    // The mixer's old name, answered before the write is acknowledged, does
    // not come back on screen; once acknowledged, reads count again.
    receive(text_frame(CMD_SCENE_NAME, "\x03Old"));
    EXPECT_EQ(scene_name(sc, 3), "Live");
    EXPECT_TRUE(announced.empty());
    receive(make_frame(CMD_SCENE_NAME_WRITE, {3}));
    EXPECT_FALSE(sc.name_write.is_pending(2));
    // After the acknowledgement a read is announced again.
    receive(text_frame(CMD_SCENE_NAME, "\x03Live"));
    EXPECT_EQ(announced, (std::vector<std::pair<int, std::string>>{{3, "Live"}}));
}

}  // namespace
