/*
 * Reads files and directories, without writing, from a FAT12 or FAT16 file system in the first
 * partition of a disk image held in memory. fat_mount checks the boot record, the partition entry
 * and the boot sector, then stores the offsets, cluster size, cluster count and FAT width in
 * fat_volume, which every later call reads. Paths are resolved from the fixed root area one
 * component at a time through read_entry, which joins long-name parts and falls back to the short
 * name. fat_open checks that the file's chain covers its size, and fat_read follows that chain,
 * starting again at the first cluster when the position moved backwards. A broken or looping chain
 * gives -1.
 */
#include "app/res/fat_volume.h"

#include <cstring>

namespace {

constexpr size_t MBR_SIZE = 512;
constexpr size_t MBR_PART0 = 446;
constexpr size_t DIR_ENTRY = 32;
constexpr uint32_t LFN_MAX_PARTS = 20;  // 20 x 13 = 260 UTF-16 units
constexpr uint32_t LFN_PART_UNITS = 13;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

bool fail(std::string* why, const char* text)
{
    if (why)
        *why = text;
    return false;
}

bool power_of_two(uint32_t v) { return v && !(v & (v - 1)); }

// Cluster numbers start at 2, so cluster_count clusters span 2 to cluster_count + 1; with 100
// clusters, 2 to 101 are valid.
bool valid_cluster(const fat_volume& vol, uint32_t c) { return c >= 2 && c <= vol.cluster_count + 1; }

const uint8_t* cluster_data(const fat_volume& vol, uint32_t c)
{
    // The data area begins with cluster 2, so cluster 2 sits at data_offset and cluster 5 three
    // clusters later.
    return vol.data + vol.data_offset + size_t(c - 2) * vol.cluster_bytes;
}

// Length of a chain in clusters, or -1 when it is broken or loops: a chain
// can never be longer than the volume has clusters.
long chain_length(const fat_volume& vol, uint32_t first)
{
    if (!valid_cluster(vol, first))
        return -1;
    long n = 1;
    uint32_t c = first;
    for (;;) {
        const long next = fat_next_cluster(vol, c);
        if (next < 0)
            return -1;
        if (next == 0)
            return n;
        // A chain that visits more clusters than exist must repeat one, so it is reported as
        // broken instead of being followed forever.
        if (++n > long(vol.cluster_count))
            return -1;
        c = uint32_t(next);
    }
}

bool ascii_iequal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only ASCII letters are folded; bytes of multi-byte UTF-8 characters must match exactly.
        if (x >= 'A' && x <= 'Z')
            x = uint8_t(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = uint8_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

void put_utf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// UTF-16 long name to UTF-8; false for a name no path could reach (empty,
// control characters, separators).
bool lfn_to_utf8(const uint16_t* units, size_t count, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < count && units[i]; ++i) {
        uint32_t u = units[i];
        if (u < 0x20 || u == '/' || u == '\\')
            return false;
        // A high surrogate followed by a low one becomes one code point: D83D then DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        put_utf8(out, u);
    }
    return !out.empty();
}

uint8_t short_name_checksum(const uint8_t* e)
{
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + e[i]);
    return sum;
}

