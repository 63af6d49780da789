// The simulated mixer driven frame by frame, without sockets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "app/catalogue/param_layout.h"
#include "app/protocol/defaults.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/net_settings.h"
#include "app/util/text_util.h"
#include "peer/mixer_ctl.h"
#include "peer/mixer_claim.h"
#include "peer/mixer_peer.h"

namespace {

using bytes = std::vector<uint8_t>;

// Sizes the buffer for the payload plus the fixed framing overhead, lets link_encode fill it, then
// shrinks it to the length link_encode reports, so the vector holds exactly one encoded frame.
bytes make_frame(uint8_t cmd, const bytes& payload)
{
    bytes f(payload.size() + LINK_MIN_FRAME);
    f.resize(link_encode(cmd, payload.data(), payload.size(), f.data()));
    return f;
}

// Packs each (id, value) pair as four big-endian bytes, id first; {72, 800} becomes 0x00 0x48 0x03
// 0x20. Acknowledgements and change reports use the same layout, so expected payloads are built
// with this helper too.
bytes pairs(std::initializer_list<std::pair<uint16_t, uint16_t>> ps)
{
    bytes b;
    for (auto [id, v] : ps) {
        b.push_back(static_cast<uint8_t>(id >> 8));
        b.push_back(static_cast<uint8_t>(id));
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
    return b;
}

// Copies the string's bytes unchanged and without a terminator, so a leading "\x05" is the index
// byte that the name commands read.
bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }

// One frame the peer handed to send or send_others, recorded in the order it was sent.
struct sent {
    int to;   // client, or -(except + 100) for "to others"
    bytes frame;
    // As these tests read a frame, the command byte follows two leading bytes.
    uint8_t cmd() const { return frame[2]; }
    // Strips three header bytes and two trailing bytes; a frame shorter than five bytes would make
    // this range invalid.
    bytes payload() const { return bytes(frame.begin() + 3, frame.end() - 2); }
    std::string text() const
    {
        const bytes p = payload();
        return std::string(p.begin(), p.end());
    }
};

// Drives one peer with no sockets: outgoing frames land in out, and time comes from now. opt and
// state are declared before peer so they exist when peer is built from them; tests change opt
// afterwards and see the peer act on the new setting.
struct PeerTest : ::testing::Test {
    mixer_options opt;
    mixer_state state;
    mixer_peer peer{state, opt};
    std::vector<sent> out;
    // Milliseconds on the peer's clock; it only moves when a test adds to it.
    uint32_t now = 0;

    // The factory name "unnamed" is what the identity and device-text tests expect back.
    // send_others is recorded as -(except + 100), so except 1 reads as -101 and stays apart from
    // real client numbers.
    void SetUp() override
    {
        mixer_state_factory(state, "unnamed");
        peer.send = [this](int c, const bytes& f) { out.push_back({c, f}); };
        peer.send_others = [this](int except, const bytes& f) { out.push_back({-(except + 100), f}); };
        peer.now = [this] { return now; };
    }

    // The framing check asserts the encoder produced exactly one whole frame, so a failure here
    // points at framing rather than at the handler. As an ASSERT inside a helper, it only leaves
    // this helper, and the test goes on.
    void in(int client, uint8_t cmd, const bytes& payload)
    {
        const bytes f = make_frame(cmd, payload);
        ASSERT_EQ(link_frame_at(f.data(), f.size()), f.size());
        mixer_handle_frame(peer, client, f.data(), f.size());
    }
};

// The payload as read here: a byte left unchecked, a 16-bit big-endian product code, the variant
// byte at offset 3, one more byte, then the name. The last check reads frame offset 6, which is
// payload offset 3 plus the three header bytes, so a change to opt.variant shows in the next
// identity frame.
TEST_F(PeerTest, IdentityCarriesProductVariantAndName)
{
    in(1, CMD_IDENTITY, {0});
    ASSERT_EQ(out.size(), 1u);
    const bytes p = out[0].payload();
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(be16(&p[1]), 0xE002);
    EXPECT_EQ(p[3], 0x36);
    EXPECT_EQ(std::string(p.begin() + 5, p.end()), "unnamed");
    opt.variant = 0x37;
    EXPECT_EQ(mixer_identity_frame(peer)[6], 0x37);
}

// Id 4000 lies past 2833, the highest id the control port and --unanswered accept, so it is
// dropped from the acknowledgement. With no_ack set, the writer gets nothing, but the others still
// hear of the change.
TEST_F(PeerTest, WriteIsAcknowledgedWithHeldValuesAndReportedToOthers)
{
    in(1, CMD_WRITE, pairs({{72, 800}, {4000, 1}, {73, 0}}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].to, 1);
    EXPECT_EQ(out[0].cmd(), CMD_WRITE);
    EXPECT_EQ(out[0].payload(), pairs({{72, 800}, {73, 0}}));   // the unknown id is left out
    EXPECT_EQ(out[1].to, -101);                                  // everyone but client 1
    EXPECT_EQ(out[1].cmd(), CMD_DEVICE_CHANGE);
    EXPECT_EQ(out[1].payload(), pairs({{72, 800}}));             // 73 did not change
    EXPECT_EQ(state.values[72], 800);
    EXPECT_TRUE(peer.dirty);

    out.clear();
    opt.no_ack = true;
    in(1, CMD_WRITE, pairs({{72, 900}}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cmd(), CMD_DEVICE_CHANGE);
    EXPECT_EQ(state.values[72], 900);
}

// On a lossy line a change report can vanish: it goes out again, with the
// value held then, until the client sends it back, four times in all.
TEST_F(PeerTest, ChangeReportsGoOutAgainUntilEchoed)
{
    peer.clients = [] { return std::vector<int>{1, 2, 3}; };
    const auto reports_to = [this](int client) {
        std::vector<bytes> r;
        for (const sent& s : out)
            if (s.to == client && s.cmd() == CMD_DEVICE_CHANGE)
                r.push_back(s.payload());
        return r;
    };
    in(3, CMD_WRITE, pairs({{72, 800}}));   // the writer is not told its own change
    EXPECT_TRUE(reports_to(3).empty());
    ASSERT_EQ(reports_to(1).size(), 1u);
    ASSERT_EQ(reports_to(2).size(), 1u);
    in(1, CMD_DEVICE_CHANGE, pairs({{72, 800}}));
    in(2, CMD_DEVICE_CHANGE, pairs({{72, 700}}));   // not the value reported: no echo
    out.clear();

    now += MIXER_REPORT_RETRY_MS - 1;
    mixer_peer_tick(peer, now);
    EXPECT_TRUE(out.empty());
    mixer_set_value(peer, 72, 810);   // a newer value is what goes out again
    out.clear();
    in(1, CMD_DEVICE_CHANGE, pairs({{72, 810}}));
    for (int k = 0; k < 6; ++k) {
        now += MIXER_REPORT_RETRY_MS;
        mixer_peer_tick(peer, now);
    }
    EXPECT_TRUE(reports_to(1).empty());
    EXPECT_EQ(reports_to(2), std::vector<bytes>(MIXER_REPORT_TRIES - 1, pairs({{72, 810}})));
    EXPECT_TRUE(peer.unechoed.empty());

    // A client that leaves takes its waiting reports with it.
    mixer_set_value(peer, 73, 5);
    // clients() still lists all three, yet nothing is resent once they are gone, so
    // mixer_client_gone itself must drop each pending report rather than the tick checking the
    // client list.
    mixer_client_gone(peer, 1);
    mixer_client_gone(peer, 2);
    mixer_client_gone(peer, 3);
    out.clear();
    now += MIXER_REPORT_RETRY_MS;
    mixer_peer_tick(peer, now);
    EXPECT_TRUE(out.empty());
}

// ID_FX_PROGRAM + 1 addresses the second effect, param_id_of slot 1. p1 is set to 99 first, so the
// checks prove the program overwrote it. Three frames result: the acknowledgement, the change
// report to the others, and then the loaded type and parameters to every client, the writer
// included.
TEST_F(PeerTest, FactoryProgramLoadsItsEffectTypeForEveryClient)
{
    const uint16_t fx2_type = param_id_of(CHAN_FX, 1, CODE_FX_TYPE);
    const uint16_t fx2_p1 = param_id_of(CHAN_FX, 1, CODE_FX_PARAM1);
    const uint16_t fx2_p2 = param_id_of(CHAN_FX, 1, CODE_FX_PARAM2);
    state.values[fx2_p1] = 99;
    in(1, CMD_WRITE, pairs({{ID_FX_PROGRAM + 1, 3}}));   // effect 2's third program: plate reverb
    EXPECT_EQ(state.values[fx2_type], 19);
    EXPECT_EQ(state.values[fx2_p1], 8);
    EXPECT_EQ(state.values[fx2_p2], 80);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].to, -(ALL_CLIENTS + 100)) << "the writer hears what the program loaded";
    EXPECT_EQ(out[2].cmd(), CMD_DEVICE_CHANGE);
    EXPECT_EQ(out[2].payload(), pairs({{fx2_type, 19}, {fx2_p1, 8}, {fx2_p2, 80}}));

