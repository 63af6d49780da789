/*
 * Checks that ensure_scene_file keeps the preset file in the temporary directory as sixteen
 * identical blocks of parameter defaults, each ending in a CRC16. The fixture points TMPDIR at a
 * fresh per-test folder before each test, so ensure_scene_file writes there, and TearDown restores
 * the caller's TMPDIR. The tests cover the exact layout, a valid file left untouched, damaged or
 * wrongly sized files rewritten in full, and a symlink or FIFO at the path being replaced. They
 * also cover reported failures for unusable directories and the /tmp/ fallback of temp_directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/protocol/crc16.h"
#include "app/protocol/defaults.h"
#include "platform/preset_file.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary directory through TMPDIR.
struct PresetFileTest : ::testing::Test {
    fs::path dir;
    std::string saved_tmpdir;
    // Tells an unset TMPDIR apart from an empty one, so TearDown can unset the variable instead of
    // setting it to an empty string.
    bool had_tmpdir = false;

    void SetUp() override
    {
        if (const char* t = std::getenv("TMPDIR")) {
            had_tmpdir = true;
            saved_tmpdir = t;
        }
        // The pid and test name keep parallel runs and sibling tests apart, and remove_all first
        // clears anything an interrupted earlier run left under the same name.
        dir = fs::temp_directory_path() /
              ("kt40_preset_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (had_tmpdir)
            ::setenv("TMPDIR", saved_tmpdir.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        fs::remove_all(dir);
    }
    fs::path file() const { return dir / DEFAULT_SCENE_FILE; }
    std::vector<uint8_t> slurp() const
    {
        std::ifstream f(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    void spit(const std::vector<uint8_t>& b) const
    {
        std::ofstream(file(), std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                      static_cast<std::streamsize>(b.size()));
    }
    // Returns 0 when stat fails. An unchanged inode after a second ensure shows the file was
    // neither rewritten by replacement nor recreated.
    ino_t inode() const
    {
        struct stat st {};
        return ::stat(file().c_str(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST_F(PresetFileTest, SixteenDefaultBlocksWithTheirCrcLowByteFirst)
{
    ASSERT_TRUE(ensure_scene_file(DEFAULT_SCENE_FILE));
    const std::vector<uint8_t> b = slurp();
    // 196608 bytes is 16 blocks of 12288 bytes.
    ASSERT_EQ(b.size(), 196608u);
    const uint8_t* first = b.data();
    for (size_t id = 0; id < PARAM_COUNT; ++id)
        ASSERT_EQ(first[2 * id] | first[2 * id + 1] << 8, default_of(static_cast<uint32_t>(id))) << id;
    for (size_t at = 5668; at < 12286; ++at)
        ASSERT_EQ(first[at], 0) << at;
    // The CRC covers the first 12286 bytes of the block and sits in the last two bytes, low byte
    // first.
    const uint16_t crc = crc16_modbus(first, 12286);
    EXPECT_EQ(first[12286], crc & 0xFF);
    EXPECT_EQ(first[12287], crc >> 8);
    for (int k = 1; k < 16; ++k)
        EXPECT_TRUE(std::equal(first, first + 12288, b.data() + 12288 * k)) << "block " << k;
    // Telling values as they lie in the file.
    EXPECT_EQ(b[2 * 2053] | b[2 * 2053 + 1] << 8, 900);
    EXPECT_EQ(b[2 * 2400] | b[2 * 2400 + 1] << 8, 3);
}

TEST_F(PresetFileTest, AGoodFileIsLeftAloneAndABadOneRewrittenWhole)
{
    ASSERT_TRUE(ensure_scene_file(DEFAULT_SCENE_FILE));
    const std::vector<uint8_t> good = slurp();
    const ino_t kept = inode();
    ASSERT_TRUE(ensure_scene_file(DEFAULT_SCENE_FILE));
    EXPECT_EQ(inode(), kept);

    std::vector<uint8_t> short_one(good.begin(), good.end() - 1);
    std::vector<uint8_t> block16 = good;
    // Flipping one bit in the last block shows that every block is checked, not just the first.
    block16[15 * 12288 + 100] ^= 0x01;
    std::vector<uint8_t> long_one = good;
    long_one.push_back(0);
    // Each bad version, including an empty file, must come back byte for byte equal to the good
    // file.
    for (const auto& bad : {short_one, block16, long_one, std::vector<uint8_t>{}}) {
        spit(bad);
        ASSERT_TRUE(ensure_scene_file(DEFAULT_SCENE_FILE));
        EXPECT_EQ(slurp(), good) << "from " << bad.size() << " bytes";
    }
}

TEST_F(PresetFileTest, APlantedLinkIsReplacedNotFollowed)
{
    const fs::path target = dir / "victim.txt";
    std::ofstream(target) << "keep me";
    // The file's path becomes a symlink to another file. Ensure must replace the link itself and
    // leave the target's text intact.
    fs::create_symlink(target, file());
    ASSERT_TRUE(ensure_scene_file(DEFAULT_SCENE_FILE));
    EXPECT_FALSE(fs::is_symlink(file()));
    EXPECT_EQ(fs::file_size(file()), 196608u);
    std::ifstream f(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "keep me");
}

// The shared temporary folder: anyone could put a FIFO there under the
// file's name. Start-up replaces it rather than wait on it, and clears what
// a killed earlier run left even when the file needs no write.
TEST_F(PresetFileTest, AFifoInItsPlaceIsReplacedAndLeftoversAreCleared)
{
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    ASSERT_TRUE(ensure_scene_file(DEFAULT_SCENE_FILE));
    EXPECT_EQ(fs::status(file()).type(), fs::file_type::regular);
    EXPECT_EQ(slurp().size(), 196608u);
    // The second ensure finds a valid file with nothing to write, yet must still delete this
    // leftover.
    std::ofstream(dir / ".preset.bin.kt40tmp-x1Y2z3") << "half";
    ASSERT_TRUE(ensure_scene_file(DEFAULT_SCENE_FILE));
    EXPECT_FALSE(fs::exists(dir / ".preset.bin.kt40tmp-x1Y2z3"));
}

TEST_F(PresetFileTest, AnUnwritableDirectoryIsReportedAndLeftAlone)
{
    // A plain file where the directory should be: nothing can be created in it.
    const fs::path not_a_dir = dir / "plain";
    std::ofstream(not_a_dir) << "x";
    ::setenv("TMPDIR", not_a_dir.c_str(), 1);
    std::string error;
    EXPECT_FALSE(ensure_scene_file(DEFAULT_SCENE_FILE, &error));
    // The error text must name the preset file, so a log shows which path failed.
    EXPECT_NE(error.find("preset.bin"), std::string::npos) << error;
    ::setenv("TMPDIR", (dir / "missing").c_str(), 1);
    // A TMPDIR that does not exist is reported as a failure and is not created.
    EXPECT_FALSE(ensure_scene_file(DEFAULT_SCENE_FILE));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(PresetFileTest, TemporaryDirectoryFallsBackToTmp)
{
    ::unsetenv("TMPDIR");
    // Both an unset and an empty TMPDIR fall back to "/tmp/". A set value is returned as given,
    // trailing slash included.
    EXPECT_EQ(temp_directory(), "/tmp/");
    ::setenv("TMPDIR", "", 1);
    EXPECT_EQ(temp_directory(), "/tmp/");
    ::setenv("TMPDIR", "/var/x/", 1);
    EXPECT_EQ(temp_directory(), "/var/x/");
}

}  // namespace
