/*
 * Unit tests for the panel surface in app_core. Keys, faders, encoders and panel event frames
 * become store writes or hook calls, and store changes go back out as light-word and fader-slot
 * frames on a fake transport. The PanelTest fixture controls time with a manual clock: advance
 * only runs timers, while passes also runs a link engine pass each send phase. The panel hooks are
 * replaced by lambdas that read layer, page, shown channel and scene-lock state from fixture
 * fields and record every outgoing call as a string in calls. Each test starts with inputs 0-4
 * switched on and no pending writes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/core/app_core.h"
#include "tests/support/link_peer.h"

namespace {

// Shared ids; IN3_ON starts at 1 from SetUp, so the first mute press on position 3 reads back as
// 0.
const param_id IN0_FADER = param_id_of(CHAN_INPUT, 0, CODE_FADER);
const param_id IN3_ON = param_id_of(CHAN_INPUT, 3, CODE_ON);

struct PanelTest : ::testing::Test {
    manual_clock clock;
    // The core reads this clock, so its timers fire only when the fixture advances it.
    app_core app{clock};
    panel_surface& p = app.panel;
    fake_transport link;
    int layer = 0;
    int page = PANEL_PAGE_NONE;
    int shown_type = 0, shown_channel = 0;
    std::vector<std::string> calls;
    std::function<void()> confirmed;   // the open confirmation's OK
    bool keys_locked = false;

    void SetUp() override
    {
        app_store_setup(app);
        // With TCP selected and the engine pointed at link, every frame the engine sends lands in
        // the fake transport for inspection.
        app.options.transport = TRANSPORT_TCP;
        app.engine.transport = &link;
        panel_hooks& h = p.hooks;
        h.current_layer = [this] { return layer; };
        h.shown_page = [this] { return page; };
        // Returning false while shown_type is 0 means no channel page is open, which is the
        // default.
        h.shown_channel = [this](int& t, int& c) {
            t = shown_type;
            c = shown_channel;
            return shown_type != 0;
        };
        h.scene_keys_locked = [this] { return keys_locked; };
        h.open_strip = [this](int t, int c) { calls.push_back("strip " + std::to_string(t) + " " + std::to_string(c)); };
        h.open_brief = [this] { calls.push_back("brief"); };
        h.select_layer = [this](int n) {
            layer = n;
            calls.push_back("layer " + std::to_string(n));
        };
        h.pass_key = [this](uint16_t k) { calls.push_back("key " + std::to_string(k)); };
        h.pass_encoder = [this](int i, int s) { calls.push_back("encoder " + std::to_string(i) + " " + std::to_string(s)); };
        // The OK callback is only stored; nothing of the scene action happens until a test calls
        // confirmed().
        h.scene_confirm = [this](int kind, int scene, std::function<void()> ok) {
            calls.push_back((kind == SCENE_CONFIRM_CALL ? "call " : "save ") + std::to_string(scene));
            confirmed = std::move(ok);
        };
        // On words start at 1 so a mute key flips them to 0 and a second press restores 1.
        for (int ch = 0; ch < 5; ++ch)
            param_set(app.store, param_id_of(CHAN_INPUT, ch, CODE_ON), 1);
        // The setup writes above would otherwise show as pending and break every written() check.
        app.store.write_set.clear_all();
    }

    void advance(uint32_t ms)
    {
        // Steps of 10 ms with a timer run each; a length that is not a multiple of 10 rounds up,
        // and advance(30) is three steps.
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }
    // Engine passes over ms milliseconds (send phases included).
    void passes(uint32_t ms)
    {
        // Unlike advance, each step also runs the engine, which drains link.inbox and flushes
        // queued frames; both the time step and the engine pass are needed for a send.
        for (uint32_t t = 0; t < ms; t += SEND_PHASE_MS) {
            clock.advance(SEND_PHASE_MS);
            timers_run(app.timers);
            link_engine_pass(app.engine);
        }
    }
    // Command 99 frames sent since the last call: light words or fader slots.
    std::vector<decoded_frame> panel_frames(bool lights = true)
    {
        std::vector<decoded_frame> out;
        // take_sent drains the transport; frames without pairs are skipped, and the first pair's
        // id decides the class: at or above PANEL_ID_LIGHTS means light words, below means fader
        // slots.
        for (auto& f : link.take_sent())
            if (f.cmd == CMD_PANEL && !f.pairs().empty() && (f.pairs()[0].first >= PANEL_ID_LIGHTS) == lights)
                out.push_back(f);
        return out;
    }
    void set_lock(int mode)
    {
        // Clearing afterwards hides the lock write itself, so a test sees only what the next key
        // changes.
        panel_apply_lock_mode(p, mode);
        app.store.write_set.clear_all();
    }
    bool written(param_id id) const { return app.store.write_set.is_pending(id); }
};

// The rows encode two toggles: a short press swaps free and media-only and does nothing when
// locked; a long press swaps free and locked and does nothing in media-only.
TEST_F(PanelTest, LockKeyShortAndLongPressByLockMode)
{
    struct row {
        int mode;
        bool long_press;
        int expect;
    };
    const row rows[] = {
        {LOCK_FREE, false, LOCK_MEDIA_ONLY}, {LOCK_MEDIA_ONLY, false, LOCK_FREE},
        {LOCK_LOCKED, false, LOCK_LOCKED},   {LOCK_FREE, true, LOCK_LOCKED},
        {LOCK_LOCKED, true, LOCK_FREE},      {LOCK_MEDIA_ONLY, true, LOCK_MEDIA_ONLY},
    };
    for (const row& r : rows) {
        // Tags any failure with the row's mode and press length.
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << (r.long_press ? " long" : " short"));
        set_lock(r.mode);
        panel_key(p, static_cast<uint16_t>(KEY_LOCK | (r.long_press ? PANEL_LONG_PRESS : 0)));
        EXPECT_EQ(app.lock_mode, r.expect);
        // A change is stored into 2355 (and sent); no change writes nothing.
        EXPECT_EQ(written(ID_LOCK_MODE), r.expect != r.mode);
        if (r.expect != r.mode) {
            EXPECT_EQ(param_get(app.store, ID_LOCK_MODE), r.expect);
        }
        // The lock light is lit only in media-only, and the blink timer runs only when fully
        // locked.
        EXPECT_EQ(panel_light(p, LIGHT_LOCK), r.expect == LOCK_MEDIA_ONLY);
        EXPECT_EQ(timer_running(app.timers, p.lock_blink_timer), r.expect == LOCK_LOCKED);
    }
}

TEST_F(PanelTest, MediaOnlyLockTakesSoloButNotMuteAndFullLockTakesNeither)
{
    param_set(app.store, param_id_of(CHAN_INPUT, 0, CODE_ON), 1);
    set_lock(LOCK_MEDIA_ONLY);
    // Media-only lock ignores the mute key, so the on word keeps its 1.
    panel_key(p, KEY_MUTE);
    EXPECT_EQ(param_get(app.store, param_id_of(CHAN_INPUT, 0, CODE_ON)), 1) << "key 16 ignored";
    panel_key(p, KEY_SOLO);
    EXPECT_TRUE(chan_solo_active(app.store, CHAN_INPUT, 0)) << "key 32 works";

    // Full lock also drops the solo key; solo stays active only from the earlier press, and no
    // hook is reached.
    set_lock(LOCK_LOCKED);
    panel_key(p, KEY_SOLO);
    EXPECT_TRUE(chan_solo_active(app.store, CHAN_INPUT, 0));
    EXPECT_TRUE(calls.empty());
}

TEST_F(PanelTest, StripKeysActOnTheCurrentLayer)
{
    panel_key(p, KEY_MUTE + 3);
    EXPECT_EQ(param_get(app.store, IN3_ON), 0);
    panel_key(p, KEY_MUTE + 3);
    EXPECT_EQ(param_get(app.store, IN3_ON), 1);

    // Layer 2: position 1 is DCA 1, position 3 is empty.
    layer = 1;
    panel_key(p, KEY_SOLO + 1);
    EXPECT_TRUE(chan_solo_active(app.store, CHAN_DCA, 0));
    panel_key(p, KEY_STRIP_SELECT + 1);
    panel_key(p, KEY_STRIP_SELECT + 3);
    panel_key(p, KEY_FX_SELECT + 1);
    panel_key(p, KEY_LAYER_1);
    panel_key(p, 70);
    // Every hook call is listed in order: selects open strips, an empty position's key is passed
    // on, and key 70 reaches pass_key unchanged.
    EXPECT_EQ(calls, (std::vector<std::string>{"strip 4 0", "key 3", "strip 2 1", "key 15", "layer 0", "key 70"}));
}

TEST_F(PanelTest, FaderMovesWriteTheChannelAndAreNotSentBack)
{
    app.options.take_over_panel = true;
    // The moved fader is stored and counted as a position, but its slot is not queued back to the
    // panel.
    panel_fader(p, 0, 1100);
    EXPECT_EQ(param_get(app.store, IN0_FADER), 1100);
    EXPECT_TRUE(written(IN0_FADER));
    EXPECT_EQ(p.positions[0], 1100);
    EXPECT_FALSE(p.slot_write.is_pending(0)) << "the panel already shows it";

    // PANEL_SLOT_MAIN addresses the main fader rather than a layer position.
    panel_fader(p, PANEL_SLOT_MAIN, 900);
    EXPECT_EQ(param_get(app.store, ID_MAIN_FADER), 900);
    // Bits above the 14-bit position never reach the word.
    panel_fader(p, 1, 0xC000 | 1000);
    EXPECT_EQ(param_get(app.store, param_id_of(CHAN_INPUT, 1, CODE_FADER)), 1000);

    app.store.write_set.clear_all();
    // A snapshot of every store value, compared after the ignored moves below.
    const std::vector<uint16_t> before(app.store.values, app.store.values + PARAM_COUNT);
    panel_fader(p, 14, 500);   // no fader there
    layer = 1;
    panel_fader(p, 4, 500);    // an empty position of layer 2
    // Faders are ignored under full lock, and also under a screen lock even in free mode;
    // lock_mode is set directly so no lock write appears.
    set_lock(LOCK_LOCKED);
    panel_fader(p, 0, 500);
    app.lock_mode = LOCK_FREE;
    app.screen_locked = true;
    panel_fader(p, 0, 500);
    EXPECT_EQ(std::vector<uint16_t>(app.store.values, app.store.values + PARAM_COUNT), before);
    EXPECT_FALSE(app.store.write_set.any_bit());
}

TEST_F(PanelTest, WithoutTakeOverOrLocalDeviceNothingGoesToThePanelButKeysWork)
{
    // read_finished is set so refreshes are not held back, which isolates take_over_panel and
    // local_device as the cause of the silence.
    app.store.read_finished = true;
    panel_lights_refresh(p);
    panel_table_refresh(p);
    panel_key(p, KEY_MUTE + 3);
    param_set(app.store, IN0_FADER, 700);
    panel_light_set(p, 100, true);
    passes(500);
    EXPECT_EQ(param_get(app.store, IN3_ON), 0) << "the key still worked";
    EXPECT_TRUE(panel_frames(true).empty());
    EXPECT_TRUE(panel_frames(false).empty());

    // On the mixer itself the lights go out (both mutes, light 100 off
    // again); the faders stay the mixer's own.
    app.options.local_device = true;
    panel_key(p, KEY_MUTE + 4);
    passes(200);
    const auto frames = link.sent_frames();
    std::vector<std::pair<uint16_t, uint16_t>> sent;
    // Every panel pair sent is flattened in order; only the two light words are expected.
    for (const auto& f : frames)
        if (f.cmd == CMD_PANEL)
            for (auto pr : f.pairs())
                sent.push_back(pr);
    // Lights pack 16 to a word, light n at word n/16, bit n%16: mutes 3 and 4 light 19 and 20,
    // word 1 bits 3-4 = 0x0018; 96-99 are word 6 bits 0-3 = 0x000F, with 100's bit 4 clear.
    EXPECT_EQ(sent, (std::vector<std::pair<uint16_t, uint16_t>>{{PANEL_ID_LIGHTS + 1, 0x0018},
                                                               {PANEL_ID_LIGHTS + 6, 0x000F}}))
        << "lights 19 and 20 on; 100 (layer 2) off beside 96-99 (layer 1)";
}

TEST_F(PanelTest, TwoLightChangesWithinFiftyMillisecondsSendOneFrameWithTheFinalWord)
{
    app.options.take_over_panel = true;
    // The 50 ms window opens at this first change and later changes do not restart it: the frame
    // is out by 60 ms, not 80.
    panel_light_set(p, 16, true);
    advance(30);
    panel_light_set(p, 17, true);
    panel_light_set(p, 16, false);
    advance(10);
    EXPECT_TRUE(panel_frames().empty()) << "not before 50 ms";
    advance(20);
    const auto frames = panel_frames();
    ASSERT_EQ(frames.size(), 1u);
    // Light 16 was turned back off, so word 1 carries only light 17: bit 1, 0x0002.
    EXPECT_EQ(frames[0].pairs(), (std::vector<std::pair<uint16_t, uint16_t>>{{PANEL_ID_LIGHTS + 1, 0x0002}}));
    advance(200);
    // An unchanged word is not resent.
    EXPECT_TRUE(panel_frames().empty());
}

TEST_F(PanelTest, LightsFollowTheStoreThePageAndTheLayer)
{
    app.options.take_over_panel = true;
    panel_lights_refresh(p);
    // On layer 1 the layer light and backlight group 1 are lit, and mute light 3 is dark while
    // input 3's on word is 1.
    EXPECT_TRUE(panel_light(p, LIGHT_LAYER));
    EXPECT_TRUE(panel_light(p, LIGHT_BACKLIGHT_1 + 12));
    EXPECT_FALSE(panel_light(p, LIGHT_MUTE + 3));

    // A report of input 3's on switch updates the lights 50 ms later.
    link.inbox.push_back(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{IN3_ON, 0}})));
    passes(20);
    EXPECT_FALSE(panel_light(p, LIGHT_MUTE + 3));
    passes(60);
    EXPECT_TRUE(panel_light(p, LIGHT_MUTE + 3));

    page = PANEL_PAGE_INPUT;
    shown_type = CHAN_INPUT;
    shown_channel = 5;
    layer = 1;
    // DCA channel 1 sits at position 2 of layer 2, so its word lights mute light 2, while empty
    // position 3 stays dark.
    param_set(app.store, param_id_of(CHAN_DCA, 1, CODE_ON), 1);   // a DCA's word mutes
    // Scene n lights LIGHT_SCENE + n - 1, so scene 2 is LIGHT_SCENE + 1.
    param_set(app.store, ID_SCENE_CURRENT, 2);
    panel_lights_update(p);
    EXPECT_FALSE(panel_light(p, LIGHT_SELECT + 5)) << "input 5 is not in layer 2";
    EXPECT_FALSE(panel_light(p, LIGHT_MUTE + 3));
    EXPECT_TRUE(panel_light(p, LIGHT_MUTE + 2));
    EXPECT_TRUE(panel_light(p, LIGHT_LAYER + 1));
    EXPECT_FALSE(panel_light(p, LIGHT_BACKLIGHT_1));
    EXPECT_TRUE(panel_light(p, LIGHT_BACKLIGHT_2));
    EXPECT_TRUE(panel_light(p, LIGHT_SCENE + 1));
    layer = 0;
    panel_lights_update(p);
    // The select light follows the shown channel only when that channel is on the current layer.
    EXPECT_TRUE(panel_light(p, LIGHT_SELECT + 5));

    // An active mute group blinks at 500 ms.
    param_set(app.store, param_id_of(CHAN_MUTE_GROUP, 2, CODE_MUTE_GROUP_ON), 1);
    panel_lights_update(p);
    ASSERT_TRUE(panel_light(p, LIGHT_MUTE_GROUP + 2));
    advance(500);
    // The group light tracks mute_blink_phase, which flips every 500 ms.
    EXPECT_EQ(panel_light(p, LIGHT_MUTE_GROUP + 2), p.mute_blink_phase);
    const bool phase = p.mute_blink_phase;
    advance(500);
    EXPECT_NE(panel_light(p, LIGHT_MUTE_GROUP + 2), phase);
}

TEST_F(PanelTest, TableFollowsTheLayerAndMirrorsChangesUntilAcknowledged)
{
    app.options.take_over_panel = true;
    app.store.read_finished = true;
    param_set(app.store, IN0_FADER, 1200);
    param_set(app.store, param_id_of(CHAN_OUTPUT, 2, CODE_FADER), 640);
    param_set(app.store, ID_MAIN_FADER, 1000);
    app.store.write_set.clear_all();
    // Clearing the slot queue leaves only what the refresh marks.
    p.slot_write.clear_all();

    layer = 1;
    panel_table_refresh(p);
    // The refresh fills positions from layer 2's mapping, puts 0 in empty position 4 and always
    // sets the main slot.
    EXPECT_EQ(p.positions[9], 640) << "output 2 sits at position 9 of layer 2";
    EXPECT_EQ(p.positions[0], param_get(app.store, param_id_of(CHAN_INPUT, 24, CODE_FADER)));
    EXPECT_EQ(p.positions[4], 0);
    EXPECT_EQ(p.positions[PANEL_SLOT_MAIN], 1000);
    passes(20);
    auto frames = panel_frames(false);
    ASSERT_EQ(frames.size(), 1u);
    const auto pairs = frames[0].pairs();
    // The first send carries every slot in one frame.
    ASSERT_EQ(pairs.size(), 14u);
    EXPECT_EQ(pairs[9], (std::pair<uint16_t, uint16_t>{PANEL_ID_SLOT + 9, 640}));

    // The panel acknowledges all but slot 9, which goes out again later.
    std::vector<std::pair<uint16_t, uint16_t>> ack(pairs.begin(), pairs.end());
    // The panel echoes pairs back as acknowledgement; a changed value leaves slot 9
    // unacknowledged, so it alone is resent.
    ack[9].second = 1;
    link.inbox.push_back(make_frame(CMD_PANEL, pairs_payload(ack)));
    passes(2000);
    frames = panel_frames(false);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].pairs(), (std::vector<std::pair<uint16_t, uint16_t>>{{PANEL_ID_SLOT + 9, 640}}));

    // Mirroring: a fader of the current layer, not one of the other layer.
    p.slot_write.clear_all();
    // Input 0 is not on layer 2, so its fader change queues no slot.
    param_set(app.store, IN0_FADER, 300);
    EXPECT_FALSE(p.slot_write.any_bit());
    link.inbox.push_back(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{param_id_of(CHAN_OUTPUT, 2, CODE_FADER), 700}})));
    passes(20);
    // Output 2 is on layer 2, so a device report both moves position 9 and queues its slot.
    EXPECT_EQ(p.positions[9], 700);
    frames = panel_frames(false);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pairs(), (std::vector<std::pair<uint16_t, uint16_t>>{{PANEL_ID_SLOT + 9, 700}}));
}

TEST_F(PanelTest, SceneKeysConfirmThenBlinkAndHoldOtherKeys)
{
    app.options.take_over_panel = true;
    param_set(app.store, ID_SCENE_CURRENT, 3);
    panel_lights_refresh(p);
    // Scene 3 is current, so LIGHT_SCENE + 2 is lit.
    ASSERT_TRUE(panel_light(p, LIGHT_SCENE + 2));

    panel_key(p, KEY_SCENE + 1);
    // Key index 1 calls scene 2; only the confirmation hook runs at this point.
    ASSERT_EQ(calls, std::vector<std::string>{"call 2"});
    ASSERT_TRUE(confirmed);
    EXPECT_TRUE(panel_light(p, LIGHT_SCENE + 2)) << "nothing until the operator confirms";
    // Captures the scene messages checked at the end of the test.
    testing::internal::CaptureStdout();
    confirmed();
    EXPECT_FALSE(panel_light(p, LIGHT_SCENE + 2));
    // On confirmation the old light goes out and the new scene's light starts blinking from lit.
    EXPECT_TRUE(panel_light(p, LIGHT_SCENE + 1));
    advance(200);
    EXPECT_FALSE(panel_light(p, LIGHT_SCENE + 1)) << "off on the first tick";
    advance(200);
    EXPECT_TRUE(panel_light(p, LIGHT_SCENE + 1));

    // While the blink timer runs, other keys are dropped, so input 3 stays on.
    panel_key(p, KEY_MUTE + 3);   // held while the blink runs
    EXPECT_EQ(param_get(app.store, IN3_ON), 1);
    param_set(app.store, ID_SCENE_CURRENT, 2);
    advance(1600);
    EXPECT_FALSE(timer_running(app.timers, p.scene_blink_timer));
    // By 2000 ms after confirming the blink has stopped and the lights follow the store again:
    // scene 2 lit, scene 3 dark.
    EXPECT_TRUE(panel_light(p, LIGHT_SCENE + 1));
    EXPECT_FALSE(panel_light(p, LIGHT_SCENE + 2));

    calls.clear();
    // A long press saves instead of calling; KEY_SCENE alone is scene 1.
    panel_key(p, KEY_SCENE | PANEL_LONG_PRESS);
    confirmed();
    EXPECT_EQ(calls, std::vector<std::string>{"save 1"});
    keys_locked = true;
    advance(2000);
    // With scene keys locked the press prints a refusal and adds no call.
    panel_key(p, KEY_SCENE + 3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("save scene 1\n"), std::string::npos);
    EXPECT_NE(out.find("scene key is locked!"), std::string::npos);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PanelTest, EventFramesBecomeKeysFadersAndEncoderSteps)
{
    const param_id fx0 = param_id_of(CHAN_FX, 0, CODE_FADER);
    param_set(app.store, fx0, 1000);
    // Pairs are decoded by id range: a key code, fader 0's position, and encoders 0 and 2 with
    // value 1 for a step up and 0 for a step down.
    link.inbox.push_back(make_frame(CMD_PANEL_EVENTS, pairs_payload({{PANEL_ID_KEY, KEY_MUTE + 3},
                                                                     {PANEL_ID_FADER + 0, 800},
                                                                     {PANEL_ID_ENCODER + 0, 1},
                                                                     {PANEL_ID_ENCODER + 2, 0}})));
    passes(20);
    EXPECT_EQ(param_get(app.store, IN3_ON), 0);
    EXPECT_EQ(param_get(app.store, IN0_FADER), 800);
    // Encoder 0 steps the first effect's fader itself, while encoder 2 is handed to the pages as a
    // -1 step.
    EXPECT_GT(param_get(app.store, fx0), 1000) << "one detent up";
    EXPECT_EQ(calls, std::vector<std::string>{"encoder 2 -1"});

    calls.clear();
    // Media-only lock blocks both encoder paths: no hook call and no effect fader write.
    set_lock(LOCK_MEDIA_ONLY);
    panel_encoder(p, 2, 1);
    panel_encoder(p, 0, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(written(fx0));
}

// A link that floods key events: within each short window only as many as
// a hand could press are acted on; the rest is dropped and counted.
TEST_F(PanelTest, KeyEventsFasterThanAHandAreDroppedAndCounted)
{
    constexpr uint16_t OTHER_KEY = 100;   // passed on to the pages, one call each
    std::vector<std::pair<uint16_t, uint16_t>> burst(60, {PANEL_ID_KEY, OTHER_KEY});
    testing::internal::CaptureStdout();
    link.inbox.push_back(make_frame(CMD_PANEL_EVENTS, pairs_payload(burst)));
    link_engine_pass(app.engine);
    // Only PANEL_KEYS_PER_WINDOW of the 60 keys act; the other 52 are counted.
    EXPECT_EQ(calls, std::vector<std::string>(PANEL_KEYS_PER_WINDOW, "key 100"));

    // A key at the pace of a hand after the window is taken at once.
    clock.advance(PANEL_KEY_WINDOW_MS);
    link.inbox.push_back(make_frame(CMD_PANEL_EVENTS, pairs_payload({{PANEL_ID_KEY, KEY_MUTE + 3}})));
    link_engine_pass(app.engine);
    EXPECT_EQ(param_get(app.store, IN3_ON), 0);
    // The dropped keys are reported as one total line, not one line per key.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "panel: 52 key events faster than a hand dropped\n");
}

TEST_F(PanelTest, SceneKeysWaitWhileTheirConfirmationIsOpen)
{
    bool open = false;
    p.hooks.confirm_open = [&] { return open; };
    // With no confirmation open this press calls scene 1.
    panel_key(p, KEY_SCENE);
    open = true;
    panel_key(p, KEY_SCENE + 1);
    panel_key(p, (KEY_SCENE + 2) | PANEL_LONG_PRESS);
    panel_key(p, KEY_MUTE + 3);   // other keys still act
    // Scene presses during an open confirmation are dropped, not queued: neither the short nor the
    // long press ever produces a call, while the mute key still acts.
    EXPECT_EQ(calls, std::vector<std::string>{"call 1"});
    EXPECT_EQ(param_get(app.store, IN3_ON), 0);
    open = false;
    panel_key(p, KEY_SCENE + 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"call 1", "call 2"}));
}

}  // namespace