    // A user program keeps the return's type and parameters.
    out.clear();
    // Program 20 leaves the type as it was and yields only the acknowledgement and the report to
    // the others, with no third frame.
    in(1, CMD_WRITE, pairs({{ID_FX_PROGRAM + 1, 20}}));
    EXPECT_EQ(state.values[fx2_type], 19);
    EXPECT_EQ(out.size(), 2u);
}

// 100 ids ask for 100 pairs, and a report carries at most 60. The answer is therefore 60 pairs
// (240 bytes), then 40 pairs (160 bytes), in request order, which puts id 199 last.
TEST_F(PeerTest, RequestsAreAnsweredInFramesOfSixtyPairs)
{
    bytes ids;
    for (uint16_t id = 100; id < 200; ++id) {   // more ids than one report holds
        ids.push_back(static_cast<uint8_t>(id >> 8));
        ids.push_back(static_cast<uint8_t>(id));
    }
    state.values[199] = 4242;
    in(2, CMD_REPORT, ids);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].payload().size(), 240u);
    const bytes last = out[1].payload();
    ASSERT_EQ(last.size(), 160u);
    EXPECT_EQ(bytes(last.end() - 4, last.end()), pairs({{199, 4242}}));
}

// Id 2 is sampled every 50 ms over ten seconds, 200 reads in all. Each 16-bit word is taken as two
// signed bytes, low then high. Every byte must stay within -31..14, and more than 20 different
// words must appear, so the meter neither freezes nor leaves its range.
TEST_F(PeerTest, MetersMoveWhileReadAndStayInRange)
{
    std::map<uint16_t, int> distinct;
    int lo = 127, hi = -128;
    for (now = 0; now < 10000; now += 50) {
        const uint16_t w = mixer_value_now(peer, 2);
        ++distinct[w];
        for (int8_t b : {static_cast<int8_t>(w & 0xFF), static_cast<int8_t>(w >> 8)}) {
            lo = std::min<int>(lo, b);
            hi = std::max<int>(hi, b);
        }
    }
    EXPECT_GT(distinct.size(), 20u);
    EXPECT_GE(lo, -31);
    EXPECT_LE(hi, 14);
}

// Scene numbers on the wire count from 1: calling 5 loads scenes[4], and saving 16 fills
// scenes[15]. Channel names belong to the scene and load with it. The caller gets its scene number
// back, followed by a change report of the current scene.
TEST_F(PeerTest, SceneCallLoadsValuesAndNamesAndTellsOthers)
{
    state.scenes[4].values[72] = 555;
    state.scenes[4].names[3] = "Kick";
    state.values[ID_LOCK_STATE] = 1;
    state.scenes[4].values[ID_LOCK_STATE] = 0;
    in(1, CMD_SCENE_CALL, {5});
    EXPECT_EQ(state.values[72], 555);
    EXPECT_EQ(state.channel_names[3], "Kick");
    EXPECT_EQ(state.values[ID_CURRENT_SCENE], 5);
    EXPECT_EQ(state.values[ID_LOCK_STATE], 1);   // the lock is not part of a scene
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].payload(), bytes{5});
    EXPECT_EQ(out[1].payload(), pairs({{ID_CURRENT_SCENE, 5}}));

    out.clear();
    state.values[80] = 77;
    in(1, CMD_SCENE_SAVE, {16});
    EXPECT_EQ(state.scenes[15].values[80], 77);
    EXPECT_EQ(out.at(0).payload(), bytes{16});

    out.clear();
    // 17 and 0 lie outside 1..16, so neither the call nor the save produces any frame.
    in(1, CMD_SCENE_CALL, {17});
    in(1, CMD_SCENE_SAVE, {0});
    EXPECT_TRUE(out.empty());
}