std::string short_name(const uint8_t* e)
{
    auto part = [&](int from, int len, bool lower) {
        std::string s;
        for (int i = from; i < from + len; ++i) {
            uint8_t ch = e[i];
            // A first byte of 0x05 stands for 0xE5, which would otherwise mark a deleted entry; it
            // is then shown as '_' like any other byte above 0x7F.
            if (i == 0 && ch == 0x05)
                ch = 0xE5;
            if (ch >= 0x80 || ch < 0x20)
                ch = '_';  // bytes of an unknown code page
            if (lower && ch >= 'A' && ch <= 'Z')
                ch = uint8_t(ch + 32);
            s += char(ch);
        }
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    // Bits 0x08 and 0x10 of byte 12 ask for a lower-case base name and extension.
    std::string name = part(0, 8, e[12] & 0x08);
    const std::string ext = part(8, 3, e[12] & 0x10);
    if (!ext.empty())
        name += "." + ext;
    return name;
}

// Pointer to directory entry `d.index`, moving along the chain as needed;
// null at the end of the directory or on a broken chain (then *broken is set).
const uint8_t* dir_entry(fat_dir& d, bool* broken)
{
    const fat_volume& vol = *d.vol;
    // The FAT12/FAT16 root directory is a fixed run of root_entries entries, not a cluster chain.
    if (d.root) {
        if (d.index >= vol.root_entries)
            return nullptr;
        return vol.data + vol.root_offset + size_t(d.index) * DIR_ENTRY;
    }
    const uint32_t per_cluster = vol.cluster_bytes / DIR_ENTRY;
    const uint32_t want = d.index / per_cluster;
    // The cursor only moves forward along the chain. With 2048-byte clusters there are 64 entries
    // per cluster, so index 130 is entry 2 of the chain's third cluster.
    while (d.cluster_index < want) {
        const long next = fat_next_cluster(vol, d.cluster);
        if (next == 0)
            return nullptr;
        if (next < 0 || d.cluster_index + 1 > vol.cluster_count) {
            *broken = true;
            return nullptr;
        }
        d.cluster = uint32_t(next);
        ++d.cluster_index;
    }
    return cluster_data(vol, d.cluster) + size_t(d.index % per_cluster) * DIR_ENTRY;
}

// Reads the next entry, also returning the short name (for path lookups).
int read_entry(fat_dir& d, fat_dirent& e, std::string& short_out)
{
    if (d.ended)
        return 0;
    // Parts are stored by sequence number because they appear on disk last part first; the part
    // flagged 0x40 gives the total and the checksum.
    uint16_t lfn[LFN_MAX_PARTS * LFN_PART_UNITS];
    uint32_t lfn_expected = 0;  // next sequence number wanted; 0 = none pending
    uint32_t lfn_parts = 0;
    uint8_t lfn_sum = 0;
    bool lfn_active = false;

    for (;; ++d.index) {
        bool broken = false;
        const uint8_t* ent = dir_entry(d, &broken);
        if (!ent) {
            d.ended = true;
            return broken ? -1 : 0;
        }
        if (ent[0] == 0x00) {
            d.ended = true;
            return 0;
        }
        if (ent[0] == 0xE5) {
            lfn_active = false;
            continue;
        }
        const uint8_t attr = ent[11];
        if ((attr & 0x3F) == FAT_ATTR_LONG_NAME) {
            const uint32_t seq = ent[0] & 0x3F;
            // A long-name part must have a sequence of 1 to 20 and a zero cluster field; anything
            // else breaks the chain being built.
            const bool ok_entry = seq >= 1 && seq <= LFN_MAX_PARTS && le16(ent + 26) == 0;
            if (ok_entry && (ent[0] & 0x40)) {
                lfn_active = true;
                lfn_parts = seq;
                lfn_sum = ent[13];
                std::memset(lfn, 0, sizeof lfn);
            } else if (!(ok_entry && lfn_active && seq == lfn_expected && ent[13] == lfn_sum)) {
                lfn_active = false;
                continue;
            }
            // The 13 UTF-16 units of a part lie in bytes 1-10, 14-25 and 28-31 of the entry.
            static constexpr int offs[LFN_PART_UNITS] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
            for (uint32_t i = 0; i < LFN_PART_UNITS; ++i)
                lfn[(seq - 1) * LFN_PART_UNITS + i] = le16(ent + offs[i]);
            lfn_expected = seq - 1;
            continue;
        }
        // The long name applies only if parts counted down to sequence 1 and their checksum
        // matches this short entry.
        const bool had_lfn = lfn_active && lfn_expected == 0 && short_name_checksum(ent) == lfn_sum;
        lfn_active = false;
        if (attr & FAT_ATTR_VOLUME_ID)
            continue;
        short_out = short_name(ent);
        // Dot entries and entries with a blank name are not returned.
        if (short_out.empty() || short_out == "." || short_out == ".." || ent[0] == ' ')
            continue;
        if (!(had_lfn && lfn_to_utf8(lfn, lfn_parts * LFN_PART_UNITS, e.name)))
            e.name = short_out;
        e.attr = attr;
        e.size = le32(ent + 28);
        // Only the low 16 bits of the start cluster are read, which is all FAT12 and FAT16 use.
        e.cluster = le16(ent + 26);
        // Moves past the returned entry, since this path leaves the loop without its increment.
        ++d.index;
        return 1;
    }
}

int open_dir_at(const fat_volume& vol, uint32_t cluster, bool root, fat_dir& d)
{
    d = fat_dir{};
    d.vol = &vol;
    d.root = root;
    if (!root) {
        // The whole chain is checked once here, so a broken directory fails at opening rather than
        // partway through a listing.
        if (chain_length(vol, cluster) < 0)
            return -1;
        d.first_cluster = d.cluster = cluster;
    }
    return 0;
}

// Finds the entry named by path. *is_root is set for the root itself.
int lookup(const fat_volume& vol, std::string_view path, fat_dirent& found, bool* is_root)
{
    if (!vol.data)
        return -1;
    *is_root = true;
    fat_dir dir;
    // If the path has no components ("", "/" or "./"), *is_root stays true and found is left
    // untouched.
    open_dir_at(vol, 0, true, dir);
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && (path[i] == '/' || path[i] == '\\'))
            ++i;
        size_t j = i;
        while (j < path.size() && path[j] != '/' && path[j] != '\\')
            ++j;
        const std::string_view part = path.substr(i, j - i);
        i = j;
        if (part.empty() || part == ".")
            continue;
        // ".." is rejected rather than followed, so a path can never climb above the root.
        if (part == "..")
            return -1;
        // From the second component on, the previous match must be a directory, which then becomes
        // the one searched.
        if (!*is_root) {
            if (!(found.attr & FAT_ATTR_DIRECTORY) || open_dir_at(vol, found.cluster, false, dir) < 0)
                return -1;
        }
        fat_dirent e;
        std::string sn;
        int r;
        while ((r = read_entry(dir, e, sn)) == 1) {
            // A component matches either the long or the short name, ignoring ASCII case.
            if (ascii_iequal(e.name, part) || ascii_iequal(sn, part))
                break;
        }
        if (r != 1)
            return -1;
        found = e;
        *is_root = false;
    }
    return 0;
}

}  // namespace

