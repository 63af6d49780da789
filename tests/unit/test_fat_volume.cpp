// The FAT reader on the volume carried in the program, and on damaged copies of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/res/fat_volume.h"
#include "app/res/res_volume.h"

namespace {

// 5120 sectors of 512 bytes: sector 0 holds the partition table and the partition fills the 5119
// sectors after it, as the geometry test checks.
constexpr size_t IMAGE_SIZE = 2621440;
constexpr size_t PART = 512;  // the partition starts at sector 1

// Each damage case edits its own copy, so the built-in image stays intact for the other tests.
std::vector<uint8_t> image_copy()
{
    return std::vector<uint8_t>(res_volume_image(), res_volume_image() + res_volume_image_size());
}

// Returns an empty vector when the open fails or fat_read returns fewer bytes than the entry's
// size, so callers treat empty as failure.
std::vector<uint8_t> read_all(const fat_volume& vol, const char* path)
{
    fat_file f;
    if (fat_open(vol, path, f) < 0)
        return {};
    std::vector<uint8_t> out(f.size);
    if (fat_read(f, out.data(), out.size()) != long(out.size()))
        return {};
    return out;
}

// Collects names until fat_readdir stops returning 1; a directory that cannot be opened gives an
// empty list.
std::vector<std::string> list(const fat_volume& vol, const char* path)
{
    std::vector<std::string> names;
    fat_dir d;
    if (fat_opendir(vol, path, d) < 0)
        return names;
    fat_dirent e;
    while (fat_readdir(d, e) == 1)
        names.push_back(e.name);
    return names;
}

size_t find(const std::vector<uint8_t>& img, const std::vector<uint8_t>& pattern)
{
    auto it = std::search(img.begin(), img.end(), pattern.begin(), pattern.end());
    return it == img.end() ? std::string::npos : size_t(it - img.begin());
}

// Long names are stored as UTF-16 little-endian, so each ASCII byte is followed by a zero byte.
std::vector<uint8_t> utf16(const char* ascii)
{
    std::vector<uint8_t> out;
    for (const char* p = ascii; *p; ++p) {
        out.push_back(uint8_t(*p));
        out.push_back(0);
    }
    return out;
}

// Offset in the image of the short directory entry with this 11-byte name.
size_t short_entry(const std::vector<uint8_t>& img, const char* name11)
{
    // The first match anywhere in the image wins; npos when there is none.
    return find(img, std::vector<uint8_t>(name11, name11 + 11));
}

void set_fat12(std::vector<uint8_t>& img, const fat_volume& vol, uint32_t cluster, uint32_t value)
{
    // FAT12 packs two 12-bit entries into three bytes, so entry n starts at byte n * 3 / 2 of the
    // first FAT, written as n + n / 2, plus PART because fat_offset counts from the partition
    // start. E.g. cluster 5 starts at byte 7 and, being odd, takes the upper 12 bits of the 16-bit
    // word there; an even cluster takes the lower 12 bits.
    const size_t off = PART + vol.fat_offset + cluster + cluster / 2;
    uint16_t v = uint16_t(img[off] | (img[off + 1] << 8));
    if (cluster & 1)
        v = uint16_t((v & 0x000F) | (value << 4));
    else
        v = uint16_t((v & 0xF000) | (value & 0xFFF));
    img[off] = uint8_t(v);
    img[off + 1] = uint8_t(v >> 8);
}

TEST(FatVolume, BuiltInImageHasTheVolumeGeometry)
{
    ASSERT_EQ(res_volume_image_size(), IMAGE_SIZE);
    const uint8_t* img = res_volume_image();
    // The first partition entry of the MBR starts at byte 446: type at +4, first sector at +8 and
    // sector count at +12, of which the low 16 bits are read here.
    EXPECT_EQ(img[446 + 4], 0x01);                     // FAT12 partition
    EXPECT_EQ(img[446 + 8], 1);                        // starts at sector 1
    EXPECT_EQ(img[446 + 12] | (img[446 + 13] << 8), 5119);
    EXPECT_EQ(std::memcmp(img + PART + 3, "MSDOS5.0", 8), 0);
    fat_volume vol;
    ASSERT_EQ(fat_mount(vol, img, IMAGE_SIZE), 0);
    EXPECT_EQ(vol.fat_bits, 12);
    EXPECT_EQ(vol.bytes_per_sector, 512u);
    EXPECT_EQ(vol.cluster_bytes, 1024u);
    EXPECT_EQ(vol.fat_bytes, 8u * 512);
    EXPECT_EQ(vol.root_entries, 512u);
    // 5119 sectors, less 1 reserved, 16 for two FATs of 8 sectors and 32 for 512 root entries of
    // 32 bytes, leave 5070, which in 2-sector clusters is 2535.
    EXPECT_EQ(vol.cluster_count, (5119u - 1 - 16 - 32) / 2);
}

TEST(FatVolume, ListsLongUtf8NamesAndFindsFilesWithoutRegardToCase)
{
    fat_volume vol;
    ASSERT_EQ(fat_mount(vol, res_volume_image(), IMAGE_SIZE), 0);
    // An empty path names the root directory.
    const auto root = list(vol, "");
    EXPECT_NE(std::find(root.begin(), root.end(), "res"), root.end());
    EXPECT_NE(std::find(root.begin(), root.end(), "font"), root.end());

    const auto icons = list(vol, "res/ch_icons");
    EXPECT_EQ(icons.size(), 60u);
    // Long names come back as UTF-8 in their stored case; an entry with only a short name, like
    // !BLANK.PNG, comes back in upper case.
    EXPECT_NE(std::find(icons.begin(), icons.end(), "01.消除_Clear.png"), icons.end());
    EXPECT_NE(std::find(icons.begin(), icons.end(), "07.男+女_Male & Female.png"), icons.end());
    EXPECT_NE(std::find(icons.begin(), icons.end(), "19.打击乐_Perc..png"), icons.end());
    EXPECT_NE(std::find(icons.begin(), icons.end(), "!BLANK.PNG"), icons.end());

    const auto a = read_all(vol, "res/common/img_back.png");
    ASSERT_GT(a.size(), 8u);
    EXPECT_EQ(std::memcmp(a.data(), "\x89PNG", 4), 0);
    // Lookup ignores case, takes backslashes as separators and skips leading slashes, doubled
    // slashes and "." parts.
    EXPECT_EQ(read_all(vol, "RES\\Common/IMG_BACK.PNG"), a);
    EXPECT_EQ(read_all(vol, "/res//common/./img_back.png"), a);
    EXPECT_EQ(read_all(vol, "res/ch_icons/!blank.png").empty(), false);

    fat_file f;
    // Each of these must fail: a directory opened as a file, a missing name, a path through a
    // file, and a ".." part, refused even though it would lead back to the same file.
    EXPECT_EQ(fat_open(vol, "res/common", f), -1);           // a directory
    EXPECT_EQ(fat_open(vol, "res/common/none.png", f), -1);
    EXPECT_EQ(fat_open(vol, "res/common/img_back.png/x", f), -1);
    EXPECT_EQ(fat_open(vol, "res/../res/common/img_back.png", f), -1);
    fat_dir d;
    EXPECT_EQ(fat_opendir(vol, "res/common/img_back.png", d), -1);
}

TEST(FatVolume, ReadsAcrossClustersAndSeeks)
{
    fat_volume vol;
    ASSERT_EQ(fat_mount(vol, res_volume_image(), IMAGE_SIZE), 0);
    const auto whole = read_all(vol, "font/kt40_ui.ttf");
    ASSERT_GT(whole.size(), 100000u);

    fat_file f;
    ASSERT_EQ(fat_open(vol, "font/kt40_ui.ttf", f), 0);
    std::vector<uint8_t> pieces;
    std::vector<uint8_t> buf(777);  // not a divisor of the cluster size
    long n;
    while ((n = fat_read(f, buf.data(), buf.size())) > 0)
        pieces.insert(pieces.end(), buf.begin(), buf.begin() + n);
    // Once the whole file is read, the loop ends on 0, not -1.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pieces, whole);

    // backwards and forwards again, across a cluster boundary
    ASSERT_EQ(fat_seek(f, 1020), 0);
    EXPECT_EQ(fat_tell(f), 1020u);
    // Ten bytes from 1020 straddle the edge of the first 1024-byte cluster.
    ASSERT_EQ(fat_read(f, buf.data(), 10), 10);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 10, whole.begin() + 1020));
    ASSERT_EQ(fat_seek(f, 5000), 0);
    ASSERT_EQ(fat_read(f, buf.data(), 3), 3);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 3, whole.begin() + 5000));
    ASSERT_EQ(fat_seek(f, 0xFFFFFFFF), 0);  // past the end: held at the end
    EXPECT_EQ(fat_tell(f), uint32_t(whole.size()));
    EXPECT_EQ(fat_read(f, buf.data(), 1), 0);
}

