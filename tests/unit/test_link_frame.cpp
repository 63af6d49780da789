#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/protocol/link_frame.h"
#include "app/util/ring_buf.h"
#include "tests/support/link_peer.h"

namespace {

const bytes REQUEST_ID0 = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};

struct queue_fixture : ::testing::Test {
    ring_buf_ptr q{ring_buf_create(LINK_RX_QUEUE, false)};
    uint8_t frame[LINK_FRAME_MAX];

    void feed(const bytes& b) { ASSERT_TRUE(ring_buf_write(q.get(), b.data(), static_cast<int32_t>(b.size()))); }
    // Every frame extraction yields: strict until none, then scan until none
    // (the order of an engine pass).
    std::vector<bytes> drain()
    {
        std::vector<bytes> out;
        size_t n;
        while ((n = link_extract(q.get(), frame, false)) > 0)
            out.emplace_back(frame, frame + n);
        while ((n = link_extract(q.get(), frame, true)) > 0)
            out.emplace_back(frame, frame + n);
        return out;
    }
};

TEST(LinkFrame, EncodesTheValueRequestForIdZero)
{
    EXPECT_EQ(make_frame(CMD_REPORT, {0x00, 0x00}), REQUEST_ID0);
    // The serial probe's answer: a report of id 0 with value 0.
    EXPECT_EQ(make_frame(CMD_REPORT, {0, 0, 0, 0}), (bytes{0x80, 0x07, 0x06, 0, 0, 0, 0, 0x7F, 0x13}));
    // The hotspot scan request has no payload.
    EXPECT_EQ(make_frame(CMD_NETWORK), (bytes{0x80, 0x03, 0x38, 0x0A, 0x71}));
}

TEST(LinkFrame, RefusesPayloadsLongerThan251Bytes)
{
    uint8_t out[300];
    const bytes big(252, 0x41);
    EXPECT_EQ(link_encode(CMD_TEXT, big.data(), big.size(), out), 0u);
    EXPECT_EQ(link_encode(CMD_TEXT, big.data(), 251, out), 256u);
}

TEST(LinkFrame, EveryChangedByteFailsTheCheck)
{
    ASSERT_EQ(link_frame_at(REQUEST_ID0.data(), REQUEST_ID0.size()), 7u);
    for (size_t i = 0; i < REQUEST_ID0.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            bytes b = REQUEST_ID0;
            b[i] ^= static_cast<uint8_t>(1 << bit);
            EXPECT_EQ(link_frame_at(b.data(), b.size()), 0u) << "byte " << i << " bit " << bit;
        }
}

TEST_F(queue_fixture, DecodesTheRequestAndRejectsEveryChangedByte)
{
    feed(REQUEST_ID0);
    ASSERT_EQ(drain(), std::vector<bytes>{REQUEST_ID0});
    for (size_t i = 1; i < REQUEST_ID0.size(); ++i) {
        bytes b = REQUEST_ID0;
        b[i] ^= 0x01;
        ring_buf_reset(q.get());
        feed(b);
        EXPECT_TRUE(drain().empty()) << "byte " << i;
    }
}

TEST_F(queue_fixture, TwoFramesInOneChunk)
{
    const bytes a = make_frame(CMD_REPORT, pairs_payload({{7, 1}}));
    const bytes b = make_frame(CMD_WRITE, pairs_payload({{8, 2}}));
    feed(concat({a, b}));
    EXPECT_EQ(drain(), (std::vector<bytes>{a, b}));
    EXPECT_EQ(ring_buf_used(q.get()), 0);
}

TEST_F(queue_fixture, StrayBytesBeforeAFrameAreDropped)
{
    feed(concat({{0x11, 0x80, 0x02}, REQUEST_ID0}));   // 0x80 0x02: a length below 3
    ASSERT_EQ(link_extract(q.get(), frame, false), 7u);   // strict finds it alone
    EXPECT_EQ(bytes(frame, frame + 7), REQUEST_ID0);
    EXPECT_EQ(ring_buf_used(q.get()), 0);
}

TEST_F(queue_fixture, TooLongFrameIsSkippedAndTheNextHandled)
{
    bytes huge(257, 0x00);
    huge[0] = 0x80;
    huge[1] = 0xFF;   // L = 255: 257 bytes, longer than the frame buffer
    huge[2] = CMD_TEXT;
    feed(concat({huge, REQUEST_ID0}));
    EXPECT_EQ(drain(), std::vector<bytes>{REQUEST_ID0});
    EXPECT_EQ(ring_buf_used(q.get()), 0);
}

