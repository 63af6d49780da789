// The play list and its file: building it from the scanner's files, the
// exact text, reading back with every check, and the file on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <random>

#include "platform/playlist_file.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a missing file yields an empty string.
std::string slurp(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// mkdtemp replaces the XXXXXX with a unique suffix and creates the folder. The destructor removes
// the folder and everything in it, so each test leaves nothing behind.
struct temp_dir {
    fs::path path;
    temp_dir()
    {
        char t[] = "/tmp/kt40-playlist-XXXXXX";
        path = mkdtemp(t);
    }
    ~temp_dir() { fs::remove_all(path); }
};

// The second call's false flag adds the file to the current folder, so this gives "ROOT" with ids
// 1 and 4294967295, then "现场 Live" with id 2147483648. The ids test both ends of the unsigned
// 32-bit range, and the quotes test escaping.
playlist sample()
{
    playlist l;
    playlist_add_item(l, "ROOT", 1, "a.mp3", true);
    playlist_add_item(l, "ROOT", 4294967295u, "最后 \"quoted\".flac", false);
    playlist_add_item(l, "现场 Live", 2147483648u, "b.wav", true);
    return l;
}

TEST(Playlist, FilesGroupUnderTheFolderOfTheirFirstFileAndNamesAreCut)
{
    playlist l;
    // The expected names show that the cut drops the whole multi-byte UTF-8 character at the end:
    // three bytes from the folder (65 to 62) and two from the file (100 to 98), never part of one.
    const std::string long_folder = std::string(62, 'f') + "\xE4\xB8\xAD";   // 65 bytes
    const std::string long_file = std::string(98, 'n') + "\xC3\xA9";          // 100 bytes
    playlist_add_item(l, long_folder.c_str(), 1, long_file.c_str(), true);
    playlist_add_item(l, "ignored", 2, "b", false);   // not first: same folder
    playlist_add_item(l, "Next", 3, "c", true);
    // "ignored" joined the first folder, so the first folder holds files 1 and 2 and "Next" holds
    // file 3.
    ASSERT_EQ(l.folders.size(), 2u);
    EXPECT_EQ(l.folders[0].name, std::string(62, 'f'));
    EXPECT_EQ(l.folders[0].files[0].name, std::string(98, 'n'));
    EXPECT_EQ(l.folders[0].files.size(), 2u);
    EXPECT_EQ(l.file_count(), 3u);
}

TEST(Playlist, TextIsCompactJsonWithStringsOnly)
{
    const std::string text = playlist_print(sample());
    // rfind with start position 0 can only match at the very beginning, so this is a starts-with
    // check. Folder and file codes are both written as strings.
    EXPECT_EQ(text.rfind("{\"folders\":[{\"c\":\"0\",\"n\":\"ROOT\",\"files\":[{\"c\":\"1\",\"n\":\"a.mp3\"},", 0), 0u)
        << text;
    // Embedded quotes are escaped as \" while the Chinese text is written as raw UTF-8.
    EXPECT_NE(text.find("{\"c\":\"4294967295\",\"n\":\"最后 \\\"quoted\\\".flac\"}"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find(": "), std::string::npos);
}

TEST(Playlist, RoundTripKeepsIdsAsUnsigned32Bit)
{
    const playlist before = sample();
    playlist after;
    // Reading back the printed text must rebuild the same list with nothing skipped.
    const playlist_read r = playlist_parse(playlist_print(before), after);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.skipped, 0);
    ASSERT_EQ(after.folders.size(), 2u);
    EXPECT_EQ(after.folders[0].name, "ROOT");
    EXPECT_EQ(after.folders[0].files[1].id, 4294967295u);
    EXPECT_EQ(after.folders[0].files[1].name, "最后 \"quoted\".flac");
    EXPECT_EQ(after.folders[1].name, "现场 Live");
    EXPECT_EQ(after.folders[1].files[0].id, 2147483648u);
}

TEST(Playlist, EntriesOfTheWrongShapeAreSkipped)
{
    struct row {
        const char* text;
        size_t folders, files;
        int skipped;
    };
    // Each row gives the expected folders, files and skipped count. In the third row, seven
    // folders are malformed and D's four files are bad, so 7 + 4 = 11 skipped, leaving only D with
    // no files.
    const row rows[] = {
        // A folder without files is still a folder.
        {R"({"folders":[{"c":"0","n":"A","files":[]}]})", 1, 0, 0},
        // File ids: a number, negative, above 2^32 - 1, with a sign, a space, empty, not digits.
        {R"({"folders":[{"c":"0","n":"A","files":[{"c":7,"n":"x"},{"c":"-1","n":"x"},{"c":"4294967296","n":"x"},
            {"c":"+5","n":"x"},{"c":" 5","n":"x"},{"c":"","n":"x"},{"c":"12a","n":"x"},{"c":"99999999999999999999","n":"x"},
            {"c":"4294967295","n":"ok"}]}]})", 1, 1, 8},
        // Missing keys and wrong types, in folders and files.
        {R"({"folders":[{"n":"A","files":[]},{"c":"0","files":[]},{"c":"0","n":"B"},{"c":"0","n":5,"files":[]},
            {"c":"0","n":"C","files":{}},[],"x",{"c":"0","n":"D","files":[{"n":"x"},{"c":"1"},{"c":"1","n":null},3]}]})",
         1, 0, 11},
    };
    for (const row& r : rows) {
        playlist l;
        const playlist_read got = playlist_parse(r.text, l);
        // Malformed entries are skipped one by one; the parse as a whole still succeeds.
        EXPECT_TRUE(got.ok) << r.text;
        EXPECT_EQ(l.folders.size(), r.folders) << r.text;
        EXPECT_EQ(l.file_count(), r.files) << r.text;
        EXPECT_EQ(got.skipped, r.skipped) << r.text;
    }
}