// A labelled edit applied to an image copy; the lambdas below capture nothing, so they convert to
// this function pointer.
struct damage_case {
    const char* what;
    void (*apply)(std::vector<uint8_t>&);
};

void put16(std::vector<uint8_t>& img, size_t off, uint16_t v)
{
    img[off] = uint8_t(v);
    img[off + 1] = uint8_t(v >> 8);
}

TEST(FatVolume, RefusesDamagedBootRecords)
{
    // Byte 510 holds the MBR signature, and setting the top byte of the 4-byte start sector moves
    // the partition far past the image's 5120 sectors. From PART on the fields belong to the
    // partition's boot sector: sector size at 11, sectors per cluster at 13, reserved sectors at
    // 14, FAT count at 16, root entries at 17, total sectors at 19, FAT sectors at 22.
    const damage_case cases[] = {
        {"no MBR signature", [](auto& i) { i[510] = 0; }},
        {"not a FAT partition", [](auto& i) { i[446 + 4] = 0x07; }},
        {"partition past the image", [](auto& i) { i[446 + 8] = 0xF0; i[446 + 11] = 0x01; }},
        {"partition of zero sectors", [](auto& i) { put16(i, 446 + 12, 0); }},
        {"no boot sector signature", [](auto& i) { i[PART + 510] = 0; }},
        {"sector size 0", [](auto& i) { put16(i, PART + 11, 0); }},
        {"sector size 700", [](auto& i) { put16(i, PART + 11, 700); }},
        {"3 sectors per cluster", [](auto& i) { i[PART + 13] = 3; }},
        {"no reserved sector", [](auto& i) { put16(i, PART + 14, 0); }},
        {"no FAT", [](auto& i) { i[PART + 16] = 0; }},
        {"no root entries", [](auto& i) { put16(i, PART + 17, 0); }},
        {"FAT of zero sectors", [](auto& i) { put16(i, PART + 22, 0); }},
        {"FAT too small for the clusters", [](auto& i) { put16(i, PART + 22, 2); }},
        {"file system larger than the partition", [](auto& i) { put16(i, PART + 19, 6000); }},
        {"everything in the metadata", [](auto& i) { put16(i, PART + 14, 6000); }},
    };
    // Every case must fail the mount with a reason in why, and the volume must then refuse to open
    // a file that opens on the intact image.
    for (const auto& c : cases) {
        auto img = image_copy();
        c.apply(img);
        fat_volume vol;
        std::string why;
        EXPECT_EQ(fat_mount(vol, img.data(), img.size(), &why), -1) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        fat_file f;
        EXPECT_EQ(fat_open(vol, "res/common/img_back.png", f), -1) << c.what;
    }
}