// Channel index 5 with 40 x's goes in, and 31 x's are kept. Frames in order: the ack and broadcast
// for the channel write, the read's answer, then the ack and broadcast for the scene write. The
// read of channel 64 and the scene write to 17 (0x11) produce none, hence six.
TEST_F(PeerTest, NamesAreReadAndWrittenCutToThirtyOneBytes)
{
    in(1, CMD_CHAN_NAME_WRITE, text(std::string("\x05") + std::string(40, 'x')));
    EXPECT_EQ(state.channel_names[5], std::string(31, 'x'));
    in(1, CMD_CHAN_NAME, {5});
    in(1, CMD_SCENE_NAME_WRITE, text("\x03Live"));
    in(1, CMD_SCENE_NAME, {3});
    in(1, CMD_CHAN_NAME, {64});         // out of range: no answer
    in(1, CMD_SCENE_NAME_WRITE, text("\x11X"));
    ASSERT_EQ(out.size(), 6u);
    // Each write: the writer's acknowledgement, then the new name for every
    // other surface in the form of a read's answer.
    EXPECT_EQ(out[0].to, 1);
    EXPECT_EQ(out[0].cmd(), CMD_CHAN_NAME_WRITE);
    EXPECT_EQ(out[1].to, -101);
    EXPECT_EQ(out[1].cmd(), CMD_CHAN_NAME);
    EXPECT_EQ(out[1].text(), "\x05" + std::string(31, 'x'));
    // The read's answer has the same form as the broadcast sent to the others.
    EXPECT_EQ(out[2].text(), "\x05" + std::string(31, 'x'));
    EXPECT_EQ(out[4].to, -101);
    EXPECT_EQ(out[4].cmd(), CMD_SCENE_NAME);
    EXPECT_EQ(out[4].text(), "\x03Live");
    EXPECT_EQ(out[5].text(), "\x03Live");
}

// Names are bytes from the wire: what is not UTF-8 is kept as U+FFFD, so the
// answers, other tools and the state file all see valid text.
TEST_F(PeerTest, NamesThatAreNotUtf8AreStoredRepaired)
{
    // Each invalid byte becomes one three-byte U+FFFD: "\xFF\xFE" gives two, and so does the
    // two-byte start of a three-byte character. Scene byte 3 lands in scene_names[2], so scene
    // names count from 1, while channel_names is indexed by the wire byte itself. Device texts
    // from command text are repaired the same way, and a read returns the repaired name.
    const std::string fffd = "\xEF\xBF\xBD";
    in(1, CMD_CHAN_NAME_WRITE, text("\x05" "Kick\xFF\xFE"));
    EXPECT_EQ(state.channel_names[5], "Kick" + fffd + fffd);
    in(1, CMD_SCENE_NAME_WRITE, text("\x03" "\xE4\xB8" "Live"));   // a cut character
    EXPECT_EQ(state.scene_names[2], fffd + fffd + "Live");
    // Repairing can lengthen a name: it is cut again, on a character boundary.
    in(1, CMD_CHAN_NAME_WRITE, text("\x06" + std::string(30, 'a') + "\xFF"));
    // 30 a's plus one replacement make 33 bytes. The 31-byte cut would split the replacement, so
    // it is dropped whole, leaving 30.
    EXPECT_EQ(state.channel_names[6], std::string(30, 'a'));
    in(1, CMD_COMMAND_TEXT, text("DEVNAME=Desk\x80\n"));
    EXPECT_EQ(state.texts["DEVNAME"], "Desk" + fffd);
    in(1, CMD_COMMAND_TEXT, text("DOMAIN=a\xC0\xAF.local\n"));
    EXPECT_EQ(state.texts["DOMAIN"], "a" + fffd + fffd + ".local");
    in(1, CMD_CHAN_NAME, {5});
    EXPECT_EQ(out.back().text(), "\x05" "Kick" + fffd + fffd);
}

TEST_F(PeerTest, SceneTransferWritesOnlyOnCommit)
{
    // Value write of 3 values into scene 2 from id 100, then read it back.
    const uint16_t before = state.scenes[1].values[101];
    ASSERT_NE(before, 2);
    // Payload: scene 2, count 3, start id 100 as two bytes, then the 16-bit values 1, 2 and 3. The
    // name write carries scene 2, slot 7 and "Vox". None of this reaches scenes[1] until the
    // commit for scene 2. The value read then answers with the same header followed by the stored
    // values.
    in(1, CMD_VALUE_WRITE, {2, 3, 0, 100, 0, 1, 0, 2, 0, 3});
    in(1, CMD_NAME_WRITE, text("\x02\x07Vox"));
    in(1, CMD_TITLE_WRITE, text("\x02Show"));
    EXPECT_EQ(state.scenes[1].values[101], before);
    in(1, CMD_COMMIT, {2});
    EXPECT_EQ(state.scenes[1].values[101], 2);
    EXPECT_EQ(state.scenes[1].names[7], "Vox");
    EXPECT_EQ(state.scenes[1].title, "Show");
    out.clear();
    in(1, CMD_VALUE_READ, {2, 3, 0, 100});
    in(1, CMD_TITLE_READ, {2});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].payload(), (bytes{2, 3, 0, 100, 0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(out[1].text(), "\x02Show");
}

TEST_F(PeerTest, TransferCountNeverExceedsTheFrame)
{
    // Claims 60 values but carries two: only two are taken.
    state.scenes[0].values[12] = 9;
    // The count says 60, but only two values follow, so ids 10 and 11 are written and 12 keeps the
    // 9 set above.
    in(1, CMD_VALUE_WRITE, {1, 60, 0, 10, 0, 7, 0, 8});
    in(1, CMD_COMMIT, {1});
    EXPECT_EQ(state.scenes[0].values[10], 7);
    EXPECT_EQ(state.scenes[0].values[11], 8);
    EXPECT_EQ(state.scenes[0].values[12], 9);
    out.clear();
    // 0x0B10 is 2832, and ids end at 2833, so the answer's count byte is 2 rather than the 60
    // asked for.
    in(1, CMD_VALUE_READ, {1, 60, 0x0B, 0x10});   // start 2832: two values left
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload()[1], 2);
}

