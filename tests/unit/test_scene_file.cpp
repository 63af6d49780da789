/*
 * Checks scene files, which are stored with each text byte XORed with key byte i mod SCENE_KEY_LEN
 * and read back the same way. It also checks that the SCNKEY setting of an ini file replaces the
 * built-in key only when it is well-formed hex of the full key length. Reads refuse missing,
 * oversized or non-regular paths and leave the caller's text alone. A pending_text slot hands one
 * text between threads, and a later put replaces any text not yet taken.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "platform/scene_file.h"

namespace {

namespace fs = std::filesystem;

struct SceneFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("kt40_scene_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    static std::string slurp(const std::string& p)
    {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
};

// Every byte value, longer than two key periods, with a zero byte inside.
std::string sample_text()
{
    // Three hundred bytes cycling through every value, a zero byte among them, follow the JSON, so
    // the text must be handled as binary.
    std::string s = "{\"code\":\"0xE002\",\"type\":\"0x36\",\"name\":\"场景 1\"}";
    for (int i = 0; i < 300; ++i)
        s.push_back(static_cast<char>(i & 0xFF));
    return s;
}

TEST_F(SceneFileTest, WrittenAndReadBackIsIdenticalAndScrambledOnDisk)
{
    const std::string text = sample_text();
    const std::string p = path("a.scn");
    ASSERT_TRUE(scene_file_write(p, text, scene_key_builtin(), nullptr));
    const std::string raw = slurp(p);
    ASSERT_EQ(raw.size(), text.size());
    EXPECT_NE(raw, text);
    // Byte i is combined with key byte i mod 128, also past the first period.
    for (size_t i : {size_t{0}, size_t{127}, size_t{128}, size_t{300}})
        EXPECT_EQ(static_cast<uint8_t>(raw[i]),
                  static_cast<uint8_t>(text[i]) ^ scene_key_builtin()[i % SCENE_KEY_LEN]);

    // The output starts non-empty, to show a read replaces the text instead of appending to it.
    std::string back = "untouched";
    ASSERT_TRUE(scene_file_read(p, scene_key_builtin(), back, nullptr));
    EXPECT_EQ(back, text);
}

TEST_F(SceneFileTest, ReadRefusesWhatIsNoSceneFileAndLeavesTheTextAlone)
{
    const std::string big = path("big.scn");
    std::ofstream(big, std::ios::binary) << std::string(SCENE_FILE_MAX_BYTES + 1, 'x');
    const std::string at_limit = path("limit.scn");
    std::ofstream(at_limit, std::ios::binary) << std::string(SCENE_FILE_MAX_BYTES, 'x');

    // A missing file, an oversized file and a directory are all refused with an error; a file at
    // exactly the limit is accepted.
    for (const std::string& p : {path("missing.scn"), big, dir.string()}) {
        std::string text = "untouched", error;
        EXPECT_FALSE(scene_file_read(p, scene_key_builtin(), text, &error)) << p;
        EXPECT_EQ(text, "untouched");
        EXPECT_FALSE(error.empty());
    }
    std::string text;
    EXPECT_TRUE(scene_file_read(at_limit, scene_key_builtin(), text, nullptr));
    EXPECT_EQ(text.size(), SCENE_FILE_MAX_BYTES);
}

TEST_F(SceneFileTest, KeySettingReplacesTheBuiltInKeyOnlyWhenWellFormed)
{
    const std::string ini = path("nativecfg.ini");
    std::string hex;
    // Alternating "01" and "aB" shows that hex digits of either case are accepted.
    for (size_t i = 0; i < SCENE_KEY_LEN; ++i)
        hex += (i % 2) ? "aB" : "01";
    scene_key expected{};
    for (size_t i = 0; i < SCENE_KEY_LEN; ++i)
        expected[i] = (i % 2) ? 0xAB : 0x01;

    struct row { std::string value; bool custom; };
    const row rows[] = {
        {hex, true},
        {"", false},                       // missing value: built-in key
        {hex.substr(2), false},            // one byte short
        {hex + "00", false},               // one byte too many
        {hex.substr(0, 254) + "0g", false} // not hex
    };
    for (const row& r : rows) {
        std::ofstream(ini, std::ios::binary) << "[app]\nSCNKEY=" << r.value << "\n";
        const scene_key k = scene_key_load(ini);
        EXPECT_EQ(k, r.custom ? expected : scene_key_builtin()) << r.value;
    }
    // Without an ini file the built-in key is used.
    EXPECT_EQ(scene_key_load(path("no.ini")), scene_key_builtin());

    // A file written with one key does not read back with another.
    const std::string p = path("k.scn");
    ASSERT_TRUE(scene_file_write(p, "{\"a\":1}", expected, nullptr));
    std::string text;
    ASSERT_TRUE(scene_file_read(p, scene_key_builtin(), text, nullptr));
    // A read with the wrong key still succeeds but returns different text, so the read does not
    // check the key.
    EXPECT_NE(text, "{\"a\":1}");
}

TEST(PendingText, HoldsOneTextUntilTakenAcrossThreads)
{
    pending_text slot;
    EXPECT_FALSE(slot.take().has_value());
    std::thread([&] { slot.put("first"); }).join();
    // A second put replaces the untaken first one, and take empties the slot.
    slot.put("second");   // replaces a text not yet taken
    EXPECT_EQ(slot.take(), "second");
    EXPECT_FALSE(slot.take().has_value());
    slot.put("dropped");
    slot.discard();
    EXPECT_FALSE(slot.take().has_value());
    // An empty string is a real hand-over, distinct from an empty slot.
    slot.put("");         // an empty file is still a hand-over
    EXPECT_EQ(slot.take(), "");
}

}  // namespace