TEST(FatVolume, RefusesTruncatedImages)
{
    // Sizes from empty, through one sector, to one byte short of the full image all fail, since
    // the partition table puts the partition's end at the image's last byte.
    for (size_t size : {size_t(0), size_t(100), size_t(511), size_t(512), size_t(4096), IMAGE_SIZE - 1}) {
        fat_volume vol;
        EXPECT_EQ(fat_mount(vol, res_volume_image(), size), -1) << size;
    }
    fat_volume vol;
    // A null image pointer is refused even with a plausible size.
    EXPECT_EQ(fat_mount(vol, nullptr, IMAGE_SIZE), -1);
}

TEST(FatVolume, BrokenClusterChainsFailTheOpen)
{
    fat_volume good;
    ASSERT_EQ(fat_mount(good, res_volume_image(), IMAGE_SIZE), 0);
    fat_file f;
    ASSERT_EQ(fat_open(good, "font/kt40_ui.ttf", f), 0);
    // The font file is over 100000 bytes, so its chain has a second cluster; the cases below edit
    // the first two links of that chain.
    const uint32_t first = f.first_cluster;
    const long second = fat_next_cluster(good, first);
    ASSERT_GT(second, 0);

    // Clusters are numbered from 2, so cluster_count + 2 is one past the last. 0xFFF on the first
    // cluster ends the chain after 1024 bytes while the size asks for more, and the loop cases
    // point the second cluster at itself or back at the first.
    struct chain_case {
        const char* what;
        uint32_t cluster;
        uint32_t value;
    } cases[] = {
        {"free cluster inside the chain", first, 0x000},
        {"bad-cluster mark", first, 0xFF7},
        {"reserved value 1", first, 0x001},
        {"past the last cluster", first, good.cluster_count + 2},
        {"loop onto itself", uint32_t(second), uint32_t(second)},
        {"loop back to the start", uint32_t(second), first},
        {"chain ends early", first, 0xFFF},
    };
    for (const auto& c : cases) {
        auto img = image_copy();
        fat_volume vol;
        ASSERT_EQ(fat_mount(vol, img.data(), img.size()), 0);
        // The FAT is edited after the mount, and the test expects fat_open to see the damage.
        set_fat12(img, vol, c.cluster, c.value);
        EXPECT_EQ(fat_open(vol, "font/kt40_ui.ttf", f), -1) << c.what;
        // a read on a handle that was never opened does nothing
        uint8_t b[4];
        // f held an open file from the intact mount, so a failed open must also leave the handle
        // unreadable.
        EXPECT_EQ(fat_read(f, b, sizeof b), -1) << c.what;
        // other files stay readable
        EXPECT_FALSE(read_all(vol, "res/common/img_home.png").empty()) << c.what;
    }
    // Numbers 0 and 1 are reserved and cluster_count + 2 lies past the last cluster, so each gives
    // -1.
    EXPECT_EQ(fat_next_cluster(good, 0), -1);
    EXPECT_EQ(fat_next_cluster(good, 1), -1);
    EXPECT_EQ(fat_next_cluster(good, good.cluster_count + 2), -1);
}