int fat_mount(fat_volume& vol, const uint8_t* image, size_t image_size, std::string* why)
{
    vol = fat_volume{};
    if (!image || image_size < MBR_SIZE)
        return fail(why, "image too small"), -1;
    if (image[510] != 0x55 || image[511] != 0xAA)
        return fail(why, "no boot record signature"), -1;
    const uint8_t* pe = image + MBR_PART0;
    const uint8_t type = pe[4];
    // Only partition types 0x01, 0x04, 0x06 and 0x0E are accepted.
    if (type != 0x01 && type != 0x04 && type != 0x06 && type != 0x0E)
        return fail(why, "first partition is not FAT12/FAT16"), -1;
    // Start and length are counted in 512-byte sectors and multiplied in 64 bits, so large values
    // cannot wrap.
    const uint64_t start = uint64_t(le32(pe + 8)) * MBR_SIZE;
    const uint64_t length = uint64_t(le32(pe + 12)) * MBR_SIZE;
    if (start == 0 || length < MBR_SIZE)
        return fail(why, "bad partition entry"), -1;
    if (start + length > image_size)
        return fail(why, "image truncated"), -1;

    const uint8_t* b = image + start;
    const uint32_t bps = le16(b + 11);
    const uint32_t spc = b[13];
    const uint32_t reserved = le16(b + 14);
    const uint32_t nfats = b[16];
    const uint32_t root_entries = le16(b + 17);
    // A zero 16-bit total means the count is in the 32-bit field at byte 32.
    const uint32_t total = le16(b + 19) ? le16(b + 19) : le32(b + 32);
    const uint32_t fat_sectors = le16(b + 22);
    if (b[510] != 0x55 || b[511] != 0xAA)
        return fail(why, "no boot sector signature"), -1;
    if (bps < 512 || bps > 4096 || !power_of_two(bps) || !power_of_two(spc) || spc > 128 || bps * spc > 65536)
        return fail(why, "bad sector or cluster size"), -1;
    // root_entries * 32 must fill whole sectors, so the data area starts on a sector boundary.
    if (reserved == 0 || nfats < 1 || nfats > 2 || root_entries == 0 || (root_entries * DIR_ENTRY) % bps
        || fat_sectors == 0 || total == 0)
        return fail(why, "bad boot parameters"), -1;
    const uint64_t part_bytes = uint64_t(total) * bps;
    if (part_bytes > length)
        return fail(why, "file system larger than its partition"), -1;

    const uint64_t fat_offset = uint64_t(reserved) * bps;
    const uint64_t fat_bytes = uint64_t(fat_sectors) * bps;
    const uint64_t root_offset = fat_offset + nfats * fat_bytes;
    const uint64_t data_offset = root_offset + uint64_t(root_entries) * DIR_ENTRY;
    if (data_offset >= part_bytes)
        return fail(why, "no data area"), -1;
    // Example: 512-byte sectors and 4 sectors per cluster give 2048-byte clusters, and any
    // remainder smaller than one cluster is unused.
    const uint64_t clusters = (part_bytes - data_offset) / (uint64_t(bps) * spc);
    if (clusters == 0 || clusters >= 65525)
        return fail(why, "not a FAT12/FAT16 cluster count"), -1;
    // The FAT width follows from the cluster count alone: under 4085 clusters means FAT12, under
    // 65525 means FAT16.
    const int bits = clusters < 4085 ? 12 : 16;
    // Two reserved entries come before cluster 2. FAT12 entries take 1.5 bytes, rounded up: 100
    // clusters need (102 * 3 + 1) / 2 = 153 bytes. This check keeps every read in fat_next_cluster
    // inside the FAT.
    const uint64_t fat_needed = bits == 12 ? ((clusters + 2) * 3 + 1) / 2 : (clusters + 2) * 2;
    if (fat_needed > fat_bytes)
        return fail(why, "FAT too small for the volume"), -1;

    // All stored offsets are relative to the partition start, not to the image.
    vol.data = b;
    vol.size = size_t(part_bytes);
    vol.bytes_per_sector = bps;
    vol.cluster_bytes = bps * spc;
    vol.fat_offset = uint32_t(fat_offset);
    vol.fat_bytes = uint32_t(fat_bytes);
    vol.root_offset = uint32_t(root_offset);
    vol.root_entries = root_entries;
    vol.data_offset = uint32_t(data_offset);
    vol.cluster_count = uint32_t(clusters);
    vol.fat_bits = bits;
    return 0;
}

