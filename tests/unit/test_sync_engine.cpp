/*
 * Runs the core's sync engine against a fake transport and checks what it sends and what it
 * stores. Each pass advances the manual clock, runs the core timers and makes one
 * link_engine_pass. The tests push raw frames into the inbox and inspect the frames that went out.
 * The cases cover the full read, resend pacing by the measured round trip, and write batching and
 * acknowledgement. They also cover the echo and announcement of device changes, pending local
 * values shielded from older reports, identity blocking, channel names, transfer replies and the
 * dump of traffic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "tests/support/link_peer.h"

namespace {

// Records one call of the store's notify hook.
struct notice {
    param_id id;
    uint16_t value;
    bool from_device;
    // Lets a test check that a notice came after a given outgoing frame, such as the echo of a
    // device change.
    size_t sent_before;   // frames sent when the page message went out
};

// Every fixture test starts on TCP with the fake link attached; wakes counts calls to the engine's
// wake hook.
struct EngineTest : ::testing::Test {
    manual_clock clock;
    app_core app{clock};
    sync_engine& e = app.engine;
    fake_transport link;
    std::vector<notice> notices;
    int wakes = 0;

    void SetUp() override
    {
        param_store_init(app.store, nullptr);
        app.options.transport = TRANSPORT_TCP;
        e.transport = &link;
        app.engine.wake = [this] { ++wakes; };
        app.store.hooks.notify = [this](param_id id, uint16_t v, bool dev) {
            notices.push_back({id, v, dev, link.sent.size()});
        };
    }

    // One main-loop pass 20 ms after the last.
    void pass(uint32_t ms = SEND_PHASE_MS)
    {
        // The order within a pass is always clock, then timers, then the engine, so timer expiries
        // from this advance are handled before the engine runs.
        clock.advance(ms);
        timers_run(app.timers);
        link_engine_pass(e);
    }
    // The bytes are read by the next engine pass.
    void receive(const bytes& b) { link.inbox.push_back(b); }
    // Returns every frame sent so far with the given command; the tests clear link.sent themselves
    // when they need a fresh count.
    std::vector<decoded_frame> sent_with(uint8_t cmd)
    {
        std::vector<decoded_frame> out;
        for (auto& f : link.sent_frames())
            if (f.cmd == cmd)
                out.push_back(f);
        return out;
    }
};

// A mixer that answers every request frame at once with values id ^ 0x5A5A.
TEST_F(EngineTest, FullReadRequestsEveryIdOnceInFramesOfAtMostSixty)
{
    // Each pass's report requests are answered before the next pass, and the loop ends when
    // nothing is pending; 200 passes is only an upper bound.
    param_full_read(app.store);
    std::vector<uint16_t> order;
    bool first_frame = true;
    for (int i = 0; i < 200 && app.store.read_set.pending; ++i) {
        pass();
        for (const auto& f : link.take_sent()) {
            if (f.cmd != CMD_REPORT)
                continue;
            const auto ids = f.ids();
            ASSERT_LE(ids.size(), 60u);
            ASSERT_FALSE(ids.empty());
            if (first_frame) {
                // The device lock id leads the first request frame, and the other ids rise from
                // there.
                EXPECT_EQ(ids.front(), ID_DEVICE_LOCK);
            }
            first_frame = false;
            // Ascending within the frame, the device lock aside.
            std::vector<uint16_t> rest(ids.begin(), ids.end());
            rest.erase(std::remove(rest.begin(), rest.end(), ID_DEVICE_LOCK), rest.end());
            EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
            std::vector<std::pair<uint16_t, uint16_t>> answer;
            for (uint16_t id : ids)
                answer.emplace_back(id, static_cast<uint16_t>(id ^ 0x5A5A));
            receive(make_frame(CMD_REPORT, pairs_payload(answer)));
            order.insert(order.end(), ids.begin(), ids.end());
        }
    }
    // Two more passes take in the last answers and announce the end of the read.
    pass();
    pass();
    ASSERT_EQ(order.size(), PARAM_COUNT);   // each id exactly once
    EXPECT_EQ(std::set<uint16_t>(order.begin(), order.end()).size(), PARAM_COUNT);
    order.erase(std::remove(order.begin(), order.end(), ID_DEVICE_LOCK), order.end());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // Ids from the first to the last hold id ^ 0x5A5A; for example, 30 ^ 0x5A5A = 0x5A44.
    for (uint16_t id : {0, 30, 2505, 2833})
        EXPECT_EQ(param_get(app.store, id), id ^ 0x5A5A);
    EXPECT_TRUE(app.store.read_finished);
    EXPECT_TRUE(e.read_finished_announced);
    // After the read: the two device texts, then the 64 channel names.
    std::vector<std::string> texts;
    for (auto& f : sent_with(CMD_TEXT))
        texts.push_back(f.text());
    EXPECT_EQ(texts, (std::vector<std::string>{"DEVNAME=", "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n"}));
    // The channel name read is left pending once the full read has finished.
    EXPECT_TRUE(e.chan_read.pending);
}

// Passes (20 ms apart) in which a request for exactly this id went out.
std::vector<int> request_passes(EngineTest& t, param_id id, int passes)
{
    // Gives the zero-based indices of the passes in which a report frame asking for this id alone
    // went out; taking each pass's frames counts every frame once.
    std::vector<int> at;
    for (int i = 0; i < passes; ++i) {
        t.pass();
        for (auto& f : t.link.take_sent())
            if (f.cmd == CMD_REPORT && f.ids() == std::vector<uint16_t>{id})
                at.push_back(i);
    }
    return at;
}

TEST_F(EngineTest, UnansweredIdGoesOutFourTimesPacedByTheLinksRoundTrip)
{
    // Nothing answered yet: the link is taken to be slow (500 ms apart).
    param_request(app.store, 100);
    // With no measured round trip, re-sends come 25 passes (500 ms) apart and stop after four
    // sends, after which the id is no longer pending.
    EXPECT_EQ(request_passes(*this, 100, 100), (std::vector<int>{0, 25, 50, 75}));
    EXPECT_FALSE(app.store.read_set.pending);
    // An answer 40 ms after its request: re-sends six passes apart.
    param_request(app.store, 200);
    pass();
    receive(make_frame(CMD_REPORT, pairs_payload({{200, 1}})));
    // The answer arrives 40 ms after the request pass, so the measured round trip becomes 40 ms.
    pass(40);
    EXPECT_EQ(round_trip_ms(e.rtt), 40u);
    // Dropping the earlier frames leaves only the new request to be counted.
    link.sent.clear();
    param_request(app.store, 100);
    // With the 40 ms round trip, the four sends come six passes (120 ms) apart instead of 25.
    EXPECT_EQ(request_passes(*this, 100, 40), (std::vector<int>{0, 6, 12, 18}));
}

TEST_F(EngineTest, AnswerOnItsWayIsNotOvertakenByPassesThatArrivingBytesBringForward)
{
    pass();   // the link is known from here on
    // A 100 ms round trip gives a 200 ms resend gap, and the 95 two-millisecond passes cover only
    // 190 ms of it.
    round_trip_sample(e.rtt, 100);
    param_request(app.store, 100);
    pass();
    // For 190 ms a frame arrives every 2 ms and brings a pass each time.
    for (int t = 0; t < 95; ++t) {
        receive(make_frame(CMD_STATUS, {1}));
        pass(2);
    }
    // The answer at 192 ms arrives before the gap has run out, so the request went out exactly
    // once.
    receive(make_frame(CMD_REPORT, pairs_payload({{100, 9}})));
    pass(2);
    int asked = 0;
    for (auto& f : link.sent_frames())
        asked += f.cmd == CMD_REPORT;
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(app.store.read_set.pending);
    EXPECT_EQ(param_get(app.store, 100), 9);
}

TEST_F(EngineTest, SerialBytesQueuedAheadDelayTheResendAndAreNotPartOfTheRoundTrip)
{
    app.options.transport = TRANSPORT_SERIAL;
    app.options.serial_baud = 128000;
    pass();   // the link is known from here on
    round_trip_sample(e.rtt, 20);
    // 1600 bytes ahead of the request: 125 ms on the wire before it leaves.
    link.queued = 1600;
    param_request(app.store, 100);
    param_request(app.store, 101);
    // Both ids leave in the single frame held behind the queued bytes.
    pass();
    link.queued = 0;
    ASSERT_EQ(link.take_sent().size(), 1u);
    // Twice the round trip after leaving: not before 125 + 40 ms.
    std::vector<uint32_t> at;
    for (int t = 0; t < 100 && at.empty(); ++t) {
        pass(2);
        for (auto& f : link.take_sent())
            if (f.cmd == CMD_REPORT)
                at.push_back(clock.t);
    }
    ASSERT_EQ(at.size(), 1u);
    // 40 ms is the clock at the request pass, two 20 ms passes from zero, and the 2 ms passes
    // allow up to 2 ms of slack after 125 + 2 × 20.
    EXPECT_GE(at[0] - 40, 165u);
    EXPECT_LE(at[0] - 40, 167u);
    // The answer 30 ms after the request left the line: a 30 ms round trip.
    round_trip_reset(e.rtt);
    link.queued = 1600;
    param_request(app.store, 300);
    pass();
    // The clock skips the 125 ms the queue needs plus 30 ms, and pass(0) takes in the answer
    // without moving time further.
    clock.advance(125 + 30);
    receive(make_frame(CMD_REPORT, pairs_payload({{300, 1}})));
    pass(0);
    EXPECT_EQ(round_trip_ms(e.rtt), 30u);
}

// A mixer that answers every value request and every name request at once:
// the names read while the values are read are not asked for again when the
// read finishes, so each of the 64 goes out once.
TEST_F(EngineTest, FullReadAsksForEveryChannelNameOnce)
{
    param_full_read(app.store);
    std::map<int, int> name_asked;
    int names_during_read = 0;
    for (int i = 0; i < 400; ++i) {
        pass();
        for (const auto& f : link.take_sent()) {
            if (f.cmd == CMD_REPORT) {
                std::vector<std::pair<uint16_t, uint16_t>> answer;
                for (uint16_t id : f.ids())
                    answer.emplace_back(id, 0);
                receive(make_frame(CMD_REPORT, pairs_payload(answer)));
            } else if (f.cmd == CMD_CHAN_NAME) {
                // Byte 0 of the name request is the channel index, and the reply echoes it with
                // the name "n".
                ++name_asked[f.payload.at(0)];
                names_during_read += !e.read_finished_announced;
                receive(text_frame(CMD_CHAN_NAME, std::string(1, static_cast<char>(f.payload[0])) + "n"));
            }
        }
    }
    ASSERT_TRUE(e.read_finished_announced);
    EXPECT_GT(names_during_read, 20);   // the read took about a second: names went along
    EXPECT_EQ(name_asked.size(), 64u);
    for (const auto& [m, n] : name_asked)
        EXPECT_EQ(n, 1) << "channel name " << m;
    // No channel name is still pending once the read is announced finished.
    EXPECT_FALSE(e.chan_read.pending);
}

TEST(RoundTrip, FirstAnswerTakenWholeLaterOnesSmoothedWithinLimits)
{
    round_trip r;
    EXPECT_EQ(round_trip_resend_gap(r), 2 * ROUND_TRIP_INITIAL_MS);   // nothing known: a slow link
    round_trip_sample(r, 200);
    EXPECT_EQ(round_trip_ms(r), 200u);
    round_trip_sample(r, 40);                 // an eighth of the way
    // 200 − (200 − 40) / 8 = 180.
    EXPECT_EQ(round_trip_ms(r), 180u);
    for (int i = 0; i < 100; ++i)
        round_trip_sample(r, 0);              // loopback: below a tick
    EXPECT_EQ(round_trip_ms(r), ROUND_TRIP_FLOOR_MS);
    for (int i = 0; i < 100; ++i)
        round_trip_sample(r, 60000);          // a stuck link
    EXPECT_EQ(round_trip_ms(r), ROUND_TRIP_CEILING_MS);
    EXPECT_EQ(round_trip_resend_gap(r), 2 * ROUND_TRIP_CEILING_MS);
    round_trip_sample(r, -5);                 // an answer before the estimated departure
    // A negative sample still leaves the estimate at or above the floor.
    EXPECT_GE(round_trip_ms(r), ROUND_TRIP_FLOOR_MS);
}

TEST_F(EngineTest, RoundTripStartsAfreshOnAnotherLink)
{
    app.options.udp_peer = ipv4("127.0.0.1");
    pass();
    round_trip_sample(e.rtt, 15);
    pass();
    // While the peer stays the same, the estimate is kept across passes.
    EXPECT_EQ(round_trip_ms(e.rtt), 15u);
    app.options.udp_peer = ipv4("127.0.0.2");   // the device list chose another mixer
    pass();
    // Changing udp_peer clears the measurement on the next pass.
    EXPECT_FALSE(e.rtt.measured);
    round_trip_sample(e.rtt, 15);
    app.hooks.transport_open();                  // a new connection
    // Calling the transport_open hook clears it as well.
    EXPECT_FALSE(e.rtt.measured);
}

TEST_F(EngineTest, WritesGoOutSixtyPairsPerSendPhaseAndStopWhenAcknowledged)
{
    // Sets seventy writes, for ids 100 to 169, each with the value id + 1.
    for (param_id id = 100; id < 170; ++id)
        param_set(app.store, id, static_cast<uint16_t>(id + 1));
    pass();
    link_engine_pass(e);   // same tick: no second send phase within 20 ms
    auto frames = sent_with(CMD_WRITE);
    ASSERT_EQ(frames.size(), 1u);
    // The first send phase carries the lowest sixty pairs, starting at 100 = 101.
    ASSERT_EQ(frames[0].pairs().size(), 60u);
    EXPECT_EQ(frames[0].pairs().front(), (std::pair<uint16_t, uint16_t>{100, 101}));
    // The mixer answers: the next send phase carries the remaining ten.
    receive(make_frame(CMD_WRITE, frames[0].payload));
    link.sent.clear();
    pass();
    frames = sent_with(CMD_WRITE);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pairs().size(), 10u);
    EXPECT_EQ(frames[0].pairs().front(), (std::pair<uint16_t, uint16_t>{160, 161}));

    // Id 100 was acknowledged with its own value, so it has left the write set.
    EXPECT_FALSE(app.store.write_set.is_pending(100));

    // An acknowledgement of an older value leaves the newer one pending.
    param_set(app.store, 101, 5);
    receive(make_frame(CMD_WRITE, pairs_payload({{101, 102}})));
    pass();
    // 102 was the earlier value of id 101, so the new 5 is still pending.
    EXPECT_TRUE(app.store.write_set.is_pending(101));
    receive(make_frame(CMD_WRITE, pairs_payload({{101, 5}})));
    pass();
    EXPECT_FALSE(app.store.write_set.is_pending(101));
}

TEST_F(EngineTest, DeviceChangeIsEchoedByteForByteBeforeItIsAnnounced)
{
    const bytes change = make_frame(CMD_DEVICE_CHANGE, pairs_payload({{500, 7}, {30, 9}, {600, 8}}));
    receive(change);
    pass();
    ASSERT_FALSE(link.sent.empty());
    // The received frame goes back out unchanged, as the first frame sent.
    EXPECT_EQ(link.sent.front(), change);
    ASSERT_EQ(notices.size(), 2u);   // id 30 is a meter: not announced
    EXPECT_EQ(notices[0].id, 500);
    EXPECT_EQ(notices[0].value, 7);
    EXPECT_TRUE(notices[0].from_device);
    // sent_before being at least 1 shows that the echo left before the notify hook ran.
    EXPECT_GE(notices[0].sent_before, 1u);
    // The meter id is stored even though it is not announced.
    EXPECT_EQ(param_get(app.store, 30), 9);
    EXPECT_EQ(param_get(app.store, 600), 8);
}

TEST_F(EngineTest, ValueReportUpdatesTheStoreAndAnnouncesOnlyWhatPagesShow)
{
    receive(make_frame(CMD_REPORT, pairs_payload({{30, 77}, {700, 5}, {2900, 1}, {2833, 4}})));
    pass();
    EXPECT_EQ(param_get(app.store, 30), 77);
    EXPECT_EQ(param_get(app.store, 700), 5);
    // Of the four ids only 700 and 2833 reach notify, and a report is never marked as coming from
    // the device.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].id, 700);
    EXPECT_FALSE(notices[0].from_device);
    EXPECT_EQ(notices[1].id, 2833);
    // The same report also marks the read finished, the link alive and the time of the last
    // report.
    EXPECT_TRUE(app.store.read_finished);
    EXPECT_TRUE(app.shell.link_alive);
    EXPECT_EQ(app.shell.last_report, clock.t);
    EXPECT_EQ(wakes, 1);   // the next request follows at once

    param_write(app.store, 5, 1);   // pending writes: no hurry
    receive(make_frame(CMD_REPORT, pairs_payload({{700, 6}})));
    // With a write pending, the report does not wake the engine, so wakes stays at 1.
    pass(1);
    EXPECT_EQ(wakes, 1);
}

TEST_F(EngineTest, AReportOfTheOldValueDoesNotUndoAPendingWrite)
{
    // A page asks for id 700 and the operator steps it before the answer is in.
    param_request(app.store, 700);
    pass();
    param_set(app.store, 700, 28);
    notices.clear();
    receive(make_frame(CMD_REPORT, pairs_payload({{700, 30}})));
    pass();
    // The report of 30 clears the read of 700, but the pending local 28 stays in the store.
    EXPECT_EQ(param_get(app.store, 700), 28);
    EXPECT_FALSE(app.store.read_set.is_pending(700));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].value, 28) << "the page shows what will reach the mixer";
    auto w = sent_with(CMD_WRITE);
    ASSERT_EQ(w.size(), 1u);
    // The pending 28 goes out as a write.
    EXPECT_EQ(w[0].pairs().front(), (std::pair<uint16_t, uint16_t>{700, 28}));

    // Sent, not yet confirmed: another client's older change does not undo it either.
    receive(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{700, 31}})));
    pass();
    // The write was sent but not yet acknowledged, so the device's 31 is ignored.
    EXPECT_EQ(param_get(app.store, 700), 28);
    receive(make_frame(CMD_WRITE, pairs_payload({{700, 28}})));
    pass();
    // The acknowledgement carrying the same 28 ends the write.
    EXPECT_FALSE(app.store.write_set.is_pending(700));

    // Confirmed: the mixer's changes are taken again.
    receive(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{700, 40}})));
    pass();
    EXPECT_EQ(param_get(app.store, 700), 40);
}

TEST_F(EngineTest, IdentityOfThisMixerChangesNothingAnyOtherBlocksForGood)
{
    struct row { uint16_t product; uint8_t variant; bool blocked; };
    // Only product 0xE002 with variant 0x36 is accepted; changing either the variant or the
    // product blocks the mixer.
    for (const row r : {row{0xE002, 0x36, false}, row{0xE002, 0x37, true}, row{0xE003, 0x36, true}}) {
        manual_clock c;
        app_core a(c);
        fake_transport t;
        a.engine.transport = &t;
        a.options.transport = TRANSPORT_UDP;
        a.options.udp_peer = ipv4("127.0.0.1");
        int blocked = 0;
        a.engine.hooks.identity_blocked = [&] { ++blocked; };
        // Identity payload: a zero byte, the product's high and low bytes, the variant, and a
        // final 1.
        t.inbox.push_back(make_frame(CMD_IDENTITY, {0, static_cast<uint8_t>(r.product >> 8),
                                                    static_cast<uint8_t>(r.product), r.variant, 1}));
        // A single engine pass handles the identity, with no timer run.
        link_engine_pass(a.engine);
        EXPECT_EQ(blocked, r.blocked ? 1 : 0);
        // Blocking sets the transport to TRANSPORT_BLOCKED, clears the UDP peer, turns off
        // heartbeat, reconnect and online lock, and closes the transport once.
        EXPECT_EQ(a.options.transport, r.blocked ? TRANSPORT_BLOCKED : TRANSPORT_UDP);
        EXPECT_EQ(a.options.udp_peer, r.blocked ? 0u : ipv4("127.0.0.1"));
        EXPECT_EQ(a.options.heartbeat_enabled, !r.blocked);
        EXPECT_EQ(a.options.reconnect_disabled, r.blocked);
        EXPECT_EQ(a.options.online_lock_disabled, r.blocked);
        EXPECT_EQ(t.closes, r.blocked ? 1 : 0);
        // Blocked: nothing leaves and nothing is polled any more.
        t.sent.clear();
        link_send_identity_query(a.engine);
        // After a block, even an explicit identity query sends nothing.
        EXPECT_EQ(t.sent.empty(), r.blocked);
    }
}

TEST_F(EngineTest, SerialRequestForIdZeroIsAnsweredAndOtherRequestsIgnored)
{
    app.options.transport = TRANSPORT_SERIAL;
    // Two report requests arrive on the serial link, one for id 0 and one for id 5.
    receive(make_frame(CMD_REPORT, {0, 0}));
    receive(make_frame(CMD_REPORT, {0, 5}));
    pass();
    ASSERT_EQ(link.sent.size(), 1u);
    // Exactly one frame goes out, the answer to id 0, and the request for id 5 gets nothing.
    EXPECT_EQ(link.sent[0], (bytes{0x80, 0x07, 0x06, 0, 0, 0, 0, 0x7F, 0x13}));
    // Serial requests neither mark the link alive nor notify anyone.
    EXPECT_FALSE(app.shell.link_alive);
    EXPECT_TRUE(notices.empty());
}

TEST_F(EngineTest, ChannelNamesAreCutToWholeCharactersAndAnnouncedAfter100ms)
{
    std::vector<std::pair<int, std::string>> shown;
    e.hooks.channel_name = [&](int m, const std::string& s) { shown.emplace_back(m, s); };
    std::string long_name;
    // Forty bytes of two-byte characters are cut to 30 bytes, 15 whole characters, so that no
    // character is split.
    for (int i = 0; i < 20; ++i)
        long_name += "\xC3\xA9";   // é, two bytes each
    link_request_channel_names(e);
    receive(concat({text_frame(CMD_CHAN_NAME, std::string(1, '\x03') + long_name),
                    text_frame(CMD_CHAN_NAME, std::string("\x05" "Kick\0junk", 10)),
                    text_frame(CMD_CHAN_NAME, "\x40" "nope"), make_frame(CMD_CHAN_NAME)}));
    pass(1);
    // Channel 5's name stops at its NUL, and index 64 stores nothing.
    EXPECT_EQ(link_channel_name(e, 3).size(), 30u);
    EXPECT_EQ(link_channel_name(e, 5), "Kick");
    EXPECT_EQ(link_channel_name(e, 64), "");
    // An answered channel leaves the pending set, while channel 4 is still pending.
    EXPECT_FALSE(e.chan_read.is_pending(3));
    EXPECT_TRUE(e.chan_read.is_pending(4));
    EXPECT_TRUE(shown.empty());
    // The names are announced 100 ms after the pass that took them in: not after 99 ms, but after
    // 100.
    pass(99);
    EXPECT_TRUE(shown.empty());
    pass(1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, 3);
    // The announcements come in channel order, with the cut name first.
    EXPECT_EQ(shown[1], (std::pair<int, std::string>{5, "Kick"}));
}

TEST_F(EngineTest, ChannelNamePhasesSendOneFramePerPhase)
{
    // Two renames are queued, and each send phase carries one name-write frame, channel 2 first.
    link_set_channel_name(e, 2, "Vox");
    link_set_channel_name(e, 9, "Gtr");
    pass();
    auto w = sent_with(CMD_CHAN_NAME_WRITE);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].text(), "\x02Vox");
    // A write reply whose payload is the channel index confirms that rename.
    receive(make_frame(CMD_CHAN_NAME_WRITE, {2}));
    receive(make_frame(CMD_CHAN_NAME_WRITE, {9}));
    link.sent.clear();
    pass();
    EXPECT_FALSE(e.chan_write.is_pending(2));
    // Channel 9's rename was confirmed as well, so no write is left pending.
    EXPECT_FALSE(e.chan_write.is_pending(9));
}

TEST_F(EngineTest, ARenameWaitingToBeSentOutlivesTheMixersOlderName)
{
    link_request_channel_names(e);
    // The rename is queued while the read of every channel name is still outstanding.
    link_set_channel_name(e, 1, "主唱");
    // The answer to the read still on its way: the rename stays and goes out.
    receive(text_frame(CMD_CHAN_NAME, "\x01" "CH2-old"));
    pass();
    EXPECT_EQ(link_channel_name(e, 1), "主唱");
    // The read of channel 1 counts as answered even though its old name was not taken.
    EXPECT_FALSE(e.chan_read.is_pending(1));
    auto w = sent_with(CMD_CHAN_NAME_WRITE);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].text(), "\x01" "主唱");
    // Once the mixer has confirmed it, its names are taken again.
    receive(make_frame(CMD_CHAN_NAME_WRITE, {1}));
    pass();
    receive(text_frame(CMD_CHAN_NAME, "\x01" "Lead"));
    pass();
    EXPECT_EQ(link_channel_name(e, 1), "Lead");
}

TEST_F(EngineTest, ReadFinishedAppliesTheLockModeAtOnce)
{
    std::vector<bool> overlay;
    app.hooks.lock_overlay = [&](bool on) { overlay.push_back(on); };
    param_request(app.store, 2355);
    pass();
    // Id 2355 reported as 2 gives LOCK_LOCKED, and 2833, the highest id, finishes the read.
    receive(make_frame(CMD_REPORT, pairs_payload({{2355, 2}, {2833, 0}})));
    pass();
    pass();
    EXPECT_EQ(app.lock_mode, LOCK_LOCKED);
    // No supervision tick ran: the overlay went up with the end of the read.
    EXPECT_EQ(overlay, std::vector<bool>{true});
}

TEST_F(EngineTest, SceneChangeByTheMixerStartsAResync)
{
    // When the mixer reports a new current scene, the pending write is dropped and the reads of
    // every id, from 0 to 2833, start again.
    param_write(app.store, 10, 3);
    receive(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{ID_SCENE_CURRENT, 4}})));
    pass(1);
    EXPECT_FALSE(app.store.write_set.is_pending(10));
    EXPECT_TRUE(app.store.read_set.is_pending(0));
    EXPECT_TRUE(app.store.read_set.is_pending(2833));
}

TEST_F(EngineTest, ValueBlockStoresOnlyWhatTheFrameHolds)
{
    link_start_value_read(e, 7, 3, 2832);
    auto req = sent_with(CMD_VALUE_READ);
    ASSERT_EQ(req.size(), 1u);
    // Request payload: tag 7, count 3, then the start 2832 as its high and low bytes, 0x0B10.
    EXPECT_EQ(req[0].payload, (bytes{7, 3, 0x0B, 0x10}));
    // Count 200, but three values in the frame; the third is past the table.
    receive(make_frame(CMD_VALUE_READ, {7, 200, 0x0B, 0x10, 0, 11, 0, 22, 0, 33}));
    pass();
    EXPECT_TRUE(e.xfer_reply[XFER_VALUE_READ]);
    // Values are taken only as far as the frame holds them and only inside the table, so 2832 and
    // 2833 get 11 and 22.
    EXPECT_EQ(e.xfer_values[2832], 11);
    EXPECT_EQ(e.xfer_values[2833], 22);

    // Wrong tag or wrong start: no reply.
    link_start_value_read(e, 8, 1, 0);
    // Tag 9 does not match the requested 8.
    receive(make_frame(CMD_VALUE_READ, {9, 1, 0, 0, 0, 1}));
    // This reply has the right tag but starts at 1 instead of the requested 0.
    receive(make_frame(CMD_VALUE_READ, {8, 1, 0, 1, 0, 1}));
    pass();
    EXPECT_FALSE(e.xfer_reply[XFER_VALUE_READ]);
    // Neither mismatched reply stored a value.
    EXPECT_EQ(e.xfer_values[0], 0);
}

TEST_F(EngineTest, TransferRepliesMatchTagAndIndex)
{
    link_start_name_read(e, 3, 12);
    // Index 13 does not match the requested 12, so no reply is taken.
    receive(make_frame(CMD_NAME_READ, {3, 13, 'x'}));
    pass();
    EXPECT_FALSE(e.xfer_reply[XFER_NAME_READ]);
    receive(text_frame(CMD_NAME_READ, "\x03\x0C" "Bass"));
    pass();
    EXPECT_TRUE(e.xfer_reply[XFER_NAME_READ]);
    // The name reply carries the tag and the index, and the rest of the frame is the name.
    EXPECT_EQ(e.xfer_names[12], "Bass");

    e.xfer_values[5] = 0x1234;
    link_start_value_write(e, 4, 5, 2);
    // Write payload: tag, count, the start's high and low bytes, then the two values big-endian,
    // 0x1234 and the untouched 0.
    EXPECT_EQ(sent_with(CMD_VALUE_WRITE).back().payload, (bytes{4, 2, 0, 5, 0x12, 0x34, 0, 0}));
    // The write reply arrives only after the title read has started, so it is no longer matched.
    receive(make_frame(CMD_VALUE_WRITE, {4, 2, 0, 5}));
    link_start_title_read(e, 6);
    receive(text_frame(CMD_TITLE_READ, "\x06" "Show"));
    pass();
    EXPECT_TRUE(e.xfer_reply[XFER_TITLE_READ]);
    EXPECT_EQ(e.xfer_title, "Show");
    EXPECT_FALSE(e.xfer_reply[XFER_VALUE_WRITE]);   // the title read took the tag over

    link_commit(e, 9);
    receive(make_frame(CMD_COMMIT, {9}));
    pass();
    // A commit reply needs only the tag.
    EXPECT_TRUE(e.xfer_reply[XFER_COMMIT]);
}

TEST_F(EngineTest, HotspotListTrustsTheFrameNotTheCount)
{
    std::vector<std::string> names;
    e.hooks.hotspot_names = [&](const std::vector<std::string>& n) { names = n; };
    const std::string long_ssid(40, 'w');
    // The count byte says 9, but the frame holds two names: "ab" ended by a NUL, and a 40-byte
    // name that runs to the end of the frame and is kept to 32 bytes.
    receive(make_frame(CMD_NETWORK, concat({{9}, bytes{'a', 'b', 0}, bytes(long_ssid.begin(), long_ssid.end())})));
    pass();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "ab");
    EXPECT_EQ(names[1], std::string(32, 'w'));
}

TEST_F(EngineTest, LaterModulesReceiveTheirFrames)
{
    std::vector<std::string> log;
    e.hooks.device_text = [&](uint8_t cmd, std::string_view t) { log.push_back(std::to_string(cmd) + ":" + std::string(t)); };
    e.hooks.panel_frame = [&](uint8_t cmd, const uint8_t*, size_t n) { log.push_back(std::to_string(cmd) + "/" + std::to_string(n)); };
    e.hooks.media_frame = [&](const uint8_t*, size_t n) { log.push_back("113/" + std::to_string(n)); };
    e.hooks.scene_frame = [&](uint8_t cmd, const uint8_t* p, size_t) {
        log.push_back("scene" + std::to_string(cmd));
        return cmd == CMD_SCENE_CALL && p[0] == 2;
    };
    // Text frames stop at their NUL; the status frame and the unknown command 200 reach no hook.
    receive(concat({text_frame(CMD_TEXT, std::string("FW_VER=1.2\0zz", 13)), text_frame(CMD_COMMAND_TEXT, "CMD=RESET"),
                    make_frame(CMD_PANEL_EVENTS, {0, 1, 0, 5}), make_frame(CMD_MEDIA_STATUS, bytes(14, 0)),
                    make_frame(CMD_STATUS, {1}), make_frame(200, {1}), make_frame(CMD_SCENE_CALL, {2})}));
    pass();
    // The scene hook is asked about the scene call and returns true because the first byte is 2.
    EXPECT_EQ(log, (std::vector<std::string>{"57:FW_VER=1.2", "58:CMD=RESET", "96/4", "113/14", "scene1"}));
    EXPECT_TRUE(e.chan_read.pending);   // a confirmed call re-reads the channel names
}

TEST_F(EngineTest, FullReadAndResyncCoverTheNameSets)
{
    int scene_reads = 0, scene_resyncs = 0;
    e.hooks.scene_names_full_read = [&] { ++scene_reads; };
    e.hooks.scene_names_resync = [&] { ++scene_resyncs; };
    param_full_read(app.store);
    // A full read also starts the scene name read and the reads of every channel name, up to 63.
    EXPECT_EQ(scene_reads, 1);
    EXPECT_TRUE(e.chan_read.is_pending(63));
    link_set_channel_name(e, 1, "x");
    // A resync calls the scene resync hook and drops both the pending channel-name reads and the
    // pending renames.
    param_resync(app.store);
    EXPECT_EQ(scene_resyncs, 1);
    EXPECT_FALSE(e.chan_read.pending);
    EXPECT_FALSE(e.chan_write.is_pending(1));
}

TEST_F(EngineTest, SendPairNowBypassesTheWriteSet)
{
    // The pair goes out at once as a one-pair write frame and leaves the write set empty.
    link_send_pair_now(e, 1956, 0x0123);
    auto w = sent_with(CMD_WRITE);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].pairs(), (std::vector<std::pair<uint16_t, uint16_t>>{{1956, 0x0123}}));
    EXPECT_FALSE(app.store.write_set.pending);
    // Command texts of 250 bytes are refused, while 249 bytes are accepted.
    EXPECT_FALSE(link_send_command_text(e, std::string(250, 'a')));
    EXPECT_TRUE(link_send_command_text(e, std::string(249, 'a')));
}

TEST_F(EngineTest, DumpsSentFramesAndReceivedChunksWithPasswordsHidden)
{
    app.options.print_sent = true;
    app.options.print_received = true;
    // The clock value 500 appears as the ts field of every dump line.
    clock.t = 500;
    receive(text_frame(CMD_COMMAND_TEXT, "CMD=CHGLOCK\nRESULT=OK"));
    testing::internal::CaptureStdout();
    link_engine_pass(e);
    link_send_command_text(e, "CMD=CHGPWD\nPWD=x\nNEWPWD=y");
    const std::string out = testing::internal::GetCapturedStdout();
    const bytes rx = text_frame(CMD_COMMAND_TEXT, "CMD=CHGLOCK\nRESULT=OK");
    std::string rx_hex;
    // The expected dump of a received chunk is its bytes as one uppercase hex string.
    for (uint8_t b : rx) {
        char h[3];
        std::snprintf(h, sizeof h, "%02X", b);
        rx_hex += h;
    }
    EXPECT_NE(out.find("R: " + rx_hex + " ts: 500\n"), std::string::npos) << out;
    // PWD=***\nNEWPWD=*** and the CRC after the hidden value.
    const bytes tx = text_frame(CMD_COMMAND_TEXT, "CMD=CHGPWD\nPWD=x\nNEWPWD=y");
    char crc[5];
    std::snprintf(crc, sizeof crc, "%02X%02X", tx[tx.size() - 2], tx[tx.size() - 1]);
    // In the sent dump, each password value is replaced by *** while the bytes around it and the
    // CRC stay in hex.
    EXPECT_NE(out.find("5057443D***0A4E45575057443D***" + std::string(crc) + " ts: 500"), std::string::npos) << out;
    // The password's own byte never appears in hex.
    EXPECT_EQ(out.find("5057443D78"), std::string::npos);

    // Nothing is printed for frames that go nowhere.
    app.options.transport = TRANSPORT_NONE;
    testing::internal::CaptureStdout();
    link_send_identity_query(e);
    // With no transport, the identity query prints no sent line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