TEST(FatVolume, DamagedDirectoryEntriesAreRefused)
{
    // img_home.png fits 8.3, so its entry carries the short name alone
    auto img = image_copy();
    // The offset is that of the entry's 11-byte name field, so the edited fields count from it:
    // first cluster at 26 (16 bits) and size at 28 (32 bits). 0x00100000 sets a size of 1 MiB,
    // more than the file's chain holds.
    const size_t home = short_entry(img, "IMG_HOMEPNG");
    ASSERT_NE(home, std::string::npos);

    struct entry_case {
        const char* what;
        size_t field;
        uint32_t value;
        int width;
    } cases[] = {
        {"first cluster past the volume", 26, 0xFFFF, 2},
        {"first cluster 1", 26, 1, 2},
        {"size beyond its chain", 28, 0x00100000, 4},
    };
    for (const auto& c : cases) {
        auto bad = img;
        // Writes the low width bytes of value into the field, little-endian.
        for (int i = 0; i < c.width; ++i)
            bad[home + c.field + size_t(i)] = uint8_t(c.value >> (8 * i));
        fat_volume vol;
        ASSERT_EQ(fat_mount(vol, bad.data(), bad.size()), 0);
        fat_file f;
        EXPECT_EQ(fat_open(vol, "res/common/img_home.png", f), -1) << c.what;
    }

    // a directory whose chain loops is refused rather than walked forever
    fat_volume vol;
    ASSERT_EQ(fat_mount(vol, img.data(), img.size()), 0);
    fat_dir d;
    ASSERT_EQ(fat_opendir(vol, "res/ch_icons", d), 0);
    // Pointing the directory's first cluster at itself turns its chain into a loop; the cluster
    // number comes from the successful opendir above.
    set_fat12(img, vol, d.first_cluster, d.first_cluster);
    EXPECT_EQ(fat_opendir(vol, "res/ch_icons", d), -1);
    fat_file f;
    // A file lookup through the looping directory fails as well.
    EXPECT_EQ(fat_open(vol, "res/ch_icons/!BLANK.PNG", f), -1);
}

std::string short_name_at(const std::vector<uint8_t>& img, size_t off)
{
    // Rebuilds the 8.3 name as listed: both parts lose trailing spaces and the dot appears only
    // with an extension, e.g. IMG_HOMEPNG becomes IMG_HOME.PNG.
    std::string base(img.begin() + long(off), img.begin() + long(off) + 8);
    std::string ext(img.begin() + long(off) + 8, img.begin() + long(off) + 11);
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    while (!ext.empty() && ext.back() == ' ')
        ext.pop_back();
    return ext.empty() ? base : base + "." + ext;
}