TEST_F(queue_fixture, StrictWaitsForTheRestOfAFrame)
{
    const bytes f = make_frame(CMD_REPORT, pairs_payload({{1, 2}, {3, 4}}));
    feed(bytes(f.begin(), f.begin() + 6));
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(ring_buf_used(q.get()), 6);   // nothing thrown away
    feed(bytes(f.begin() + 6, f.end()));
    EXPECT_EQ(drain(), std::vector<bytes>{f});
}

TEST_F(queue_fixture, ScanRecoversAFrameBehindADamagedOne)
{
    // A frame whose length byte was damaged upwards makes strict mode wait;
    // the scan pass finds the good frame behind it.
    bytes bad = make_frame(CMD_REPORT, pairs_payload({{5, 5}}));
    bad[1] = 0x40;
    const bytes good = make_frame(CMD_WRITE, pairs_payload({{9, 9}}));
    feed(concat({bad, good}));
    EXPECT_EQ(drain(), std::vector<bytes>{good});
    EXPECT_EQ(ring_buf_used(q.get()), 0);

    // A damaged CRC: strict drops it byte by byte, the next frame survives.
    bytes crc_bad = make_frame(CMD_REPORT, pairs_payload({{5, 5}}));
    crc_bad.back() ^= 0xFF;
    feed(concat({crc_bad, good}));
    EXPECT_EQ(drain(), std::vector<bytes>{good});
}

TEST_F(queue_fixture, LengthByteBelowThreeNeverStallsTheQueue)
{
    for (uint8_t l : {0, 1, 2}) {
        ring_buf_reset(q.get());
        feed(concat({{0x80, l, 0x80, 0x80, 0x00}, REQUEST_ID0}));
        EXPECT_EQ(drain(), std::vector<bytes>{REQUEST_ID0}) << int(l);
    }
}

// ---------------------------------------------------------------------------
// Dumps

std::string dump(const char* prefix, const bytes& b, uint32_t tick, link_redactor* r)
{
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    link_dump(f, prefix, b.data(), b.size(), tick, r);
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

TEST(LinkDump, PrintsHexAndTick)
{
    EXPECT_EQ(dump("S: ", REQUEST_ID0, 1234, nullptr), "S: 800506000013C5 ts: 1234\n");
}

TEST(LinkDump, HidesPasswordValuesEvenAcrossChunks)
{
    const bytes f = text_frame(CMD_COMMAND_TEXT, "CMD=CHGPWD\nPWD=ab\nNEWPWD=cd");
    link_redactor r;
    const std::string whole = dump("S: ", f, 0, &r);
    EXPECT_EQ(whole.find("6162"), std::string::npos);   // "ab"
    EXPECT_EQ(whole.find("6364"), std::string::npos);   // "cd"
    EXPECT_NE(whole.find("4348475057440A"), std::string::npos);   // "CHGPWD\n" stays
    // "PWD=" ***, "\n", "NEWPWD=" ***: each value one mark, whatever its length.
    EXPECT_NE(whole.find("5057443D***0A4E45575057443D***"), std::string::npos) << whole;

    // Received in two chunks cut inside the key and inside the value.
    const bytes wifi = text_frame(CMD_TEXT, "STA_SSID=home\nSTA_KEY=secret\n");
    const size_t cut1 = 20, cut2 = 27;
    link_redactor rr;
    const std::string a = dump("R: ", bytes(wifi.begin(), wifi.begin() + cut1), 0, &rr);
    const std::string b = dump("R: ", bytes(wifi.begin() + cut1, wifi.begin() + cut2), 0, &rr);
    const std::string c = dump("R: ", bytes(wifi.begin() + cut2, wifi.end()), 0, &rr);
    const std::string all = a + b + c;
    EXPECT_NE(all.find("686F6D65"), std::string::npos);   // the SSID is no secret
    EXPECT_EQ(all.find("736563726574"), std::string::npos);
    EXPECT_EQ(std::count(all.begin(), all.end(), '*'), 3) << all;   // one mark for the six bytes
    EXPECT_EQ(all.find("***"), all.rfind('*') - 2) << "the three marks stand together";
}

TEST(LinkDump, SecretKeysByName)
{
    for (const char* k : {"PWD", "NEWPWD", "AP_KEY", "STA_KEY"})
        EXPECT_TRUE(link_key_is_secret(k, std::strlen(k))) << k;
    for (const char* k : {"CMD", "AP_SSID", "DEVNAME", "LOCK", "RESULT"})
        EXPECT_FALSE(link_key_is_secret(k, std::strlen(k))) << k;
}

}  // namespace