TEST_F(PeerTest, DeviceTextsAnswerQueries)
{
    // A query lists keys with empty values. Known keys come back filled, and unknown ones such as
    // NOPE are left out. A request naming a command with CMD= is answered as command text, not as
    // plain text.
    in(1, CMD_TEXT, text("DEVNAME=\nFW_VER=\nNOPE=\n"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cmd(), CMD_TEXT);
    EXPECT_EQ(out[0].text(), "DEVNAME=unnamed\nFW_VER=1.0.0\n");
    out.clear();
    in(1, CMD_TEXT, text("CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cmd(), CMD_COMMAND_TEXT);
    EXPECT_EQ(out[0].text(), "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=0\n");
}

TEST_F(PeerTest, PasswordAndLockAreJudgedByTheMixer)
{
    // After CHGPWD from the empty password, the stored hash must not contain the new password as
    // plain text. A lock request with the wrong password fails and leaves the lock at 0. With the
    // right one, the lock change goes to every client before the result reaches the requester.
    in(1, CMD_COMMAND_TEXT, text("CMD=CHGPWD\nPWD=\nNEWPWD=secret1"));
    EXPECT_EQ(out.back().text(), "CMD=CHGPWD\nRESULT=OK\n");
    EXPECT_EQ(state.password_hash.find("secret1"), std::string::npos);
    in(1, CMD_COMMAND_TEXT, text("CMD=CHGLOCK\nPWD=wrong\nLOCK=ON"));
    EXPECT_EQ(out.back().text(), "CMD=CHGLOCK\nRESULT=FAIL\n");
    EXPECT_EQ(state.values[ID_LOCK_STATE], 0);
    out.clear();
    in(1, CMD_COMMAND_TEXT, text("CMD=CHGLOCK\nPWD=secret1\nLOCK=ON"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].payload(), pairs({{ID_LOCK_STATE, 1}}));   // told to every client
    EXPECT_EQ(out[0].to, -(ALL_CLIENTS + 100));
    EXPECT_EQ(out[1].text(), "CMD=CHGLOCK\nRESULT=OK\n");
}

TEST_F(PeerTest, NetworkSettingsAreStoredAndConfirmed)
{
    // Network keys are confirmed with a bare RESULT=OK line. A device name is answered by echoing
    // the request text as sent, without a trailing newline.
    in(1, CMD_COMMAND_TEXT, text("ETH_DHCP=off\nETH_IP=10.0.0.5\n"));
    EXPECT_EQ(state.texts["ETH_IP"], "10.0.0.5");
    EXPECT_EQ(out.back().text(), "RESULT=OK\n");
    in(1, CMD_COMMAND_TEXT, text("DEVNAME=Stage Left"));
    EXPECT_EQ(state.texts["DEVNAME"], "Stage Left");
    EXPECT_EQ(out.back().text(), "DEVNAME=Stage Left");
}

TEST_F(PeerTest, DeviceNameKeepsThirtyTwoBytesAndTheControlPortRenames)
{
    // 33 bytes: the last character (3 bytes) would be split at 32, so it goes whole.
    in(1, CMD_COMMAND_TEXT, text("DEVNAME=" + std::string(30, 'a') + "调"));
    EXPECT_EQ(state.texts["DEVNAME"], std::string(30, 'a'));
    // Exactly 32 bytes is the limit itself, so the name is kept whole.
    in(1, CMD_COMMAND_TEXT, text("DEVNAME=" + std::string(32, 'b')));
    EXPECT_EQ(state.texts["DEVNAME"], std::string(32, 'b'));

    out.clear();
    // Renaming from the control port broadcasts the new name as a device text to all clients and
    // marks the state dirty. The bare form only reads, so both calls together yield one frame. A
    // 33-byte name is refused, and the name stays as it was.
    EXPECT_EQ(mixer_ctl_execute(peer, "devname FOH Rack 2"), "ok FOH Rack 2");
    EXPECT_EQ(mixer_ctl_execute(peer, "devname"), "ok FOH Rack 2");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, -(ALL_CLIENTS + 100));
    EXPECT_EQ(out[0].cmd(), CMD_TEXT);
    EXPECT_EQ(out[0].text(), "DEVNAME=FOH Rack 2\n");
    EXPECT_TRUE(peer.dirty);
    EXPECT_EQ(mixer_ctl_execute(peer, "devname " + std::string(33, 'c')).rfind("error:", 0), 0u);
    EXPECT_EQ(mixer_ctl_execute(peer, "devname"), "ok FOH Rack 2");
}

TEST_F(PeerTest, UnknownCommandsAreCountedAndLogged)
{
    std::vector<std::string> lines;
    peer.log = [&](const std::string& l) { lines.push_back(l); };
    // 200 is a command the peer does not handle; it is counted once and logged once, with its
    // number in the line.
    in(1, 200, {1, 2, 3});
    EXPECT_EQ(peer.counters.unhandled, 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("unhandled command 200"), std::string::npos);
}

TEST_F(PeerTest, ControlCommands)
{
    // set sends a change report and answers with the value now held. Refused inputs: id 2834, one
    // past the last id; value 65536, beyond 16 bits; set with no value; and an unknown verb. names
    // answers with a JSON array of channel names, quotes escaped.
    EXPECT_EQ(mixer_ctl_execute(peer, "set 72 801"), "ok 801");
    EXPECT_EQ(out.back().payload(), pairs({{72, 801}}));
    EXPECT_EQ(mixer_ctl_execute(peer, "get 72"), "ok 801");
    EXPECT_EQ(mixer_ctl_execute(peer, "get 2834").rfind("error:", 0), 0u);
    EXPECT_EQ(mixer_ctl_execute(peer, "set 72 65536").rfind("error:", 0), 0u);
    EXPECT_EQ(mixer_ctl_execute(peer, "set 72").rfind("error:", 0), 0u);
    EXPECT_EQ(mixer_ctl_execute(peer, "frobnicate").rfind("error:", 0), 0u);
    state.channel_names[0] = "Kick \"in\"";
    EXPECT_EQ(mixer_ctl_execute(peer, "names").rfind("ok [\"Kick \\\"in\\\"\",\"\",", 0), 0u);
}

TEST_F(PeerTest, ItemsThatArriveAgainAreCountedPerCommand)
{
    // Repeats are kept per command and per item: a report counts by id, a write by id and value.
    // So 72=5 followed by 72=6 is no repeat, but 72=6 twice is. The stats keys 3, 6 and 46 are
    // command numbers, and the per-command answers show which items each counted twice. A command
    // number above 255 is refused.
    in(1, CMD_REPORT, {0, 10, 0, 11});
    in(1, CMD_REPORT, {0, 11, 0, 12});         // 11 asked again
    in(1, CMD_WRITE, pairs({{72, 5}}));
    in(1, CMD_WRITE, pairs({{72, 6}}));        // a new value: not a repeat
    in(1, CMD_WRITE, pairs({{72, 6}}));        // the same pair again
    in(1, CMD_CHAN_NAME, {3});
    in(1, CMD_CHAN_NAME, {3});
    in(1, CMD_CHAN_NAME, {4});
    const std::string stats = mixer_ctl_execute(peer, "stats");
    EXPECT_NE(stats.find("\"repeats\":{\"3\":1,\"6\":1,\"46\":1}"), std::string::npos) << stats;
    EXPECT_EQ(mixer_ctl_execute(peer, "repeats 6"), "ok {\"11\":2}");
    EXPECT_EQ(mixer_ctl_execute(peer, "repeats 3"), "ok {\"72=6\":2}");
    EXPECT_EQ(mixer_ctl_execute(peer, "repeats 46"), "ok {\"03\":2}");
    EXPECT_EQ(mixer_ctl_execute(peer, "repeats 57"), "ok {}");
    EXPECT_EQ(mixer_ctl_execute(peer, "repeats 256").rfind("error:", 0), 0u);
}

TEST_F(PeerTest, UnansweredIdIsNeitherReportedNorAcknowledged)
{
    // Id 100 is left out of every answer. Asked together with 99, only 99 comes back; asked alone,
    // nothing is sent. A write to it is stored, yet no acknowledgement goes out.
    opt.unanswered = {100};
    in(1, CMD_REPORT, {0, 99, 0, 100});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload(), pairs({{99, state.values[99]}}));
    out.clear();
    in(1, CMD_REPORT, {0, 100});
    EXPECT_TRUE(out.empty());
    in(1, CMD_WRITE, pairs({{100, 7}}));
    EXPECT_EQ(state.values[100], 7);            // kept, as a mixer that lost the answer
    for (const sent& o : out)
        EXPECT_NE(o.cmd(), CMD_WRITE);
}

TEST(MixerOptions, UnansweredIdsAreCheckedAndRepeatable)
{
    // argv[0] is a program name, as a real command line would carry. The char* entries point into
    // args, which must outlive the parse. The option may be given more than once and collects a
    // set. 2833 is accepted, while 2834 and a missing number make parsing return -1.
    auto parse = [](std::vector<std::string> args, mixer_options& o) {
        std::vector<char*> argv{const_cast<char*>("kt40-mixer")};
        for (std::string& a : args)
            argv.push_back(a.data());
        std::string err;
        return mixer_parse_args(static_cast<int>(argv.size()), argv.data(), o, err);
    };
    mixer_options o;
    EXPECT_EQ(parse({"--unanswered", "5", "--unanswered", "2833"}, o), 0);
    EXPECT_EQ(o.unanswered, (std::set<uint16_t>{5, 2833}));
    mixer_options bad;
    EXPECT_EQ(parse({"--unanswered", "2834"}, bad), -1);
    EXPECT_EQ(parse({"--unanswered"}, bad), -1);
}

TEST_F(PeerTest, PasswordAndLockCannotBeBypassed)
{
    // The new password follows the surface's rules; the lock is no plain value.
    in(1, CMD_COMMAND_TEXT, text("CMD=CHGPWD\nPWD=\nNEWPWD=123456789"));
    EXPECT_EQ(out.back().text(), "CMD=CHGPWD\nRESULT=FAIL\n");
    EXPECT_TRUE(mixer_password_matches(state, ""));
    state.values[ID_LOCK_STATE] = 1;
    out.clear();
    in(1, CMD_WRITE, pairs({{ID_LOCK_STATE, 0}}));
    EXPECT_EQ(state.values[ID_LOCK_STATE], 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload(), pairs({{ID_LOCK_STATE, 1}}));   // acknowledged with the held value
}

TEST_F(PeerTest, FactoryResetRestoresEverythingAndTellsEveryClient)
{
    const uint16_t fader = 72;
    const uint16_t factory_fader = state.values[fader];
    state.values[fader] = factory_fader + 100;
    state.values[ID_LOCK_STATE] = 1;
    state.texts["DEVNAME"] = "Stage Box";
    state.texts["ETH_IP"] = "10.0.0.9";
    state.scene_names[3] = "Show";
    mixer_password_set(state, "secret1");

    // Any other value of id 56 is only a value.
    in(1, CMD_WRITE, pairs({{ID_FACTORY_RESET, 1}}));
    EXPECT_EQ(state.texts["DEVNAME"], "Stage Box");
    out.clear();
    in(1, CMD_WRITE, pairs({{ID_FACTORY_RESET, FACTORY_RESET_TRIGGER}}));
    EXPECT_EQ(state.values[fader], factory_fader);
    EXPECT_EQ(state.values[ID_LOCK_STATE], 0);
    EXPECT_NE(state.values[ID_FACTORY_RESET], FACTORY_RESET_TRIGGER);
    EXPECT_EQ(state.texts["DEVNAME"], "unnamed");
    EXPECT_EQ(state.texts["ETH_IP"], "192.168.1.100");
    EXPECT_EQ(state.scene_names[3], "");
    EXPECT_TRUE(mixer_password_matches(state, ""));
    EXPECT_TRUE(peer.dirty);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].cmd(), CMD_WRITE);
    EXPECT_EQ(out[1].to, 1);
    EXPECT_EQ(out[1].text(), "CMD=RESET\nRESULT=OK\n");
    // Every surface reads everything again.
    EXPECT_EQ(out[2].to, -(ALL_CLIENTS + 100));
    EXPECT_EQ(out[2].cmd(), CMD_DEVICE_CHANGE);
    EXPECT_EQ(out[2].payload(), pairs({{ID_CURRENT_SCENE, state.values[ID_CURRENT_SCENE]}}));
}

