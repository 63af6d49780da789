// The media client: command units on the wire, status frames and the
// thirteen events, the link-silence rule, the quiet period, and the item
// stream's record decoding.
#include "tests/unit/media_fixture.h"

#include <functional>

#include "app/core/app_core.h"
#include "app/util/ring_buf.h"
#include "tests/support/link_peer.h"

namespace {

// Upper-case two-digit hex separated by single spaces, in the form of the wire strings below. buf
// holds a space, two digits and the terminator.
std::string hex(const bytes& b)
{
    std::string s;
    char buf[4];
    for (uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", x);
        s += buf;
    }
    return s;
}

TEST_F(MediaTest, EachUserCommandSendsItsUnitsAndStartsTheQuietPeriod)
{
    struct row {
        const char* name;
        std::function<void(media_ctx&)> command;
        const char* wire;
    };
    // Each unit is three bytes: a 16-bit argument sent low byte first, then the operation. play id
    // splits 0x12345678 into a unit for 0x1234 and a unit for 0x5678, then adds a closing unit.
    // The two S/PDIF rows turn sub-inputs 0 and 2 into arguments 1 and 3.
    const row rows[] = {
        {"play", media_play, "00 00 A0"},
        {"pause", media_pause, "00 00 A1"},
        {"bt toggle", media_bt_toggle, "00 00 A2"},
        {"prev", media_prev, "00 00 A4"},
        {"next", media_next, "00 00 A6"},
        {"repeat", media_repeat, "00 00 AA"},
        {"record", media_record, "00 00 E0"},
        {"udisk", media_select_udisk, "00 00 A8"},
        {"recorder", media_select_record, "00 00 C8"},
        {"bluetooth", media_select_bt, "00 00 C7"},
        {"usb audio", media_select_usb_audio, "00 00 B5"},
        {"coaxial", [](media_ctx& c) { media_select_spdif(c, 0); }, "01 00 C3"},
        {"optical", [](media_ctx& c) { media_select_spdif(c, 2); }, "03 00 C3"},
        {"play id", [](media_ctx& c) { media_play_id(c, 0x12345678); }, "34 12 D1 78 56 D2 01 00 D0"},
        {"sync", media_sync, "05 00 D0"},
    };
    // quiet is reset and the clock advanced on each row, so quiet_since_ms proves that this
    // command started the quiet period at the current time.
    for (const row& r : rows) {
        sent.clear();
        m.quiet = 0;
        clock.advance(7);
        r.command(m);
        ASSERT_EQ(sent.size(), 1u) << r.name;
        EXPECT_EQ(hex(sent[0]), r.wire) << r.name;
        EXPECT_EQ(m.quiet, 1) << r.name;
        EXPECT_EQ(m.quiet_since_ms, clock.t) << r.name;
    }
}

TEST_F(MediaTest, SpdifSubInputOutsideZeroToTwoSendsNothing)
{
    // Only sub-inputs 0 to 2 are accepted. Any other value sends nothing and leaves quiet at 0.
    for (int sub : {3, -1, 255}) {
        media_select_spdif(m, sub);
        EXPECT_TRUE(sent.empty()) << sub;
        EXPECT_EQ(m.quiet, 0) << sub;
    }
}

TEST_F(MediaTest, ScanRequestsAreTheFolderAndItemCommands)
{
    media_scan_start(m);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(hex(sent[0]), "00 00 D1 00 00 D2 02 00 D0");   // the root folder, id 0
    EXPECT_EQ(m.quiet, 0);                                  // the scanner's own requests are not user commands
    // Item id 0x0102 goes out low byte first, as 02 01.
    media_scan_send_item(m, 0x0102);
    EXPECT_EQ(hex(sent[1]), "02 01 D1 08 00 D0");
    // Each scanner request stamps last_request_ms with the current time.
    EXPECT_EQ(m.last_request_ms, clock.t);
}

TEST_F(MediaTest, OnlyTwelveBytePayloadsAreAcceptedAndCountAsLife)
{
    const uint32_t before = m.last_status_ms;
    // Payloads of any length but 12 raise no event and leave last_status_ms unchanged.
    for (size_t n : {0u, 11u, 13u, 20u}) {
        bytes p(n, 0);
        if (n)
            p[0] = MEDIA_USB_DISK;
        status(p);
    }
    EXPECT_TRUE(ev.empty());
    EXPECT_EQ(m.last_status_ms, before);
    // Whole frames: 17 bytes only.
    uint8_t frame[LINK_FRAME_MAX];
    const bytes p13(13, 2);
    // A 13-byte payload inside a whole frame is refused too. A 12-byte payload plus 5 framing
    // bytes makes the accepted 17.
    media_on_frame(m, frame, link_encode(CMD_MEDIA_STATUS, p13.data(), p13.size(), frame));
    EXPECT_TRUE(ev.empty());
    const bytes p12 = {2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    media_on_frame(m, frame, link_encode(CMD_MEDIA_STATUS, p12.data(), p12.size(), frame));
    EXPECT_EQ(m.last_status_ms, clock.t);
    // The first payload byte becomes usb_state.
    EXPECT_EQ(m.usb_state, 2);
}

TEST_F(MediaTest, StateReportRaisesEventsOnlyOnChange)
{
    // Every field differs from the start state, so the first report raises every event, from
    // udisk+ first to status last.
    state_report(2, 2, 1, 5, 0x18);
    EXPECT_EQ(ev, (std::vector<std::string>{"udisk+", "device 2", "state 1", "progress 12 3 1:5 codec 1 one",
                                            "status"}));
    EXPECT_TRUE(logged("[INFO] u-disk plugged!"));
    ev.clear();
    // Only changed fields raise events. The device is still 2, so there is no device or udisk
    // event.
    state_report(2, 2, 2, 6, 0x20);
    EXPECT_EQ(ev, (std::vector<std::string>{"state 2", "progress 12 3 1:6 codec 2 all", "status"}));
    ev.clear();
    // A USB sound device replaces the disk; then neither is attached.
    state_report(4, 9, 1);
    // The removal comes before the arrival, then the device and state events.
    EXPECT_EQ(ev, (std::vector<std::string>{"udisk-", "audio+", "device 9", "state 1", "status"}));
    ev.clear();
    state_report(0, 9, 1);
    EXPECT_EQ(ev, (std::vector<std::string>{"audio-", "status"}));
    ev.clear();
    // The recorder reports progress too; other devices do not.
    state_report(0, 5, 5, 42);
    // Device 5 reports progress as device 2 does; device 9 does not.
    EXPECT_EQ(ev, (std::vector<std::string>{"device 5", "state 5", "progress 12 3 1:42 codec 0 all", "status"}));
}

TEST_F(MediaTest, BluetoothFlagsFollowDeviceSixOnly)
{
    struct row {
        uint8_t device, p10, p11;
        const char* expect;   // the on_bt event, or "" for none
    };
    const row rows[] = {
        {6, 0, 0, "bt 11"},      // connected and playing
        {6, 0, 0x10, "bt 10"},   // connected, paused
        {6, 0, 0x10, ""},        // no change, no event
        {6, 1, 0, "bt 00"},      // p10 != 0: not connected, so not playing either
        {6, 0, 0, "bt 11"},
        {2, 0, 0, "bt 00"},      // any other device clears both
    };
    // Keeps the last bt event of each report; an empty string means none.
    for (const row& r : rows) {
        ev.clear();
        state_report(0, r.device, 1, r.p10, r.p11);
        std::string bt;
        for (const std::string& e : ev)
            if (e.rfind("bt ", 0) == 0)
                bt = e;
        EXPECT_EQ(bt, r.expect) << int(r.device) << " " << int(r.p10) << " " << int(r.p11);
    }
}

TEST_F(MediaTest, TimeReportAndOtherSpecialFrames)
{
    status({0x80, 59, 3, 25, 0xF0, 0x00, 0x00, 0x01, 0, 0, 0, 9});
    status({0x81, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});   // unknown special: ignored
    // The number in the event is bytes 4 to 7 (F0 00 00 01) read most significant first:
    // 0xF0000001 = 4026531841.
    EXPECT_EQ(ev, (std::vector<std::string>{"time 59 3:25 id 4026531841 9"}));
}

TEST_F(MediaTest, SilentLinkReportsIdleOnceAndKeepsQuietAfterwards)
{
    // At start nothing was ever reported: the first poll reports idle.
    poll();
    EXPECT_EQ(ev, (std::vector<std::string>{"state 1"}));
    ev.clear();
    state_report(2, 6, 2, 0, 0);   // disk in, Bluetooth playing
    ev.clear();
    poll(MEDIA_SILENCE_MS);
    EXPECT_TRUE(ev.empty()) << "4000 ms is not yet silence";
    // One more millisecond crosses the limit. The events come in this order: idle state, no
    // device, Bluetooth cleared, disk removed.
    poll(1);
    EXPECT_EQ(ev, (std::vector<std::string>{"state 1", "device 0", "bt 00", "udisk-"}));
    ev.clear();
    // Further silent polls raise nothing, and the cleared fields stay 0.
    for (int i = 0; i < 10; ++i)
        poll(500);
    EXPECT_TRUE(ev.empty());
    EXPECT_EQ(m.usb_state, 0);
    EXPECT_EQ(m.udisk_present, 0);
}

TEST_F(MediaTest, SilenceAfterUsbAudioPullsIt)
{
    state_report(4, 9, 1);
    ev.clear();
    poll(MEDIA_SILENCE_MS + 1);
    // Silence with a USB sound device attached reports the device change, then the removal.
    EXPECT_EQ(ev, (std::vector<std::string>{"device 0", "audio-"}));
}

TEST_F(MediaTest, KindZeroRecordReportsThePlayingFileWithOrWithoutAScan)
{
    const std::string name = "Intro.mp3";
    stream(media_record_encode(MEDIA_KIND_PLAYING, 7, MEDIA_FLAG_FILE, 4242,
                               reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    poll();
    // The event carries the name, the id 4242 and the 7 given as the record's second field.
    EXPECT_EQ(ev.back(), "playing Intro.mp3 4242 7");
    EXPECT_TRUE(logged("[INFO] got playing file: Intro.mp3"));
}

TEST_F(MediaTest, RecordsOutsideAScanAreDiscarded)
{
    const std::string name = "a.mp3";
    stream(media_record_encode(MEDIA_KIND_ITEM, 0, MEDIA_FLAG_FILE | MEDIA_FLAG_LAST, 1,
                               reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    poll();
    EXPECT_TRUE(items.empty());
    // The record is consumed from the stream even though no item is delivered.
    EXPECT_EQ(ring_buf_used(m.stream.get()), 0);
}

TEST_F(MediaTest, LogLevelsGateTheTags)
{
    struct row {
        int level;
        bool info, warning, error;
    };
    // Level n shows a tag of that severity or worse: 0 shows none, 1 errors, 2 adds warnings, 3
    // adds info.
    for (const row r : {row{0, false, false, false}, row{1, false, false, true}, row{2, false, true, true},
                        row{3, true, true, true}}) {
        lines.clear();
        media_set_log_level(m, r.level);
        media_log(m, MEDIA_LOG_INFO, "[INFO] i\n");
        media_log(m, MEDIA_LOG_WARNING, "[WARNING] w\n");
        media_log(m, MEDIA_LOG_ERROR, "[ERROR] e\n");
        EXPECT_EQ(logged("[INFO]"), r.info) << r.level;
        EXPECT_EQ(logged("[WARNING]"), r.warning) << r.level;
        EXPECT_EQ(logged("[ERROR]"), r.error) << r.level;
    }
    // The default level shows warnings and errors.
    EXPECT_EQ(MEDIA_LOG_DEFAULT, 2);
}

// ---------------------------------------------------------------------------
// The item stream

struct StreamTest : ::testing::Test {
    // A stream FIFO without a client, so media_record_take is tested directly.
    ring_buf_ptr fifo{ring_buf_create(MEDIA_STREAM_FIFO, false)};
    uint8_t out[MEDIA_RECORD_MAX];

    void put(const bytes& b) { ASSERT_EQ(ring_buf_write(fifo.get(), b.data(), static_cast<int32_t>(b.size())), 1); }
    static bytes named(uint32_t id, const std::string& name)
    {
        return media_record_encode(MEDIA_KIND_ITEM, 1, MEDIA_FLAG_FILE, id,
                                   reinterpret_cast<const uint8_t*>(name.data()), name.size());
    }
    // Returns 0 when no whole record is ready, so the tests use ids other than 0.
    uint32_t take_id()
    {
        const size_t n = media_record_take(fifo.get(), out);
        if (!n)
            return 0;
        media_item_record r;
        media_record_decode(out, n, r);
        return r.id;
    }
};

TEST_F(StreamTest, ABadChecksumCostsOneByteSoARecordInsideItIsFound)
{
    // A record whose tail was lost: its length reaches into the next record,
    // whose start lies inside the span the damaged one claims.
    bytes cut = named(1, "first song.mp3");
    cut.resize(9);
    put(cut);
    put(named(2, "second.mp3"));
    // The damaged start is dropped a byte at a time until the second record lines up and passes
    // its check.
    EXPECT_EQ(take_id(), 2u);
    EXPECT_EQ(ring_buf_used(fifo.get()), 0);
}

TEST_F(StreamTest, ImpossibleLengthsAreDroppedAtOnceAndNeverStall)
{
    // L = 5 (below a bare header) and L = 254 (257 bytes in all), each
    // followed at once by a good record: no waiting for bytes that would
    // only be thrown away.
    put({0xAA, 0x00, 0x05, 0x01});
    put({0xAA, 0x00, 0xFE, 0x01});
    put(named(3, "x.wav"));
    // Both bad starts are dropped without waiting for more bytes.
    EXPECT_EQ(take_id(), 3u);
}

TEST_F(StreamTest, JunkBeforeAStartIsSkippedAndAPartialRecordWaits)
{
    const bytes r = named(4, "wait.mp3");
    put({0x00, 0x13, 0x55});
    put(bytes(r.begin(), r.begin() + 8));
    EXPECT_EQ(take_id(), 0u);
    EXPECT_EQ(ring_buf_used(fifo.get()), 8) << "junk dropped, the partial record kept";
    put(bytes(r.begin() + 8, r.end()));
    EXPECT_EQ(take_id(), 4u);
}

TEST_F(StreamTest, Utf16NamesCombinePairsAndReplaceLoneSurrogates)
{
    // Each 16-bit unit is stored low byte first.
    auto units = [](std::initializer_list<uint16_t> us) {
        bytes b;
        for (uint16_t u : us) {
            b.push_back(static_cast<uint8_t>(u));
            b.push_back(static_cast<uint8_t>(u >> 8));
        }
        return b;
    };
    struct row {
        bytes wire;
        std::string utf8;
    };
    const row rows[] = {
        {units({'A', 0x00E9, 0x4E2D}), "A\xC3\xA9\xE4\xB8\xAD"},                // 1, 2 and 3 bytes
        {units({0xD83C, 0xDFB5}), "\xF0\x9F\x8E\xB5"},                            // U+1F3B5, a pair
        {units({0xD83C, 'x'}), "\xEF\xBF\xBDx"},                                  // lone high
        {units({0xDFB5}), "\xEF\xBF\xBD"},                                        // lone low
        {units({'a', 0, 'b'}), "a"},                                              // zero unit ends it
    };
    for (const row& r : rows) {
        // Room for the longest name plus a terminator.
        char out[MEDIA_NAME_UTF8_MAX + 1];
        const size_t n = media_utf16_to_utf8(r.wire.data(), r.wire.size(), out, sizeof out);
        EXPECT_EQ(std::string(out, n), r.utf8);
    }
}

TEST_F(StreamTest, SixtyThreeNonAsciiUnitsBecome189Bytes)
{
    bytes wire;
    for (int i = 0; i < 80; ++i) {   // more than fits: the name is cut to 126 wire bytes
        wire.push_back(0x2D);
        wire.push_back(0x4E);        // U+4E2D, three bytes in UTF-8
    }
    const bytes rec = media_record_encode(MEDIA_KIND_ITEM, 0, MEDIA_FLAG_UTF16, 9, wire.data(), wire.size());
    media_item_record r;
    media_record_decode(rec.data(), rec.size(), r);
    // 126 wire bytes are 63 units of three UTF-8 bytes each: 63 × 3 = 189.
    EXPECT_EQ(r.name_len, 189u);
    EXPECT_EQ(std::string(r.name).size(), 189u);
    EXPECT_EQ(std::string(r.name).substr(0, 3), "\xE4\xB8\xAD");
}

TEST_F(StreamTest, EightBitNamesStopAtZeroAndAreCutOnACharacter)
{
    std::string name = "abc";
    name.push_back('\0');
    name += "hidden";
    media_item_record r;
    bytes rec = media_record_encode(MEDIA_KIND_ITEM, 0, 0, 1, reinterpret_cast<const uint8_t*>(name.data()),
                                    name.size());
    media_record_decode(rec.data(), rec.size(), r);
    // The zero byte ends an 8-bit name, so "hidden" never reaches name.
    EXPECT_STREQ(r.name, "abc");
    // 125 ASCII bytes and a two-byte character: the cut at 126 drops it whole.
    std::string longer(125, 'x');
    longer += "\xC3\xA9";
    rec = media_record_encode(MEDIA_KIND_ITEM, 0, 0, 1, reinterpret_cast<const uint8_t*>(longer.data()),
                              longer.size());
    media_record_decode(rec.data(), rec.size(), r);
    EXPECT_EQ(std::string(r.name), std::string(125, 'x'));
}

TEST_F(MediaTest, ChunksClaimingMoreThanTenBytesOrNotFittingAreLost)
{
    // Byte 1 is the chunk length. 11 is more than the ten data bytes, so nothing is queued.
    status({0x82, 11, 0xAA, 0, 10, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ring_buf_used(m.stream.get()), 0);
    status({0x82, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(ring_buf_used(m.stream.get()), 10);
    // Fill to 510 bytes: a 10-byte chunk no longer fits and is dropped whole.
    for (int i = 0; i < 50; ++i)
        status({0x82, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // 51 chunks of 10 make 510. The next 10 would pass 512, so it is dropped whole, while a 2-byte
    // chunk fills the FIFO exactly.
    EXPECT_EQ(ring_buf_used(m.stream.get()), 510);
    status({0x82, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(ring_buf_used(m.stream.get()), 510);
    status({0x82, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ring_buf_used(m.stream.get()), 512);
}

TEST(MediaNames, HostNamesGoOnTheWireAsTheMixerSendsThem)
{
    // Starts true to show that an ASCII-only name resets the flag.
    bool utf16 = true;
    EXPECT_EQ(media_name_to_wire("Track 01.mp3", utf16), bytes({'T', 'r', 'a', 'c', 'k', ' ', '0', '1', '.', 'm',
                                                               'p', '3'}));
    EXPECT_FALSE(utf16);
    // One non-ASCII character makes the whole name UTF-16, low byte first, ASCII characters
    // included.
    EXPECT_EQ(media_name_to_wire("\xE4\xB8\xAD.mp3", utf16), bytes({0x2D, 0x4E, '.', 0, 'm', 0, 'p', 0, '3', 0}));
    EXPECT_TRUE(utf16);
    // A character outside the BMP becomes a pair; a malformed byte U+FFFD.
    EXPECT_EQ(media_name_to_wire("\xF0\x9F\x8E\xB5\xFF", utf16), bytes({0x3C, 0xD8, 0xB5, 0xDF, 0xFD, 0xFF}));
    // Long names are cut to 126 bytes, never inside a pair.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "\xF0\x9F\x8E\xB5";
    // Each character is a 4-byte pair. 31 pairs (124 bytes) fit in 126, and a 32nd would need 128.
    EXPECT_EQ(media_name_to_wire(many, utf16).size(), 124u);
}

}  // namespace

// ---------------------------------------------------------------------------
// The client inside the surface's core

namespace {

TEST(MediaInCore, StatusFramesArriveThroughTheEngineAndCommandsLeaveThroughIt)
{
    manual_clock clock;
    clock.t = 50000;
    app_core app(clock);
    // Level 3 lets the INFO line reach the console; app_store_setup hands the option to the
    // client.
    app.options.media_log_level = 3;
    app_store_setup(app);
    EXPECT_EQ(app.media.log_level, 3);
    fake_transport link;
    app.engine.transport = &link;
    app.options.transport = TRANSPORT_TCP;
    int plugged = 0;
    app.media.events.on_udisk_plugged = [&] { ++plugged; };
    std::vector<std::string> lines;
    app.media.console = [&](const char* l) { lines.emplace_back(l); };

    // The frame enters through the fake transport and reaches the client only on an engine pass.
    link.inbox.push_back(make_frame(CMD_MEDIA_STATUS, {2, 2, 1, 0, 0, 9, 0, 0, 0, 0, 0, 0}));
    link_engine_pass(app.engine);
    EXPECT_EQ(plugged, 1);
    EXPECT_EQ(media_play_device(app.media), MEDIA_DEV_UDISK);
    EXPECT_EQ(lines, (std::vector<std::string>{"[INFO] u-disk plugged!\n"}));

    media_play(app.media);
    const auto sent = link.take_sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, CMD_MEDIA);
    // The command leaves as a CMD_MEDIA frame carrying one three-byte unit.
    EXPECT_EQ(sent[0].payload, (bytes{0x00, 0x00, MEDIA_OP_PLAY}));

    // The engine polls the client at the end of every pass: silence is seen.
    clock.advance(MEDIA_SILENCE_MS + 1);
    link_engine_pass(app.engine);
    // Silence clears the play device.
    EXPECT_EQ(media_play_device(app.media), MEDIA_DEV_NONE);
}

}  // namespace
