/*
 * Tests ini_read, ini_write and ini_problems against real files in a fresh temporary folder for
 * each test. A read takes a section, a key, a byte limit and an optional default. A write rewrites
 * the file but keeps unrelated lines, and ini_problems reports lines or files that reads skipped.
 * The cases cover matching regardless of case, garbage input, cuts on UTF-8 character boundaries,
 * byte order marks, overlong lines, the 1 MiB limit, symlinks, FIFOs, folders and missing parent
 * folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "platform/ini.h"

namespace {

namespace fs = std::filesystem;

// The folder name joins the run's random seed and the test name so tests never share a folder;
// SetUp clears any stale copy and TearDown removes it.
struct IniTest : ::testing::Test {
    fs::path dir;
    std::string path;
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("kt40_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "nativecfg.ini").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps bytes such as \r and NUL exactly as given.
    void put(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string get()
    {
        std::ifstream f(path, std::ios::binary);
        // Reads the whole file back byte for byte.
        return {std::istreambuf_iterator<char>(f), {}};
    }
};

TEST_F(IniTest, MissingFileGivesDefault)
{
    // The file was never created, so the default comes back.
    EXPECT_EQ(ini_read(path, "app", "LANG", 11, "dflt"), "dflt");
}

TEST_F(IniTest, ReadsKeysOfTheRightSectionTrimmed)
{
    // [App] and lang match app and LANG regardless of case, LANG=fr under [other] is ignored, and
    // spaces and \r around the value are trimmed.
    put("[other]\nLANG=fr\n; comment\n[App]\r\n  lang =  en  \r\nDEBUG=yes\n");
    EXPECT_EQ(ini_read(path, "app", "LANG", 11), "en");
    EXPECT_EQ(ini_read(path, "app", "DEBUG", 11), "yes");
    EXPECT_EQ(ini_read(path, "app", "NONE", 11, "x"), "x");
}

TEST_F(IniTest, OverlongValueIsCutOnACharacterBoundary)
{
    put("[app]\nLANG=abcdefghijklmnopqrstuvwxyz\nNAME=\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6\n");
    // The 26-letter value is cut to the limit of 11 bytes.
    EXPECT_EQ(ini_read(path, "app", "LANG", 11), "abcdefghijk");
    // 12 bytes of four 3-byte characters cut to 11 keep three whole characters.
    EXPECT_EQ(ini_read(path, "app", "NAME", 11), "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97");
}

TEST_F(IniTest, GarbageIsIgnored)
{
    // NUL and stray bytes, an unclosed header, a line with no key, one with no = and a last line
    // without a newline must not stop the lookup.
    const char raw[] = "\x00\xff\xfe[app\n==\n[app]\nnoequals\nDEBUG=yes\n\x01\x02=3";
    const std::string junk(raw, sizeof raw - 1);
    put(junk);
    EXPECT_EQ(ini_read(path, "app", "DEBUG", 11), "yes");
}

TEST_F(IniTest, WriteReplacesOrAddsAndKeepsOtherLines)
{
    put("; keep me\n[app]\nDEBUG=yes\nLANG=zh-cn\n[x]\nA=1\n");
    // Replacing LANG keeps every other line, comment and section where it was.
    ASSERT_TRUE(ini_write(path, "app", "LANG", "en"));
    EXPECT_EQ(get(), "; keep me\n[app]\nDEBUG=yes\nLANG=en\n[x]\nA=1\n");
    // A missing key is added to its existing section, and a missing section is created.
    ASSERT_TRUE(ini_write(path, "x", "B", "2"));
    EXPECT_EQ(ini_read(path, "x", "B", 11), "2");
    EXPECT_EQ(ini_read(path, "x", "A", 11), "1");
    ASSERT_TRUE(ini_write(path, "new", "K", "v"));
    EXPECT_EQ(ini_read(path, "new", "K", 11), "v");
    // A newline in the value would add a second line to the file, so the write fails and the
    // previous value stays.
    EXPECT_FALSE(ini_write(path, "app", "LANG", "en\nDEBUG=yes"));
    EXPECT_EQ(ini_read(path, "app", "LANG", 11), "en");
}

TEST_F(IniTest, WriteCreatesFileAndLeavesNoTemporaries)
{
    ASSERT_TRUE(ini_write(path, "app", "LANG", "en"));
    EXPECT_EQ(get(), "[app]\nLANG=en\n");
    int files = 0;
    // Only the settings file may remain in the folder after the write.
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(IniTest, WriteReplacesASymlinkInsteadOfFollowingIt)
{
    const std::string victim = (dir / "victim").string();
    std::ofstream(victim) << "precious";
    // path is a link to victim; after the write path is a plain file and victim keeps its text.
    fs::create_symlink(victim, path);
    ASSERT_TRUE(ini_write(path, "app", "LANG", "en"));
    EXPECT_FALSE(fs::is_symlink(path));
    std::ifstream v(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(v), {}), "precious");
}

TEST_F(IniTest, WriteRefusesAFileItCannotReadWhole)
{
    // Longer than a settings file may be: rewriting it would drop its tail.
    const std::string big = "[app]\nLANG=zh-cn\n; " + std::string(1 << 20, 'x') + "\nTAIL=kept\n";
    put(big);
    EXPECT_FALSE(ini_write(path, "app", "LANG", "en"));
    EXPECT_EQ(get(), big);
}

}  // namespace

namespace {

// This block reopens the same unnamed namespace, so IniTest is still visible here.
TEST_F(IniTest, AByteOrderMarkIsNoPartOfTheFirstSection)
{
    // The UTF-8 mark EF BB BF comes right before [app] and must not become part of the section
    // name.
    put("\xEF\xBB\xBF[app]\nLINK=tcp\n");
    EXPECT_EQ(ini_read(path, "app", "LINK", 11), "tcp");
    // Written back, the file keeps its mark and stays readable.
    ASSERT_TRUE(ini_write(path, "app", "LANG", "en"));
    EXPECT_EQ(get(), "\xEF\xBB\xBF[app]\nLINK=tcp\nLANG=en\n");
    EXPECT_TRUE(ini_problems(path).empty());
}

TEST_F(IniTest, AnOverlongLineIsSkippedAndReportedAndLaterKeysCount)
{
    put("[app]\n; " + std::string(5000, 'x') + "\nLINK=tcp\n");
    EXPECT_EQ(ini_read(path, "app", "LINK", 11), "tcp");
    const auto problems = ini_problems(path);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], path + " line 2 is longer than 4096 bytes; skipped");
    // Saving a key keeps the long line as it was.
    ASSERT_TRUE(ini_write(path, "app", "LANG", "en"));
    EXPECT_EQ(get(), "[app]\n; " + std::string(5000, 'x') + "\nLINK=tcp\nLANG=en\n");
}

TEST_F(IniTest, TheTailOfAFileOverTheLimitIsReportedWithItsFirstLine)
{
    // 200 short lines, then one line that crosses the 1 MiB mark.
    std::string text = "[app]\n";
    for (int i = 0; i < 199; ++i)
        text += "K" + std::to_string(i) + "=v\n";
    text += "; " + std::string(1 << 20, 'x') + "\nLINK=tcp\n";
    put(text);
    EXPECT_EQ(ini_read(path, "app", "K198", 11), "v");
    // LINK lies past the limit, so the default comes back.
    EXPECT_EQ(ini_read(path, "app", "LINK", 11, "none"), "none");
    const auto problems = ini_problems(path);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], path + " is larger than 1 MiB; line 201 and everything after it are ignored");
}

// A FIFO (or a folder) where the settings file should be would block the
// start-up: it is neither read nor replaced, and the console is told.
TEST_F(IniTest, ASettingsFileThatIsNoRegularFileIsRefused)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(ini_read(path, "app", "LINK", 11, "none"), "none");
    EXPECT_EQ(ini_problems(path), std::vector<std::string>{path + " is not a regular file; ignored"});
    EXPECT_FALSE(ini_write(path, "app", "LANG", "en"));
    // The refused write leaves the FIFO in place instead of replacing it.
    EXPECT_EQ(fs::status(path).type(), fs::file_type::fifo);
    fs::remove(path);
    // A folder at the path is refused the same way.
    fs::create_directory(path);
    EXPECT_EQ(ini_read(path, "app", "LINK", 11, "none"), "none");
    EXPECT_EQ(ini_problems(path), std::vector<std::string>{path + " is not a regular file; ignored"});
}

TEST_F(IniTest, SavingCreatesTheSettingsFolder)
{
    // Neither config nor kt40 exists yet, so the write must create both.
    const std::string nested = (dir / "config" / "kt40" / "nativecfg.ini").string();
    ASSERT_TRUE(ini_write(nested, "app", "LANG", "en"));
    EXPECT_EQ(ini_read(nested, "app", "LANG", 11), "en");
}

}  // namespace