TEST_F(PeerTest, HotspotScanAnswersTheConfiguredList)
{
    // scan clears out, sends an empty network request and parses the single answer.
    auto scan = [&] {
        out.clear();
        in(1, CMD_NETWORK, {});
        EXPECT_EQ(out.size(), 1u);
        const bytes p = out.back().payload();
        return hotspot_names_parse(p.data(), p.size());
    };
    EXPECT_EQ(scan(), opt.hotspots);
    // The control port replaces the list and echoes it as JSON. An empty name, a non-string,
    // non-JSON input and a 33-byte name are each refused, and the list stays as it was.
    EXPECT_EQ(mixer_ctl_execute(peer, "hotspots [\"Lobby\",\"网络 2\"]"), "ok [\"Lobby\",\"网络 2\"]");
    EXPECT_EQ(scan(), (std::vector<std::string>{"Lobby", "网络 2"}));
    for (const char* bad : {"hotspots [\"\"]", "hotspots [1]", "hotspots nope",
                            "hotspots [\"123456789012345678901234567890123\"]"})
        EXPECT_EQ(mixer_ctl_execute(peer, bad).rfind("error:", 0), 0u) << bad;
    EXPECT_EQ(mixer_ctl_execute(peer, "hotspots"), "ok [\"Lobby\",\"网络 2\"]");

    // More names than one frame holds: as many as fit.
    peer.hotspots.assign(20, std::string(31, 'h'));
    const auto names = scan();
    EXPECT_EQ(names.size(), 7u);   // 1 + 7 * 32 bytes <= 251
    EXPECT_EQ(out.back().payload()[0], 7);
}

