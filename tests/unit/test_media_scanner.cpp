// The folder scanner against a scripted disk on a manual clock: walk order
// and first-file flags, empty folders and the hold, node freeing, retries,
// the quiet period, cancel and out-of-memory endings.
#include "tests/unit/media_fixture.h"

#include <cstdlib>

#include "app/util/ring_buf.h"

namespace {

using strings = std::vector<std::string>;

int count_lines(const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    for (const std::string& l : lines)
        n += l.find(text) != std::string::npos;
    return n;
}

TEST_F(MediaTest, WalkListsEachFolderThenItsSubFoldersDepthFirst)
{
    scripted_disk disk({
        file("a.mp3", 1),
        folder("Live", 10, {folder("Set 2", 12, {file("encore.flac", 13)}), file("opener.wav", 11)}),
        file("c.mp3", 2),
        folder("Empty", 20),
        folder("中文", 30, {file("歌.flac", 31)}),
    });
    scan(disk);
    EXPECT_EQ(items, (strings{"ROOT/a.mp3", "ROOT/c.mp3", "Live/opener.wav", "Set 2/encore.flac", "中文/歌.flac"}));
    // The first file of each folder carries the flag, even after sub-folders.
    EXPECT_EQ(firsts, (std::vector<int>{1, 0, 1, 1, 1}));
    EXPECT_EQ(done, (std::vector<int>{5, MEDIA_SCAN_COMPLETE}));
    EXPECT_EQ(media_song_count(m), 5);
    EXPECT_FALSE(media_is_scanning(m));
    EXPECT_TRUE(logged("[INFO] finished!"));
    EXPECT_TRUE(logged("[INFO] memory leak count: 0"));
    EXPECT_TRUE(logged("[INFO] song count: 5"));
    EXPECT_EQ(count_lines(lines, "[INFO] exit folder: "), 4);
}

TEST_F(MediaTest, EmptyDiskEndsWithCodeZeroAfterTheHold)
{
    scripted_disk disk({});
    media_scan_start(m);
    stream(disk.answer(sent.back()));
    poll();   // the empty-folder record: the hold begins
    const uint32_t hold_start = clock.t;
    while (done.empty() && clock.t - hold_start < 1000)
        poll();
    EXPECT_EQ(done, (std::vector<int>{0, MEDIA_SCAN_COMPLETE}));
    EXPECT_GT(clock.t - hold_start, MEDIA_HOLD_MS);
    EXPECT_LE(clock.t - hold_start, MEDIA_HOLD_MS + 20);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(MediaTest, AFolderWhoseOnlyItemIsAFolderIsEnteredWithoutAnItemQuery)
{
    scripted_disk disk({folder("Only", 5, {folder("Inner", 6, {file("x.mp3", 7)})})});
    scan(disk);
    EXPECT_EQ(items, (strings{"Inner/x.mp3"}));
    EXPECT_EQ(disk.folder_requests, 3);
    EXPECT_EQ(disk.item_queries, 0);
}

TEST_F(MediaTest, DeepChainFreesEveryLevel)
{
    std::vector<disk_item> level{file("bottom.mp3", 9999)};
    for (uint32_t d = 300; d >= 1; --d)
        level = {folder("level " + std::to_string(d), d, std::move(level))};
    scripted_disk disk(std::move(level));
    int live_at_file = 0;
    auto on_item = m.events.on_item;
    m.events.on_item = [&](const media_node* f, const char* n, uint32_t id, uint16_t i, bool first) {
        live_at_file = m.live_blocks;
        on_item(f, n, id, i, first);
    };
    scan(disk);
    EXPECT_EQ(items, (strings{"level 300/bottom.mp3"}));
    EXPECT_EQ(live_at_file, 301);   // the root and every level of the path
    EXPECT_EQ(m.live_blocks, 0);
    EXPECT_TRUE(logged("[INFO] memory leak count: 0"));
    EXPECT_EQ(count_lines(lines, "[INFO] exit folder: level"), 300);
}

TEST_F(MediaTest, TheTreeHoldsOnlyThePathAndPendingSiblings)
{
    // Ten folders of ten files under the root: at most the root and the ten
    // siblings are alive, fewer as the walk moves on.
    std::vector<disk_item> root;
    for (uint32_t f = 1; f <= 10; ++f) {
        std::vector<disk_item> files;
        for (uint32_t k = 0; k < 10; ++k)
            files.push_back(file("f" + std::to_string(k) + ".mp3", f * 100 + k));
        root.push_back(folder("d" + std::to_string(f), f, std::move(files)));
    }
    scripted_disk disk(std::move(root));
    std::vector<int> live;
    auto on_item = m.events.on_item;
    m.events.on_item = [&](const media_node* f, const char* n, uint32_t id, uint16_t i, bool first) {
        live.push_back(m.live_blocks);
        on_item(f, n, id, i, first);
    };
    scan(disk);
    ASSERT_EQ(live.size(), 100u);
    EXPECT_EQ(live.front(), 11);
    EXPECT_EQ(live.back(), 2);
}

TEST_F(MediaTest, RepeatedEmptyFolderAnswerIsSwallowedDuringTheHoldOnly)
{
    scripted_disk disk({folder("E", 1), folder("F", 2, {file("f.mp3", 3)})});
    media_scan_start(m);
    stream(disk.answer(sent.back()));   // root: E, not last
    poll();
    stream(disk.answer(sent.back()));   // item after E: F, last -> enter E
    poll();
    const bytes empty = disk.answer(sent.back());
    ASSERT_EQ(empty[3], MEDIA_KIND_EMPTY);
    stream(empty);
    stream(empty);   // the mixer says it twice
    poll();          // the first starts the hold
    poll();          // the repeat arrives within the hold: swallowed
    EXPECT_EQ(m.scan_state, MEDIA_SCAN_HOLD);
    EXPECT_EQ(sent.size(), 3u);
    // A third copy after the hold has run out ends it like the idle poll would.
    clock.advance(MEDIA_HOLD_MS);
    stream(empty);
    poll();
    ASSERT_EQ(sent.size(), 4u) << "F is requested";
    EXPECT_EQ(m.scan_state, MEDIA_SCAN_WAIT_FOLDER);
    stream(disk.answer(sent.back()));
    scan(disk);
    EXPECT_EQ(items, (strings{"F/f.mp3"}));
    EXPECT_EQ(disk.folder_requests, 3);
}

TEST_F(MediaTest, HoldEndsAfterItsTimeWithACutRecordInTheStream)
{
    scripted_disk disk({folder("E", 1), folder("F", 2, {file("f.mp3", 3)})});
    media_scan_start(m);
    stream(disk.answer(sent.back()));   // root: E, not last
    poll();
    stream(disk.answer(sent.back()));   // item after E: F, last -> enter E
    poll();
    stream(disk.answer(sent.back()));   // E is empty
    poll();
    ASSERT_EQ(m.scan_state, MEDIA_SCAN_HOLD);
    const uint32_t hold_start = clock.t;
    // The first chunk of a record whose rest never comes.
    const bytes cut = scripted_disk::record_of(disk.root, 0);
    stream(bytes(cut.begin(), cut.begin() + MEDIA_CHUNK_MAX));
    while (sent.size() < 4 && clock.t - hold_start < 1000)
        poll();
    ASSERT_EQ(sent.size(), 4u) << "F is requested";
    EXPECT_LE(clock.t - hold_start, MEDIA_HOLD_MS + 20);
    EXPECT_EQ(ring_buf_used(m.stream.get()), 0) << "the leftover is dropped";
    stream(disk.answer(sent.back()));
    scan(disk);
    EXPECT_EQ(items, (strings{"F/f.mp3"}));
    EXPECT_EQ(done, (std::vector<int>{1, MEDIA_SCAN_COMPLETE}));
}

TEST_F(MediaTest, QuietPeriodAfterPlayHoldsParsingAndRetriesThenTheWalkResumes)
{
    scripted_disk disk({file("a.mp3", 1), file("b.mp3", 2)});
    media_scan_start(m);
    stream(disk.answer(sent.back()));
    poll();   // a.mp3; the query for the next item is out
    ASSERT_EQ(items.size(), 1u);
    const uint32_t asked = m.last_request_ms;
    clock.advance(100);
    media_play(m);
    const size_t sent_after_play = sent.size();
    stream(disk.answer(sent[sent_after_play - 2]));   // b.mp3 arrives
    while (clock.t - m.quiet_since_ms < MEDIA_QUIET_MS - 20)
        poll();
    EXPECT_GT(clock.t - asked, MEDIA_RETRY_MS) << "a retry would be due";
    EXPECT_EQ(items.size(), 1u) << "nothing parsed while quiet";
    EXPECT_EQ(sent.size(), sent_after_play) << "nothing retried while quiet";
    poll(20);
    EXPECT_EQ(items, (strings{"ROOT/a.mp3", "ROOT/b.mp3"}));
    EXPECT_EQ(done, (std::vector<int>{2, MEDIA_SCAN_COMPLETE}));
    EXPECT_EQ(sent.size(), sent_after_play);
}

TEST_F(MediaTest, UnansweredRequestIsSentTenTimesMoreThenTheScanEndsWithCodeTwo)
{
    media_scan_start(m);
    const bytes request = sent[0];
    for (int i = 0; i < 2000 && done.empty(); ++i)
        poll(20);
    EXPECT_EQ(done, (std::vector<int>{0, MEDIA_SCAN_NO_ANSWER}));
    ASSERT_EQ(sent.size(), 11u);
    for (const bytes& b : sent)
        EXPECT_EQ(b, request);
    EXPECT_EQ(count_lines(lines, "[INFO] #### retry enter folder ####"), 10);
    EXPECT_EQ(m.live_blocks, 0);
    // The last retry had its full time to be answered.
    EXPECT_GT(clock.t - m.last_request_ms, MEDIA_RETRY_MS);
}

TEST_F(MediaTest, RetriesRestartAfterEachAnswer)
{
    scripted_disk disk({file("a.mp3", 1), file("b.mp3", 2), file("c.mp3", 3)});
    media_scan_start(m);
    stream(disk.answer(sent.back()));
    poll();
    // The next two answers are each lost nine times in a row: never ten.
    for (int item = 0; item < 2; ++item) {
        const size_t before = sent.size();
        while (sent.size() < before + 9)
            poll(20);
        EXPECT_EQ(m.retry_count, 9);
        stream(disk.answer(sent.back()));
        poll();
        EXPECT_EQ(m.retry_count, 0);
    }
    EXPECT_EQ(done, (std::vector<int>{3, MEDIA_SCAN_COMPLETE}));
    EXPECT_EQ(count_lines(lines, "[INFO] #### retry read item ####"), 18);
}

TEST_F(MediaTest, ARetryDropsTheFailedAnswersLeftovers)
{
    // The first chunk of the answer is lost; what arrives holds a false start
    // (0xAA 0x00 0xF0: a 243-byte record) that would hold up the stream.
    const std::string name = std::string("ab\xAA\x00\xF0", 5) + "cd.mp3";
    scripted_disk disk({file("a.mp3", 1), file("z.mp3", 2)});
    media_scan_start(m);
    disk.answer(sent.back());   // the disk opens its root
    const bytes answer = media_record_encode(MEDIA_KIND_ITEM, 0, MEDIA_FLAG_FILE, 1,
                                             reinterpret_cast<const uint8_t*>(name.data()), name.size());
    stream(bytes(answer.begin() + MEDIA_CHUNK_MAX, answer.end()));
    while (sent.size() < 2)
        poll(20);   // the retry
    for (int copies = 0; copies < 3 && done.empty(); ++copies) {
        stream(answer);
        scan(disk, 200);
    }
    // An 8-bit name ends at its zero byte.
    EXPECT_EQ(items, (strings{"ROOT/ab\xAA", "ROOT/z.mp3"}));
    EXPECT_EQ(done, (std::vector<int>{2, MEDIA_SCAN_COMPLETE}));
}

TEST_F(MediaTest, PlayingFileRecordDoesNotChangeWhatARetryAsksFor)
{
    scripted_disk disk({file("a.mp3", 1), file("b.mp3", 2)});
    media_scan_start(m);
    stream(disk.answer(sent.back()));
    poll();
    const bytes query = sent.back();
    const std::string n = "other.mp3";
    stream(media_record_encode(MEDIA_KIND_PLAYING, 9, MEDIA_FLAG_FILE, 77, reinterpret_cast<const uint8_t*>(n.data()),
                               n.size()));
    poll();
    EXPECT_EQ(ev.back(), "playing other.mp3 77 9");
    const size_t before = sent.size();
    while (sent.size() == before)
        poll(20);
    EXPECT_EQ(sent.back(), query);
}

TEST_F(MediaTest, CancelEndsWithCodeOneAndFreesTheTree)
{
    scripted_disk disk({folder("A", 1, {file("a.mp3", 2)}), folder("B", 3, {file("b.mp3", 4)})});
    media_scan_start(m);
    stream(disk.answer(sent.back()));
    poll();
    EXPECT_EQ(m.live_blocks, 2);
    media_scan_cancel(m);
    EXPECT_EQ(done, (std::vector<int>{0, MEDIA_SCAN_CANCELLED}));
    EXPECT_EQ(m.live_blocks, 0);
    // A late answer is discarded; a second cancel raises nothing.
    stream(disk.answer(sent.back()));
    poll();
    media_scan_cancel(m);
    EXPECT_EQ(done.size(), 2u);
    EXPECT_TRUE(items.empty());
}

TEST_F(MediaTest, AHandlerMayCancelFromOnItem)
{
    scripted_disk disk({file("a.mp3", 1), file("b.mp3", 2), folder("Sub", 3, {file("s.mp3", 4)})});
    auto on_item = m.events.on_item;
    m.events.on_item = [&](const media_node* f, const char* n, uint32_t id, uint16_t i, bool first) {
        on_item(f, n, id, i, first);
        if (items.size() == 2)
            media_scan_cancel(m);
    };
    scan(disk);
    EXPECT_EQ(items, (strings{"ROOT/a.mp3", "ROOT/b.mp3"}));
    EXPECT_EQ(done, (std::vector<int>{2, MEDIA_SCAN_CANCELLED}));
    EXPECT_EQ(disk.item_queries, 1) << "nothing sent after the cancel";
}

TEST_F(MediaTest, ASecondStartOnlyWarns)
{
    media_set_log_level(m, MEDIA_LOG_DEFAULT);
    media_scan_start(m);
    media_scan_start(m);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(lines, (strings{"[WARNING] scanner is working!\n"}));
}

TEST_F(MediaTest, OutOfMemoryEndsTheScanWithCodeThree)
{
    scripted_disk disk({file("a.mp3", 1), folder("A", 2, {file("x.mp3", 3)}), folder("B", 4)});
    int allowed = 2;   // the root and A; B fails
    m.node_alloc = [&](size_t n) { return allowed-- > 0 ? std::malloc(n) : nullptr; };
    scan(disk);
    EXPECT_EQ(done, (std::vector<int>{1, MEDIA_SCAN_NO_MEMORY}));
    EXPECT_TRUE(logged("[ERROR] alloc node fail!"));
    EXPECT_EQ(m.live_blocks, 0);
    // Not even the root: the scan still reports its end.
    done.clear();
    media_scan_start(m);
    EXPECT_EQ(done, (std::vector<int>{0, MEDIA_SCAN_NO_MEMORY}));
    EXPECT_FALSE(media_is_scanning(m));
}

TEST_F(MediaTest, DefaultLogLevelPrintsNoInformation)
{
    media_set_log_level(m, MEDIA_LOG_DEFAULT);
    scripted_disk disk({file("a.mp3", 1)});
    scan(disk);
    EXPECT_EQ(done, (std::vector<int>{1, MEDIA_SCAN_COMPLETE}));
    EXPECT_TRUE(lines.empty());
}

}  // namespace
