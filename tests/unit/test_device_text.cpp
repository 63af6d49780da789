/*
 * Tests the text protocol. text_reader splits key=value lines, device_text_received sends
 * information texts (CMD_TEXT) and command results (CMD_COMMAND_TEXT) to hooks, and
 * device_name_command checks a typed device name. One link test also runs a received frame through
 * link_engine_pass. The Dispatch fixture records each hook call as a string in log and each
 * outgoing text in sent, so one comparison checks the whole sequence of effects. With hooks
 * cleared, the dispatcher drops what it has no hook for.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/core/app_core.h"
#include "app/protocol/device_text.h"
#include "app/util/translate.h"
#include "tests/support/link_peer.h"

namespace {

using lines = std::vector<std::pair<std::string, std::string>>;

// Reads every line with the given buffer sizes. The defaults are the dispatcher's sizes; tests
// pass a smaller key size where needed.
lines read_all(std::string_view text, size_t key_size = DEVICE_TEXT_KEY_SIZE,
               size_t value_size = DEVICE_TEXT_VALUE_SIZE)
{
    text_reader r{text};
    lines out;
    std::string k, v;
    // Lines the reader skips never reach out. The loop ends when text_next_line returns false at
    // the end of the text.
    while (text_next_line(r, k, key_size, v, value_size))
        out.emplace_back(k, v);
    return out;
}

TEST(TextReader, LinesAreTakenApartWithoutBlanksOrCarriageReturns)
{
    struct row {
        const char* what;
        std::string text;
        lines want;
    };
    // Blanks around key and value and a trailing CR are trimmed, and a line without '=' is
    // skipped. Only the first '=' splits the line, so the value keeps later ones.
    const std::vector<row> rows = {
        {"blanks around key, '=' and value, CRLF", "  ETH_IP \t=  10.0.0.1 \r\nA=b", {{"ETH_IP", "10.0.0.1"}, {"A", "b"}}},
        {"nothing after '='", "FW_VER=\nX=1", {{"FW_VER", ""}, {"X", "1"}}},
        {"only blanks and CR after '='", "K=  \r\n", {{"K", ""}}},
        {"line without '=' skipped", "garbage\nK=v\n\n   \n", {{"K", "v"}}},
        {"value keeps inner blanks and '='", "DEVNAME=Stage Left = A", {{"DEVNAME", "Stage Left = A"}}},
        {"no final line end", "A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
        {"empty text", "", {}},
    };
    for (const row& r : rows)
        EXPECT_EQ(read_all(r.text), r.want) << r.what;
}

TEST(TextReader, KeysAndValuesThatDoNotFitTheirBufferSkipTheLine)
{
    // A key or value must be shorter than its buffer size: 63 characters fit 64, but 64 do not. A
    // line with an overlong key or value is dropped whole rather than cut.
    const std::string k63(63, 'k'), k64(64, 'k'), v63(63, 'v'), v64(64, 'v');
    const std::string text = k64 + "=1\n" + k63 + "=2\nA=" + v64 + "\nB=" + v63 + "\n";
    EXPECT_EQ(read_all(text), (lines{{k63, "2"}, {"B", v63}}));
    // A smaller key buffer (the command 58 dispatcher's 32 bytes).
    EXPECT_EQ(read_all(std::string(32, 'c') + "=1\n" + std::string(31, 'c') + "=2", 32),
              (lines{{std::string(31, 'c'), "2"}}));
}

TEST(TextReader, FindSearchesFromTheStartAndLeavesTheCursor)
{
    text_reader r{"CMD=CHGPWD\nRESULT=OK\n"};
    std::string k, v;
    ASSERT_TRUE(text_next_line(r, k, 64, v, 64));
    ASSERT_TRUE(text_next_line(r, k, 64, v, 64));
    ASSERT_EQ(k, "RESULT");
    // The cursor is noted here to show that text_find does not move it.
    const size_t at = r.pos;
    std::string found = "stale";
    // text_find scans from the start of the text, not from the cursor, so it also finds CMD, which
    // lies behind the cursor.
    EXPECT_TRUE(text_find(r, "RESULT", found, 64));
    EXPECT_EQ(found, "OK");
    EXPECT_TRUE(text_find(r, "CMD", found, 64));
    EXPECT_EQ(found, "CHGPWD");
    EXPECT_EQ(r.pos, at);
    // PWD appears only inside a value, which is no match, and the failed find empties the output
    // string.
    EXPECT_FALSE(text_find(r, "PWD", found, 64));
    EXPECT_EQ(found, "");
    // The cursor is still at the end, so no further line is read.
    EXPECT_FALSE(text_next_line(r, k, 64, v, 64));
}

// The dispatcher with every hook recording what it was given.
struct Dispatch : ::testing::Test {
    device_texts d;
    std::vector<std::string> sent, log;

    void SetUp() override
    {
        lang_startup("zh-cn");
        // The model is the name used when the mixer reports itself as unnamed.
        d.model = "KT40";
        d.hooks.send_command_text = [this](std::string_view t) {
            sent.emplace_back(t);
            return true;
        };
        // Each notice is logged as colour, duration in ms, "modal" when set, then the text,
        // matching the expected strings below.
        d.hooks.notice = [this](const char* text, bool ok, uint32_t ms, bool modal) {
            log.push_back(std::string(ok ? "green " : "red ") + std::to_string(ms) + (modal ? " modal " : " ") + text);
        };
        d.hooks.device_name = [this](const std::string& v) { log.push_back("name " + v); };
        d.hooks.firmware = [this](const std::string& v) { log.push_back("fw " + v); };
        d.hooks.network_value = [this](const std::string& k, const std::string& v) { log.push_back("net " + k + "=" + v); };
        d.hooks.network_saved = [this] { log.push_back("saved"); };
        d.hooks.password_changed = [this] { log.push_back("password page"); };
        d.hooks.reset_done = [this] { log.push_back("reset progress hidden"); };
    }
    void info(const std::string& t) { device_text_received(d, CMD_TEXT, t); }
    void result(const std::string& t) { device_text_received(d, CMD_COMMAND_TEXT, t); }
};

TEST_F(Dispatch, InformationGoesToTheSystemAndNetworkPages)
{
    // Only DEVNAME, FW_VER, ETH_IP and WIFI_STATE reach hooks here, and an empty value still
    // passes. FW_BUILD, LAYER and SCENEKEYLOCK produce nothing.
    info("DEVNAME=FOH\nFW_VER=2.1.0\nFW_BUILD=b77\nLAYER=1\nSCENEKEYLOCK=0\nETH_IP=10.1.1.2\nWIFI_STATE=\n");
    EXPECT_EQ(log, (std::vector<std::string>{"name FOH", "fw 2.1.0", "net ETH_IP=10.1.1.2", "net WIFI_STATE="}));
    EXPECT_TRUE(sent.empty());
}

TEST_F(Dispatch, UnnamedMixerIsNamedAfterTheModel)
{
    // An unnamed report is answered with a DEVNAME command carrying the model, and the page shows
    // the model instead.
    info("DEVNAME=unnamed\n");
    EXPECT_EQ(sent, std::vector<std::string>{"DEVNAME=KT40"});
    EXPECT_EQ(log, std::vector<std::string>{"name KT40"});
    // A model that is itself called so renames nothing.
    d.model = "unnamed";
    sent.clear();
    info("DEVNAME=unnamed");
    EXPECT_TRUE(sent.empty());
}

TEST_F(Dispatch, ResultsShowTheirNotices)
{
    struct row {
        const char* text;
        std::vector<std::string> want;
    };
    // CMD and RESULT may come in either order. CHGPWD reports both outcomes, CHGLOCK only failure,
    // RESET only success, and REBOOT nothing. A result with ETH_IP but no CMD counts as saved; one
    // with only DEVNAME does nothing.
    const std::vector<row> rows = {
        {"CMD=CHGPWD\nRESULT=OK\n", {"green 1500 modal CHANGE PASSWORD SUCCESS!", "password page"}},
        {"CMD=CHGPWD\nRESULT=FAIL\n", {"red 1500 CHANGE PASSWORD FAIL!"}},
        {"RESULT=OK\nCMD=CHGPWD", {"green 1500 modal CHANGE PASSWORD SUCCESS!", "password page"}},
        {"CMD=CHGLOCK\nRESULT=FAIL\n", {"red 1500 FAIL!"}},
        {"CMD=CHGLOCK\nRESULT=OK\n", {}},
        {"CMD=RESET\nRESULT=OK\n",
         {"green 5000 Factory settings restored successfully!\nThe device will restart automatically.",
          "reset progress hidden"}},
        {"CMD=RESET\nRESULT=FAIL\n", {}},
        {"CMD=REBOOT\nRESULT=OK\n", {}},
        {"DEVNAME=FOH", {}},
        {"ETH_IP=10.1.1.2\n", {"saved"}},
    };
    for (const row& r : rows) {
        log.clear();
        result(r.text);
        EXPECT_EQ(log, r.want) << r.text;
    }
    // The value of SCENEKEYLOCK is kept in the dispatcher's scene_key_lock.
    result("CMD=SCENEKEYLOCK\nSCENEKEYLOCK=1\n");
    EXPECT_EQ(d.scene_key_lock, "1");
}

// Whatever the result, the dialog that sent a command hears that the mixer
// answered it; texts without a command answer none.
TEST_F(Dispatch, EveryCommandResultReachesItsSender)
{
    std::vector<std::string> answered;
    // This hook is set only in this test. It hears the CMD value whatever RESULT is, and the last
    // two texts have no CMD.
    d.hooks.command_answered = [&](const std::string& cmd) { answered.push_back(cmd); };
    for (const char* t : {"CMD=CHGPWD\nRESULT=FAIL\n", "CMD=CHGLOCK\nRESULT=OK\n", "RESULT=OK\nCMD=RESET",
                          "ETH_IP=10.1.1.2\n", "DEVNAME=FOH"})
        result(t);
    EXPECT_EQ(answered, (std::vector<std::string>{"CHGPWD", "CHGLOCK", "RESET"}));
}

TEST_F(Dispatch, WithoutThePagesTextsAreDroppedButTheRenameStillGoesOut)
{
    const auto send = d.hooks.send_command_text;
    // Every hook is cleared and only send_command_text is put back.
    d.hooks = {};
    d.hooks.send_command_text = send;
    info("DEVNAME=unnamed\nETH_IP=1.2.3.4\n");
    result("CMD=CHGPWD\nRESULT=OK\n");
    result("ETH_IP=1.2.3.4\n");
    // The rename still goes out with no name hook, and nothing is logged because no logging hook
    // remains.
    EXPECT_EQ(sent, std::vector<std::string>{"DEVNAME=KT40"});
    EXPECT_TRUE(log.empty());
}

TEST(DeviceName, TypedNamesAreCheckedBeforeTheyEnterAText)
{
    std::string cmd;
    // 32 bytes is the longest name accepted. The command is "DEVNAME=" followed by the name, and
    // it is left empty when the name is refused.
    EXPECT_EQ(device_name_command(std::string(32, 'n'), cmd), device_name_check::ok);
    EXPECT_EQ(cmd, "DEVNAME=" + std::string(32, 'n'));
    EXPECT_EQ(device_name_command(std::string(33, 'n'), cmd), device_name_check::too_long);
    EXPECT_EQ(cmd, "");
    // Ten three-byte characters and two letters: 32 bytes; one more letter is too long.
    EXPECT_EQ(device_name_command("调音台调音台调音台调AB", cmd), device_name_check::ok);
    EXPECT_EQ(device_name_command("调音台调音台调音台调ABC", cmd), device_name_check::too_long);
    // A newline, CR or NUL would split the command text into further lines; the first case would
    // add an ETH_IP line.
    for (std::string bad : {std::string("A\nETH_IP=1.1.1.1"), std::string("A\rB"), std::string("A\0B", 3)}) {
        EXPECT_EQ(device_name_command(bad, cmd), device_name_check::bad_character);
        EXPECT_EQ(cmd, "");
    }
    // An empty name is accepted and gives the bare "DEVNAME=".
    EXPECT_EQ(device_name_command("", cmd), device_name_check::ok);
    EXPECT_EQ(cmd, "DEVNAME=");
}

// The link itself: a command 57 frame reaches the dispatcher, and the
// automatic rename leaves as a command 58 frame.
TEST(DeviceTextLink, UnnamedReportIsAnsweredWithCommand58)
{
    manual_clock clock;
    app_core app{clock};
    fake_transport link;
    param_store_init(app.store, nullptr);
    app.options.transport = TRANSPORT_TCP;
    app.engine.transport = &link;
    std::string shown;
    app.texts.hooks.device_name = [&](const std::string& v) { shown = v; };

    // A CMD_TEXT frame waits in the fake transport's inbox for the single engine pass.
    link.inbox.push_back(text_frame(CMD_TEXT, "DEVNAME=unnamed\nFW_VER=1.0.0\n"));
    clock.advance(SEND_PHASE_MS);
    link_engine_pass(app.engine);

    // The app's dispatcher names the mixer KT40 without the test setting a model.
    EXPECT_EQ(shown, "KT40");
    std::vector<std::string> texts;
    // Only command-text frames are collected, so other frames the pass sends do not affect the
    // check.
    for (const decoded_frame& f : link.sent_frames())
        if (f.cmd == CMD_COMMAND_TEXT)
            texts.push_back(f.text());
    EXPECT_EQ(texts, std::vector<std::string>{"DEVNAME=KT40"});
}

}  // namespace