TEST_F(PeerTest, DeviceTextsFromTheControlPort)
{
    // The control port reads and writes device texts by key. An unknown key and a 64-byte DOMAIN
    // are refused.
    EXPECT_EQ(mixer_ctl_execute(peer, "text ETH_IP"), "ok 192.168.1.100");
    EXPECT_EQ(mixer_ctl_execute(peer, "text WIFI_STATE up"), "ok up");
    EXPECT_EQ(state.texts["WIFI_STATE"], "up");
    EXPECT_EQ(mixer_ctl_execute(peer, "text NOPE").rfind("error:", 0), 0u);
    EXPECT_EQ(mixer_ctl_execute(peer, "text DOMAIN " + std::string(64, 'd')).rfind("error:", 0), 0u);
}

TEST(MixerOptions, HotspotFile)
{
    namespace fs = std::filesystem;
    // The file is named after the process id, so parallel runs do not collide. CRLF endings are
    // trimmed, and the blank line is skipped. A 33-character line fails with its line number and
    // leaves the two names from the earlier load in place. A missing file fails too.
    const fs::path file = fs::temp_directory_path() / ("kt40_hotspots_" + std::to_string(::getpid()));
    std::ofstream(file) << "Studio\r\n\nFOH Rack\n";
    std::vector<std::string> names;
    std::string err;
    ASSERT_TRUE(mixer_load_hotspots(file.string(), names, err)) << err;
    EXPECT_EQ(names, (std::vector<std::string>{"Studio", "FOH Rack"}));
    std::ofstream(file) << "ok\n" << std::string(33, 'x') << "\n";
    EXPECT_FALSE(mixer_load_hotspots(file.string(), names, err));
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_EQ(names.size(), 2u) << "a refused file changes nothing";
    fs::remove(file);
    EXPECT_FALSE(mixer_load_hotspots(file.string(), names, err));
}

TEST(MixerState, FactoryValuesAreTheSurfacesDefaults)
{
    mixer_state s;
    mixer_state_factory(s, "x");
    int differ = 0;
    // Both the live values and scene 16 (index 15) must equal default_of for every id.
    for (uint32_t id = 0; id < PARAM_COUNT; ++id) {
        differ += s.values[id] != default_of(static_cast<param_id>(id));
        differ += s.scenes[15].values[id] != default_of(static_cast<param_id>(id));
    }
    EXPECT_EQ(differ, 0);
}