long fat_next_cluster(const fat_volume& vol, uint32_t c)
{
    if (!vol.data || !valid_cluster(vol, c))
        return -1;
    const uint8_t* fat = vol.data + vol.fat_offset;
    uint32_t v;
    if (vol.fat_bits == 12) {
        const uint32_t off = c + c / 2;  // within fat_bytes: checked at mount
        v = le16(fat + off);
        // Two FAT12 entries share three bytes: odd clusters take the high 12 bits of the 16-bit
        // word, even ones the low 12. Cluster 3 reads bytes 4-5 and shifts right by 4.
        v = (c & 1) ? v >> 4 : v & 0xFFF;
        if (v >= 0xFF8)
            return 0;
    } else {
        v = le16(fat + size_t(c) * 2);
        if (v >= 0xFFF8)
            return 0;
    }
    // Free, reserved or out-of-range values give -1, so callers can tell a broken chain from its
    // end.
    return valid_cluster(vol, v) ? long(v) : -1;
}

int fat_open(const fat_volume& vol, std::string_view path, fat_file& f)
{
    f = fat_file{};
    fat_dirent e;
    bool is_root = false;
    if (lookup(vol, path, e, &is_root) < 0 || is_root || (e.attr & FAT_ATTR_DIRECTORY))
        return -1;
    // An empty file may have cluster 0, so its chain is checked only when it has bytes, and it
    // must hold at least size bytes.
    if (e.size > 0) {
        const long n = chain_length(vol, e.cluster);
        if (n < 0 || uint64_t(n) * vol.cluster_bytes < e.size)
            return -1;
    }
    f.vol = &vol;
    f.first_cluster = e.cluster;
    f.size = e.size;
    return 0;
}