TEST(Playlist, DamagedOrForeignTextsAreRefusedWhole)
{
    // The fixed seed makes the 5 MiB (5 << 20) of noise the same on every run.
    std::mt19937 rng(6951);
    std::string noise(5 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());
    const std::string texts[] = {
        "", "   \n\t ", "{", "[]", "null", "\"folders\"", R"({"folders":{}})", R"({"Folders":[]})",
        R"({"folders":"[]"})", R"([{"folders":[]}])", noise,
        // Nesting far beyond any real file.
        std::string(100000, '[') + std::string(100000, ']'),
    };
    for (const std::string& t : texts) {
        playlist l;
        // A stale folder is put in first, so the test shows a refused parse clears the output
        // instead of leaving old content.
        l.folders.push_back({"stale", {{1, "x"}}});
        const playlist_read got = playlist_parse(t, l);
        EXPECT_FALSE(got.ok) << t.substr(0, 40);
        EXPECT_FALSE(got.problem.empty());
        EXPECT_TRUE(l.folders.empty());
    }
}

TEST(PlaylistFile, WrittenWholeAndReadBack)
{
    temp_dir dir;
    const fs::path path = dir.path / PLAYLIST_FILE;
    std::vector<std::string> lines;
    auto console = [&](const char* l) { lines.emplace_back(l); };
    ASSERT_TRUE(playlist_save(path, sample(), console));
    // The file holds exactly the printed text, with no trailing terminator or newline.
    EXPECT_EQ(slurp(path), playlist_print(sample())) << "no terminator, no newline";
    EXPECT_EQ(lines, (std::vector<std::string>{"saving play list...\n", "save play list finish!\n"}));
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);

    // The test never advances the clock, which is why the elapsed time below reads 0ms.
    manual_clock clock;
    lines.clear();
    playlist back;
    // The load returns the number of files read, 3 for the sample.
    EXPECT_EQ(playlist_load(path, clock, back, console), 3u);
    EXPECT_EQ(back.folders.size(), 2u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "play list file size: " + std::to_string(fs::file_size(path)) + "\n");
    EXPECT_EQ(lines[1], "parsing play list file...\n");
    EXPECT_EQ(lines[2], "parse play list file finished!  elapsed time: 0ms\n");
}

TEST(PlaylistFile, MissingDamagedOrOversizedFilesLeaveTheCacheEmpty)
{
    temp_dir dir;
    const fs::path path = dir.path / PLAYLIST_FILE;
    manual_clock clock;
    std::vector<std::string> lines;
    auto console = [&](const char* l) { lines.emplace_back(l); };
    playlist l;
    // A file that does not exist yet returns 0 and writes nothing to the console.
    EXPECT_EQ(playlist_load(path, clock, l, console), 0u);
    EXPECT_TRUE(lines.empty()) << "no file yet: nothing to say";

    // A FIFO in its place is never waited on.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(playlist_load(path, clock, l, console), 0u);
    EXPECT_EQ(lines, std::vector<std::string>{"play list file is not a regular file: ignored\n"});
    fs::remove(path);

    // A temporary ofstream truncates the file, writes and closes at the end of the statement, so
    // each load sees only the new content.
    std::ofstream(path, std::ios::binary) << R"({"folders":[{"c":"0","n":"A","files":[{"c":"1","n":"a)";
    EXPECT_EQ(playlist_load(path, clock, l, console), 0u);
    EXPECT_EQ(lines.back(), "play list file ignored: not JSON\n");

    // Valid JSON without a "folders" key is refused with its own message.
    std::ofstream(path, std::ios::binary) << R"({"songs":[]})";
    EXPECT_EQ(playlist_load(path, clock, l, console), 0u);
    EXPECT_EQ(lines.back(), "play list file ignored: no \"folders\" list\n");

    // Larger than any list: refused unread (a sparse file costs no disk).
    fs::resize_file(path, static_cast<uintmax_t>(PLAYLIST_FILE_MAX) + 1);
    // With the file one byte over PLAYLIST_FILE_MAX, the load must refuse it and leave the list
    // empty.
    EXPECT_EQ(playlist_load(path, clock, l, console), 0u);
    EXPECT_NE(lines.back().find("ignored"), std::string::npos);
    EXPECT_TRUE(l.folders.empty());
}

TEST(PlaylistFile, AFileThatCannotBeWrittenIsReported)
{
    temp_dir dir;
    // The "gone" folder does not exist, so the save must fail, report it, and not create the
    // folder.
    const fs::path path = dir.path / "gone" / PLAYLIST_FILE;
    std::vector<std::string> lines;
    EXPECT_FALSE(playlist_save(path, sample(), [&](const char* l) { lines.emplace_back(l); }));
    EXPECT_NE(lines.back().find("cannot save the play list"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path / "gone"));
}

}  // namespace