TEST(FatVolume, DamagedLongNamesFallBackToTheShortName)
{
    const std::string long_name = "01.消除_Clear.png";
    const auto img = image_copy();
    // "Clear" lies in the first long-name part at byte 16 of its entry; the
    // second (last) part comes before it, the short entry after it.
    const size_t part1 = find(img, utf16("Clear"));
    ASSERT_NE(part1, std::string::npos);
    ASSERT_GE(part1, 16u);
    // Directory entries are 32 bytes, so e2 is the entry before e1, holding the last part, and sfn
    // is the short entry after e1.
    const size_t e1 = part1 - 16, e2 = e1 - 32, sfn = e1 + 32;
    // Byte 11 is the attribute, and 0x0F marks a long-name part.
    ASSERT_EQ(img[e1 + 11], 0x0F);
    ASSERT_EQ(img[e2 + 11], 0x0F);
    ASSERT_EQ(img[e2], 0x42);  // last part, sequence 2
    const std::string short_name = short_name_at(img, sfn);

    using edit = std::function<void(std::vector<uint8_t>&)>;
    // Each edit breaks one rule of the long-name parts: byte 13 holds the checksum of the short
    // name, byte 0 the sequence number with 0x40 marking the last part, and byte 26 a cluster
    // field expected to be zero; the slash replaces the C of Clear.
    const std::pair<const char*, edit> cases[] = {
        {"checksum differs", [&](auto& i) { i[e1 + 13] ^= 0x5A; }},
        {"parts out of order", [&](auto& i) { i[e1] = 3; }},
        {"sequence number past 20", [&](auto& i) { i[e2] = 0x40 | 25; }},
        {"sequence number 0", [&](auto& i) { i[e2] = 0x40; }},
        {"a slash in the name", [&](auto& i) { i[part1] = '/'; }},
        {"cluster field set", [&](auto& i) { i[e1 + 26] = 7; }},
    };
    // The entry must still be listed, once, under its short name, and stay readable by that name.
    for (const auto& [what, apply] : cases) {
        auto bad = img;
        apply(bad);
        fat_volume vol;
        ASSERT_EQ(fat_mount(vol, bad.data(), bad.size()), 0);
        const auto names = list(vol, "res/ch_icons");
        EXPECT_EQ(names.size(), 60u) << what;
        EXPECT_EQ(std::find(names.begin(), names.end(), long_name), names.end()) << what;
        EXPECT_NE(std::find(names.begin(), names.end(), short_name), names.end()) << what;
        EXPECT_FALSE(read_all(vol, ("res/ch_icons/" + short_name).c_str()).empty()) << what;
    }

    // long-name parts whose file was deleted name nothing
    auto orphan = img;
    // 0xE5 in the first name byte marks the short entry deleted, so the long parts before it are
    // dropped as well and the listing loses one name.
    orphan[sfn] = 0xE5;
    fat_volume vol;
    ASSERT_EQ(fat_mount(vol, orphan.data(), orphan.size()), 0);
    EXPECT_EQ(list(vol, "res/ch_icons").size(), 59u);
}

// Random damage to the boot record, FATs, root and sub-directories: the
// reader must neither crash nor hand out more bytes than a file holds.
TEST(FatVolume, SurvivesRandomDamage)
{
    // A fixed seed makes every run damage the same bytes.
    std::mt19937 rng(4711);
    const auto clean = image_copy();
    fat_volume ref;
    ASSERT_EQ(fat_mount(ref, clean.data(), clean.size()), 0);
    // Damage lands anywhere from the MBR up to 48 KiB into the data area, so it covers the boot
    // sector, both FATs, the root and the first sub-directories.
    const size_t meta_end = PART + ref.data_offset + 48 * 1024;  // directories sit at the data start
    std::vector<uint8_t> buf(64 * 1024);
    int mounted = 0;
    for (int round = 0; round < 300; ++round) {
        auto img = clean;
        // One to eight random bytes per round.
        const int flips = 1 + int(rng() % 8);
        for (int i = 0; i < flips; ++i)
            img[rng() % meta_end] = uint8_t(rng());
        fat_volume vol;
        // Damage that fails the mount is an accepted outcome; only mounted volumes are explored.
        if (fat_mount(vol, img.data(), img.size()) < 0)
            continue;
        ++mounted;
        std::vector<std::string> dirs{""};
        // Directories found are appended to dirs and visited in turn. Paths start with "/" because
        // the root is "", which lookup accepts. The limits of 64 directories and 2000 entries each
        // keep the walk finite if damage makes directories repeat.
        for (size_t di = 0; di < dirs.size() && di < 64; ++di) {
            fat_dir d;
            if (fat_opendir(vol, dirs[di], d) < 0)
                continue;
            fat_dirent e;
            int entries = 0;
            while (fat_readdir(d, e) == 1 && ++entries < 2000) {
                const std::string path = dirs[di] + "/" + e.name;
                if (e.attr & FAT_ATTR_DIRECTORY) {
                    dirs.push_back(path);
                    continue;
                }
                fat_file f;
                if (fat_open(vol, path, f) < 0)
                    continue;
                const long n = fat_read(f, buf.data(), buf.size());
                // No read may return more than the entry's size or the buffer's length, and the
                // position must stay within the size.
                EXPECT_LE(n, long(std::min<size_t>(f.size, buf.size())));
                EXPECT_LE(fat_tell(f), f.size);
            }
        }
    }
    // At least one round must mount, or the loop would have checked nothing.
    EXPECT_GT(mounted, 0);
}

}  // namespace