TEST(MixerState, SaveAndLoadRoundTripAndRefuseDamage)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kt40_mixer_state_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "state.json").string();
    mixer_state a;
    mixer_state_factory(a, "Desk");
    a.values[100] = 1234;
    a.scenes[15].names[63] = "名字";
    a.scene_names[0] = "Opening";
    mixer_password_set(a, "pw");
    std::string err;
    // A save followed by a load into a state built with another name brings back the values,
    // multibyte names, device texts and the password, letter case included.
    ASSERT_TRUE(mixer_state_save(path, a, err)) << err;
    mixer_state b;
    mixer_state_factory(b, "x");
    ASSERT_TRUE(mixer_state_load(path, b, err)) << err;
    EXPECT_EQ(b.values[100], 1234);
    EXPECT_EQ(b.scenes[15].names[63], "名字");
    EXPECT_EQ(b.scene_names[0], "Opening");
    EXPECT_EQ(b.texts["DEVNAME"], "Desk");
    EXPECT_TRUE(mixer_password_matches(b, "pw"));
    EXPECT_FALSE(mixer_password_matches(b, "pW"));

    // Truncated file: refused, the state in memory untouched.
    const auto size = fs::file_size(path);
    fs::resize_file(path, size / 2);
    mixer_state c;
    mixer_state_factory(c, "keep");
    // A file cut in half, a value beyond 16 bits and a FIFO are each refused. A missing file
    // returns false with an empty error, which tells absence apart from damage.
    EXPECT_FALSE(mixer_state_load(path, c, err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(c.texts["DEVNAME"], "keep");
    // A value out of range is damage too.
    std::ofstream(path) << "{\"values\":[70000]}";
    EXPECT_FALSE(mixer_state_load(path, c, err));
    EXPECT_FALSE(mixer_state_load((dir / "missing.json").string(), c, err));
    EXPECT_TRUE(err.empty());
    // A FIFO in the file's place is refused at once, never waited on.
    const std::string fifo = (dir / "fifo.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(mixer_state_load(fifo, c, err));
    EXPECT_EQ(err, "not a regular file");
    EXPECT_EQ(c.texts["DEVNAME"], "keep");
    fs::remove_all(dir);
}

// Every way a file can differ from what this program writes is reported as
// damage, and nothing of such a file is taken.
TEST(MixerState, DamagedFilesAreRefusedWhole)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kt40_mixer_damage_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "state.json").string();
    mixer_state a;
    mixer_state_factory(a, "Desk");
    a.scene_names[0] = "Opening";
    a.values[100] = 1234;
    std::string err;
    ASSERT_TRUE(mixer_state_save(path, a, err)) << err;
    std::ifstream f(path, std::ios::binary);
    // good holds the exact bytes this program saved; every case alters it.
    const std::string good((std::istreambuf_iterator<char>(f)), {});

    // with replaces the first occurrence of from. The EXPECT_NE makes a case fail when its pattern
    // is missing, so no case can pass by loading the unchanged text.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    const std::pair<const char*, std::string> cases[] = {
        {"text after the object", good + "{}"},
        {"a name that is not UTF-8", with("\"Opening\"", "\"Open\xFFing\"")},
        {"a name longer than a slot", with("\"Opening\"", "\"" + std::string(40, 'x') + "\"")},
        {"a device text that is no string", with("\"DEVNAME\":\"Desk\"", "\"DEVNAME\":5")},
        {"a device text that is not UTF-8", with("\"DEVNAME\":\"Desk\"", "\"DEVNAME\":\"De\xC0\xAFsk\"")},
        {"another version", with("\"version\":1", "\"version\":2")},
        {"no password", with("\"password\":", "\"passwort\":")},
    };
    for (const auto& [what, text] : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        // Each case starts from a fresh factory state named "keep". After a refused load, it must
        // still have that name, no 1234 at id 100 and an empty first scene name.
        mixer_state c;
        mixer_state_factory(c, "keep");
        EXPECT_FALSE(mixer_state_load(path, c, err)) << what;
        EXPECT_FALSE(err.empty()) << what;
        EXPECT_EQ(c.texts["DEVNAME"], "keep") << what;
        EXPECT_NE(c.values[100], 1234) << what;
        EXPECT_EQ(c.scene_names[0], "") << what;
    }
    // The unchanged text loads: the cases above fail for their change alone.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    mixer_state d;
    EXPECT_TRUE(mixer_state_load(path, d, err)) << err;
    EXPECT_EQ(d.scene_names[0], "Opening");
    fs::remove_all(dir);
}

// Whatever bytes a name holds in memory, the file written is UTF-8 and loads.
TEST(MixerState, SavedFileIsUtf8WhateverTheNamesHold)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kt40_mixer_utf8_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "state.json").string();
    mixer_state a;
    mixer_state_factory(a, "Desk");
    // Invalid bytes go into a channel name, a scene title and a device text. Saving must still
    // write valid UTF-8, and the channel name comes back as two U+FFFD.
    a.channel_names[0] = "\xFF\xFE";
    a.scenes[2].title = "T\x80";
    a.texts["DOMAIN"] = "\xE4\xB8";
    std::string err;
    ASSERT_TRUE(mixer_state_save(path, a, err)) << err;
    std::ifstream f(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(f)), {});
    EXPECT_TRUE(utf8_valid(written));
    mixer_state b;
    ASSERT_TRUE(mixer_state_load(path, b, err)) << err;
    EXPECT_EQ(b.channel_names[0], "\xEF\xBF\xBD\xEF\xBF\xBD");
    fs::remove_all(dir);
}


// ---- the media player's claim ----

struct ClaimTest : PeerTest {
    // The (id, value) pairs of one sent frame.
    static std::map<uint16_t, uint16_t> values(const sent& s)
    {
        // Reads whole four-byte groups only, so a trailing partial pair is ignored; a repeated id
        // keeps its last value.
        std::map<uint16_t, uint16_t> m;
        const bytes p = s.payload();
        for (size_t i = 0; i + 4 <= p.size(); i += 4)
            m[static_cast<uint16_t>(p[i] << 8 | p[i + 1])] = static_cast<uint16_t>(p[i + 2] << 8 | p[i + 3]);
        return m;
    }
    // What a client reads for 2497..2505.
    std::map<uint16_t, uint16_t> read(int client)
    {
        // Sends one report request for every id from PLAYER_ID_OWNER through PLAYER_ID_BUSY and
        // decodes the last frame sent; with no answer, the map is empty.
        out.clear();
        bytes ids;
        for (uint16_t id = PLAYER_ID_OWNER; id <= PLAYER_ID_BUSY; ++id) {
            ids.push_back(static_cast<uint8_t>(id >> 8));
            ids.push_back(static_cast<uint8_t>(id));
        }
        in(client, CMD_REPORT, ids);
        return out.empty() ? std::map<uint16_t, uint16_t>{} : values(out.back());
    }
    // Whether a client, judging its own reads as the surface does, may use the player.
    bool may_use(int client)
    {
        // Copies the client's reads into a fresh param_store, so player_may_use judges exactly
        // what that client saw.
        param_store s;
        for (auto [id, v] : read(client))
            s.values[id] = v;
        return player_may_use(s);
    }
    // Writing 1 takes the player; writing 0 releases it.
    void claim(int client, uint16_t v) { in(client, CMD_WRITE, pairs({{PLAYER_ID_BUSY, v}})); }
};

