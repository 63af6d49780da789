/*
 * Builds a throwaway media disk in a fresh temporary folder and lists the audio files a surface
 * walking it should meet. Both constructors make the root with mkdtemp and then create files,
 * padded with 'x' bytes where a size is given; the destructor removes the tree. walk rereads the
 * disk: each folder's entries are sorted by name, its audio files are listed first with names cut
 * as the wire cuts them, then its sub-folders are walked in the same order. The large constructor
 * calls walk while building, so the library part tops up whatever the fixed part already holds.
 */
#include "tests/support/media_tree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& p, size_t bytes = 0)
{
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << std::string(bytes, 'x');
}

bool is_audio(const fs::path& p)
{
    std::string e = p.extension().string();
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e == ".mp3" || e == ".wav" || e == ".wma" || e == ".ape" || e == ".flac";
}

// The name as the mixer sends it: 126 bytes of ASCII, else 63 UTF-16 units
// (a character outside the BMP takes two). The fixture's names are valid UTF-8.
std::string wire_cut(const std::string& s)
{
    const bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return s.substr(0, 126);
    size_t units = 0, i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The UTF-8 lead byte gives the sequence length. Only 4-byte sequences lie outside the BMP
        // and take two UTF-16 units, so 70 copies of a 3-byte character keep 63 of them, which is
        // 189 bytes.
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        const size_t u = len == 4 ? 2 : 1;
        // The loop stops before a character that would pass 63 units, so a surrogate pair is never
        // split.
        if (units + u > 63)
            break;
        units += u;
        i += len;
    }
    return s.substr(0, i);
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

void walk_folder(const fs::path& root, const fs::path& rel, const std::string& shown,
                 std::vector<media_tree_file>& out)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root / rel))
        names.push_back(e.path().filename().string());
    // std::string comparison orders names byte by byte, which for UTF-8 is code point order.
    std::sort(names.begin(), names.end());
    std::vector<std::string> folders;
    for (const std::string& n : names) {
        const fs::path p = root / rel / n;
        if (fs::is_directory(p))
            folders.push_back(n);
        else if (is_audio(p))
            out.push_back({shown, wire_cut(n), (rel / n).string()});
    }
    for (const std::string& f : folders)
        walk_folder(root, rel / f, wire_cut(f), out);
}

}  // namespace

void media_tree::make_root()
{
    char t[] = "/tmp/kt40-media-disk-XXXXXX";
    const char* made = mkdtemp(t);
    root_ = made ? made : "";
}

media_tree::media_tree(small_tag)
{
    make_root();
    const fs::path r(root_);
    touch(r / "01 Intro.mp3");
    touch(r / "歌曲 一.mp3");
    touch(r / "README.txt");
    fs::create_directories(r / "空文件夹");
    for (int k = 1; k <= 4; ++k)
        touch(r / "现场 Live" / "CD1" / ("第" + std::to_string(k) + "首.wma"));
    touch(r / "Only Folder" / "Inside" / "inside.ape");
    for (int k = 1; k <= 5; ++k)
        touch(r / "Album" / ("Track " + std::to_string(k) + ".mp3"));
}

media_tree::media_tree(size_t files)
{
    make_root();
    const fs::path r(root_);
    touch(r / "01 Intro.mp3", 48000);
    touch(r / "歌曲 一.mp3", 32000);
    touch(r / "README.txt");
    touch(r / "cover.jpg");
    touch(r / ("🎵 Theme.wav"));
    touch(r / (repeat("长", 70) + ".mp3"));
    touch(r / (std::string(130, 'L') + ".mp3"));
    for (int k = 1; k <= 20; ++k)
        touch(r / "Album A" / ("Track " + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".mp3"), 1000);
    for (int k = 1; k <= 5; ++k)
        touch(r / "Album A" / "Bonus" / ("BONUS " + std::to_string(k) + ".FLAC"));
    fs::create_directories(r / "空文件夹");
    fs::create_directories(r / "Empty");
    touch(r / "Artwork only" / "front.png");
    touch(r / "Artwork only" / "notes.txt");
    for (int cd = 1; cd <= 2; ++cd)
        for (int k = 1; k <= 15; ++k)
            touch(r / "现场 Live 2023" / ("CD" + std::to_string(cd)) / ("第" + std::to_string(k) + "首.wma"));
    touch(r / "Only Folder" / "Inside" / "inside.ape");
    touch(r / "Only Folder" / "Inside" / "inside 2.mp3");
    touch(r / "deep" / "a" / "b" / "c" / "d" / "e" / "f" / "g" / "bottom.mp3");
    // The rest as a music library: albums of twenty songs, five albums an
    // artist, four artists a genre.
    static const char* const ext[] = {".mp3", ".wav", ".wma", ".ape", ".flac"};
    // n starts at the fixed part's file count. Album index 7, for example, gives artist 1 and
    // genre 0, written as Genre 1/Artist 2/Album 3; an artist index with remainder 2 mod 3 gets
    // the Chinese suffix.
    for (size_t n = walk().size(), album = 0; n < files; ++album) {
        const size_t artist = album / 5, genre = artist / 4;
        const fs::path folder = r / "Library" / ("Genre " + std::to_string(genre + 1)) /
                                ("Artist " + std::to_string(artist + 1) + (artist % 3 == 2 ? " 歌手" : "")) /
                                ("Album " + std::to_string(album % 5 + 1));
        for (int k = 1; k <= 20 && n < files; ++k, ++n)
            touch(folder / ("Song " + std::to_string(k) + " 歌" + ext[k % 5]), 2000);
    }
}

media_tree::~media_tree()
{
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::vector<media_tree_file> media_tree::walk() const
{
    std::vector<media_tree_file> out;
    walk_folder(root_, "", "ROOT", out);
    return out;
}

size_t media_tree::folder_count() const
{
    // The count starts at 1 because recursive_directory_iterator does not visit the root itself.
    size_t n = 1;
    for (const auto& e : fs::recursive_directory_iterator(root_))
        n += e.is_directory();
    return n;
}
