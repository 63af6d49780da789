#include <gtest/gtest.h>

#include <vector>

#include "app/protocol/param_store.h"

namespace {

struct notified {
    param_id id;
    uint16_t value;
    bool from_device;
    bool operator==(const notified&) const = default;
};

struct StoreTest : ::testing::Test {
    param_store s;
    std::vector<notified> notes;
    bool exclude_meters = false;

    void SetUp() override
    {
        param_store_init(s, nullptr);
        s.hooks.notify = [this](param_id id, uint16_t v, bool dev) { notes.push_back({id, v, dev}); };
        s.hooks.meters_excluded = [this] { return exclude_meters; };
    }

    uint32_t now = 0;

    // One value send phase, 20 ms after the last, on a link whose answers
    // would be back within 40 ms: returns the ids that would be transmitted.
    std::vector<uint16_t> send_phase(param_sync_set& set)
    {
        now += 20;
        uint16_t out[60];
        sync_scan scan;
        if (set.pending)
            sync_collect(set, sync_time{now, now, 40}, out, 60, 60, scan);
        return {out, out + scan.out};
    }

    int count_pending(const param_sync_set& set) const
    {
        int n = 0;
        for (uint32_t id = 0; id < PARAM_COUNT; ++id)
            n += set.is_pending(id);
        return n;
    }
};

TEST_F(StoreTest, UnansweredWriteIsSentFourTimesSixPassesApartThenDropped)
{
    param_write(s, 100, 7);
    std::vector<int> sent_on;
    for (int pass = 0; pass < 40; ++pass)
        if (!send_phase(s.write_set).empty())
            sent_on.push_back(pass);
    EXPECT_EQ(sent_on, (std::vector<int>{0, 6, 12, 18}));
    EXPECT_FALSE(s.write_set.is_pending(100));
    EXPECT_FALSE(s.write_set.pending);   // the next scan saw an empty bitmap
}

TEST_F(StoreTest, AckWithOtherValueLeavesWritePendingWithCurrentValue)
{
    param_write(s, 200, 5);
    ASSERT_EQ(send_phase(s.write_set), std::vector<uint16_t>{200});
    param_write(s, 200, 6);           // the user moved on before the answer
    param_take_ack(s, 200, 5);        // acknowledgement of the old value
    EXPECT_TRUE(s.write_set.is_pending(200));
    EXPECT_EQ(send_phase(s.write_set), std::vector<uint16_t>{200});
    EXPECT_EQ(param_get(s, 200), 6);
    param_take_ack(s, 200, 6);
    EXPECT_FALSE(s.write_set.is_pending(200));
}

TEST_F(StoreTest, LateAckOfAnEarlierWriteDoesNotCancelTheSameValueWrittenAgain)
{
    param_write(s, 200, 5);
    ASSERT_EQ(send_phase(s.write_set), std::vector<uint16_t>{200});
    param_write(s, 200, 6);
    ASSERT_EQ(send_phase(s.write_set), std::vector<uint16_t>{200});
    param_write(s, 200, 5);           // back to 5 before either answer came
    param_take_ack(s, 200, 5);        // the first write's acknowledgement
    EXPECT_TRUE(s.write_set.is_pending(200));
    EXPECT_EQ(send_phase(s.write_set), std::vector<uint16_t>{200});   // the mixer gets 5 after 6
    param_take_ack(s, 200, 5);
    EXPECT_FALSE(s.write_set.is_pending(200));
}

TEST_F(StoreTest, RetryStatePreservesTopBits)
{
    s.write_set.state[300] = 0xC0;
    param_write(s, 300, 1);
    EXPECT_EQ(s.write_set.state[300], 0xC0 | 0x20);
    send_phase(s.write_set);
    EXPECT_EQ(s.write_set.state[300], 0xC0 | (3 << 3) | 5);
    param_take_ack(s, 300, 1);
    EXPECT_EQ(s.write_set.state[300], 0xC0);
}

TEST_F(StoreTest, RequestRangeMarksInclusiveRange)
{
    param_request_range(s, 2494, 2507);
    EXPECT_EQ(count_pending(s.read_set), 14);
    param_store fresh;
    param_request_range(fresh, 2507, 2494);
    EXPECT_EQ(count_pending(fresh.read_set), 0);
    EXPECT_FALSE(fresh.read_set.pending);
    param_request_count(fresh, 2830, 10);   // runs past the last id
    EXPECT_EQ(count_pending(fresh.read_set), 4);
}

TEST_F(StoreTest, SpectrumFilterKeepsMetersOutOfBulkRequests)
{
    exclude_meters = true;
    param_full_read(s);
    for (uint32_t id = 2; id <= 53; ++id) {
        EXPECT_FALSE(s.read_set.is_pending(id)) << id;
        EXPECT_EQ(sync_tries(s.read_set.state[id]), 4) << id;
    }
    EXPECT_TRUE(s.read_set.is_pending(1));
    EXPECT_TRUE(s.read_set.is_pending(54));
    EXPECT_EQ(count_pending(s.read_set), PARAM_COUNT - 52);
    exclude_meters = false;
    param_request(s, 30);
    EXPECT_TRUE(s.read_set.is_pending(30));
}

TEST_F(StoreTest, FullReadAbandonsWritesAndRunsNameHooks)
{
    int restarts = 0, names = 0;
    s.hooks.read_restart = [&] { ++restarts; };
    s.hooks.full_read_names = [&] { ++names; };
    s.read_finished = true;
    param_write(s, 500, 1);
    param_full_read(s);
    EXPECT_FALSE(s.write_set.is_pending(500));
    EXPECT_FALSE(s.read_finished);
    EXPECT_EQ(count_pending(s.read_set), PARAM_COUNT);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(names, 1);
}

TEST_F(StoreTest, ResyncClearsEverythingThenReadsAgain)
{
    int name_resets = 0;
    s.hooks.resync_names = [&] { ++name_resets; };
    param_write(s, 600, 1);
    param_resync(s);
    EXPECT_FALSE(s.write_set.pending);
    EXPECT_FALSE(s.write_set.is_pending(600));
    EXPECT_EQ(count_pending(s.read_set), PARAM_COUNT);
    EXPECT_EQ(name_resets, 1);
}

TEST_F(StoreTest, ReportStoresWithoutMarkingAndAcknowledgesRead)
{
    param_request(s, 700);
    param_take_report(s, 700, 1234);
    EXPECT_EQ(param_get(s, 700), 1234);
    EXPECT_FALSE(s.read_set.is_pending(700));
    EXPECT_FALSE(s.write_set.is_pending(700));
    EXPECT_TRUE(notes.empty());   // announcing is the codec's business
}

TEST_F(StoreTest, SetAnnouncesAndQuietSetDoesNot)
{
    param_set(s, 64 + 8, 800);
    EXPECT_EQ(notes, (std::vector<notified>{{72, 800, false}}));
    EXPECT_TRUE(s.write_set.is_pending(72));
    notes.clear();
    param_set_quiet(s, 72, 801);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(param_get(s, 72), 801);
    EXPECT_FALSE(s.notify_suppress);
}

TEST_F(StoreTest, LinkRuleHookDecidesWritesAndAnnounceOrder)
{
    s.hooks.linked_write = [](param_store& st, param_id id, uint16_t v, announce_list& a) {
        param_write(st, id, v);
        param_write(st, static_cast<param_id>(id + 58), v);
        a.push_back(static_cast<param_id>(id + 58));
        a.push_back(id);
    };
    param_set(s, 300, 9);
    EXPECT_EQ(param_get(s, 358), 9);
    EXPECT_EQ(notes, (std::vector<notified>{{358, 9, false}, {300, 9, false}}));
}

TEST_F(StoreTest, IdsAboveLastAreIgnoredEverywhere)
{
    const param_id bad = PARAM_COUNT;
    param_write(s, bad, 1);
    param_set(s, bad, 1);
    param_request(s, bad);
    param_take_report(s, bad, 1);
    param_take_ack(s, bad, 1);
    param_notify(s, 0xFFFF);
    EXPECT_EQ(param_get(s, bad), 0);
    EXPECT_FALSE(s.write_set.pending);
    EXPECT_FALSE(s.read_set.pending);
    EXPECT_TRUE(notes.empty());
}

TEST(SyncSet, CollectStopsAfterSixtyStepsAndSkipsIdleWords)
{
    param_sync_set set;
    for (uint16_t id = 0; id < 100; ++id)
        set.mark(id);
    uint16_t out[60];
    sync_scan scan;
    sync_collect(set, sync_time{0, 0, 40}, out, 60, 60, scan);
    EXPECT_EQ(scan.out, 60);
    EXPECT_EQ(out[59], 59);
    // Next pass: the first sixty wait out their countdown and use up the steps.
    sync_scan second;
    sync_collect(set, sync_time{20, 20, 40}, out, 60, 60, second);
    EXPECT_EQ(second.out, 0);
    EXPECT_EQ(second.steps, 60);
    EXPECT_TRUE(set.pending);
}

TEST(SyncSet, NextSingleReturnsOneItemPerPhase)
{
    sync_set<16> set;
    set.mark(3);
    set.mark(9);
    EXPECT_EQ(sync_next_single(set, sync_time{0, 0, 40}), 3);
    EXPECT_EQ(sync_next_single(set, sync_time{20, 20, 40}), 9);
    EXPECT_EQ(sync_next_single(set, sync_time{40, 40, 40}), -1);   // both counting down
    set.ack(3);
    set.ack(9);
    EXPECT_EQ(sync_next_single(set, sync_time{60, 60, 40}), -1);
    EXPECT_FALSE(set.pending);
}

// Ticks at which one never-answered item is transmitted, stepping it at the
// given pass interval until it is dropped.
std::vector<uint32_t> transmissions(sync_set<8>& set, uint32_t pass_ms, uint32_t queued_ms, uint32_t gap)
{
    std::vector<uint32_t> at;
    for (uint32_t t = 0; t < 5000 && set.is_pending(1); t += pass_ms)
        if (set.step(1, sync_time{t, t + queued_ms, gap}))
            at.push_back(t);
    return at;
}

TEST(SyncSet, RetriesWaitForTheAnswerNotForPasses)
{
    struct row {
        const char* what;
        uint32_t pass_ms, queued_ms, gap;
        std::vector<uint32_t> expect;
    };
    const row rows[] = {
        // Passes 20 ms apart on a fast link: six passes apart, as ever.
        {"send-phase passes", 20, 0, 20, {0, 120, 240, 360}},
        // Arriving bytes bring a pass every 2 ms: the countdown still ages
        // once per 20 ms, so the re-send waits five agings, not five passes.
        {"passes brought forward", 2, 0, 20, {0, 102, 204, 306}},
        // A far link: twice its 150 ms round trip after the last transmission.
        {"distant link", 2, 0, 300, {0, 300, 600, 900}},
        // A serial line with 50 ms of bytes queued ahead of each frame.
        {"queued serial bytes", 2, 50, 300, {0, 350, 700, 1050}},
    };
    for (const row& r : rows) {
        sync_set<8> set;
        set.mark(1);
        EXPECT_EQ(transmissions(set, r.pass_ms, r.queued_ms, r.gap), r.expect) << r.what;
        EXPECT_EQ(sync_tries(set.state[1]), 0) << r.what;   // four tries, then dropped
    }
}

TEST(SyncSet, MarkSendsNewContentAtOnceAndMarkReadWaitsForTheAnswerOnItsWay)
{
    const uint32_t gap = 300;
    sync_set<8> set;
    set.mark(1);
    set.mark(2);
    ASSERT_TRUE(set.step(1, sync_time{0, 0, gap}));
    ASSERT_TRUE(set.step(2, sync_time{0, 0, gap}));
    EXPECT_TRUE(set.in_flight(1));
    // A write with a new value is a new message: it goes at the next chance.
    set.mark(1);
    EXPECT_FALSE(set.in_flight(1));
    EXPECT_TRUE(set.step(1, sync_time{10, 10, gap}));
    // A read asked for again is served by the request still on its way.
    set.mark_read(2);
    EXPECT_TRUE(set.in_flight(2));
    EXPECT_EQ(sync_tries(set.state[2]), 3);
    std::vector<uint32_t> at;
    for (uint32_t t = 10; t < 5000 && set.is_pending(2); t += 10)
        if (set.step(2, sync_time{t, t, gap}))
            at.push_back(t);
    EXPECT_EQ(at, (std::vector<uint32_t>{300, 600, 900}));   // four with the one on its way
    // Nothing in flight: mark_read is a plain mark, sent at once.
    set.ack(2);
    set.mark_read(2);
    EXPECT_TRUE(set.step(2, sync_time{5000, 5000, gap}));
}

}  // namespace