TEST_F(ClaimTest, OneClientHoldsThePlayerAndEveryOtherSeesIt)
{
    // Each client reads a different PLAYER_ID_SELF, and both may use the player while nobody holds
    // it. A claim yields an acknowledgement with BUSY at 1, then a broadcast whose first pair
    // carries PLAYER_ID_OWNER's low byte, showing that the owner comes first.
    EXPECT_NE(read(1)[PLAYER_ID_SELF], read(2)[PLAYER_ID_SELF]);
    EXPECT_TRUE(may_use(1));
    EXPECT_TRUE(may_use(2));
    out.clear();
    claim(1, 1);
    // Acknowledged with the value held, and announced to all, owner before busy.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(values(out[0]).at(PLAYER_ID_BUSY), 1);
    EXPECT_EQ(out[1].cmd(), CMD_DEVICE_CHANGE);
    EXPECT_EQ(out[1].to, -(ALL_CLIENTS + 100));
    EXPECT_EQ(out[1].payload()[1], PLAYER_ID_OWNER & 0xFF);
    EXPECT_TRUE(may_use(1));
    EXPECT_FALSE(may_use(2));
    // The other client's claim is refused; its release changes nothing.
    claim(2, 1);
    claim(2, 0);
    EXPECT_FALSE(may_use(2));
    EXPECT_EQ(peer.media.owner, 1);
    // Identities cannot be written.
    in(2, CMD_WRITE, pairs({{PLAYER_ID_OWNER, 0}, {PLAYER_ID_SELF, 0x4001}}));
    EXPECT_FALSE(may_use(2));
    // Released by its holder: free for the other.
    claim(1, 0);
    EXPECT_TRUE(may_use(2));
    claim(2, 1);
    EXPECT_FALSE(may_use(1));
}

TEST_F(ClaimTest, TheClaimEndsWhenItsHolderLeavesOrFallsSilent)
{
    // Losing a client that holds nothing leaves the claim alone; losing the holder sets owner to
    // -1. For the timeout, the renewal at T-1000 restarts the count. A tick T-1 after the renewal
    // keeps the claim, and one millisecond later the claim ends, broadcasting BUSY at 0.
    claim(1, 1);
    mixer_client_gone(peer, 2);
    EXPECT_EQ(peer.media.owner, 1);
    mixer_client_gone(peer, 1);
    EXPECT_EQ(peer.media.owner, -1);
    EXPECT_TRUE(may_use(2));

    claim(2, 1);
    now += MIXER_CLAIM_TIMEOUT_MS - 1000;
    claim(2, 1);   // renewed
    now += MIXER_CLAIM_TIMEOUT_MS - 1;
    mixer_peer_tick(peer, now);
    EXPECT_EQ(peer.media.owner, 2);
    out.clear();
    now += 1;
    mixer_peer_tick(peer, now);
    EXPECT_EQ(peer.media.owner, -1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(values(out[0]).at(PLAYER_ID_BUSY), 0);
}

}  // namespace

namespace {

TEST_F(PeerTest, VirtualPanelKeepsWhatTheSurfaceSentAndAcknowledgesIt)
{
    // Light word 1 (lights 16-31) and fader slot 13; an unknown pair is not echoed.
    in(1, CMD_PANEL, pairs({{157 + 1, 0x0009}, {104 + 13, 0xC000 | 900}, {200, 5}}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, 1);
    EXPECT_EQ(out[0].cmd(), CMD_PANEL);
    EXPECT_EQ(out[0].payload(), pairs({{157 + 1, 0x0009}, {104 + 13, 900}})) << "a position has 14 bits";
    EXPECT_EQ(mixer_ctl_execute(peer, "panel lights"), "ok {\"words\":[0,9,0,0,0,0,0,0],\"on\":[16,19]}");
    EXPECT_EQ(mixer_ctl_execute(peer, "panel faders").rfind("ok [0,0,0,0,0,0,0,0,0,0,0,0,0,900,0,", 0), 0u);
}

TEST_F(PeerTest, VirtualPanelEventsGoToEverySurface)
{
    // Each accepted panel command sends one CMD_PANEL_EVENTS frame to every client; a refused one
    // answers with the usage error and sends nothing. As the rows show, a long press sets 0x8000
    // on the key. An encoder turn of -2 becomes two pairs of value 0 on id 53 plus the encoder
    // number, and +1 becomes one pair of value 1. Refused: key 32768, an unknown press kind, fader
    // or encoder 51, position 16384 (beyond 14 bits), a zero turn and a bare "panel".
    struct row {
        const char* command;
        bytes payload;   // empty: refused
    };
    const row rows[] = {
        {"panel key 57", pairs({{1, 57}})},
        {"panel key 51 long", pairs({{1, 0x8000 | 51}})},
        {"panel fader 0 1200", pairs({{2, 1200}})},
        {"panel encoder 2 -2", pairs({{55, 0}, {55, 0}})},
        {"panel encoder 0 1", pairs({{53, 1}})},
        {"panel key 32768", {}},
        {"panel key 5 short", {}},
        {"panel fader 51 0", {}},
        {"panel fader 0 16384", {}},
        {"panel encoder 2 0", {}},
        {"panel encoder 51 1", {}},
        {"panel", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.command);
        out.clear();
        const std::string answer = mixer_ctl_execute(peer, r.command);
        if (r.payload.empty()) {
            EXPECT_EQ(answer.rfind("error: usage: panel", 0), 0u) << answer;
            EXPECT_TRUE(out.empty());
            continue;
        }
        EXPECT_EQ(answer.rfind("ok ", 0), 0u) << answer;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].to, -(ALL_CLIENTS + 100));
        EXPECT_EQ(out[0].cmd(), CMD_PANEL_EVENTS);
        EXPECT_EQ(out[0].payload(), r.payload);
    }
    // The moved fader is where the operator left it.
    EXPECT_EQ(mixer_ctl_execute(peer, "panel faders").rfind("ok [1200,", 0), 0u);
}

}  // namespace