long fat_read(fat_file& f, void* buf, size_t n)
{
    if (!f.vol)
        return -1;
    const fat_volume& vol = *f.vol;
    uint8_t* out = static_cast<uint8_t*>(buf);
    size_t done = 0;
    while (done < n && f.pos < f.size) {
        const uint32_t want = f.pos / vol.cluster_bytes;
        // Cluster 0 means no cluster was reached yet; a position before the current cluster starts
        // again from the first.
        if (f.cluster == 0 || f.cluster_index > want) {
            if (!valid_cluster(vol, f.first_cluster))
                return -1;
            f.cluster = f.first_cluster;
            f.cluster_index = 0;
        }
        while (f.cluster_index < want) {
            const long next = fat_next_cluster(vol, f.cluster);
            // Reaching the end of the chain before the wanted cluster is an error, not end of
            // file.
            if (next <= 0)
                return -1;
            f.cluster = uint32_t(next);
            ++f.cluster_index;
        }
        const uint32_t in_cluster = f.pos % vol.cluster_bytes;
        // Each copy stops at the end of the cluster, the end of the file or the end of the
        // caller's buffer, whichever comes first.
        size_t chunk = vol.cluster_bytes - in_cluster;
        if (chunk > f.size - f.pos)
            chunk = f.size - f.pos;
        if (chunk > n - done)
            chunk = n - done;
        std::memcpy(out + done, cluster_data(vol, f.cluster) + in_cluster, chunk);
        done += chunk;
        f.pos += uint32_t(chunk);
    }
    // Returns the bytes copied, so 0 means the position was already at the end of the file.
    return long(done);
}

int fat_seek(fat_file& f, uint32_t pos)
{
    if (!f.vol)
        return -1;
    // A position past the end is clamped to the size; the cached cluster stays, and fat_read
    // starts again from the first cluster if needed.
    f.pos = pos > f.size ? f.size : pos;
    return 0;
}

uint32_t fat_tell(const fat_file& f) { return f.pos; }

int fat_opendir(const fat_volume& vol, std::string_view path, fat_dir& d)
{
    d = fat_dir{};
    fat_dirent e;
    bool is_root = false;
    if (lookup(vol, path, e, &is_root) < 0)
        return -1;
    if (is_root)
        return open_dir_at(vol, 0, true, d);
    if (!(e.attr & FAT_ATTR_DIRECTORY))
        return -1;
    return open_dir_at(vol, e.cluster, false, d);
}

int fat_readdir(fat_dir& d, fat_dirent& e)
{
    if (!d.vol)
        return -1;
    std::string sn;
    // The short name is only needed for path lookups, so it is thrown away here.
    return read_entry(d, e, sn);
}
