// Read-only FAT12/FAT16 reader over a disk image held in memory.
//
// The image is outside input: every sector, cluster and offset is checked
// against the image before it is touched, cluster chains are followed for
// at most as many steps as the volume has clusters (a loop ends as an
// error, never as a hang), and a damaged long name falls back to the short
// name. Paths use "/" (or "\") between components, compared without
// regard to ASCII case against the long and the short names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum : uint8_t {
    FAT_ATTR_READ_ONLY = 0x01,
    FAT_ATTR_HIDDEN = 0x02,
    FAT_ATTR_SYSTEM = 0x04,
    FAT_ATTR_VOLUME_ID = 0x08,
    FAT_ATTR_DIRECTORY = 0x10,
    FAT_ATTR_ARCHIVE = 0x20,
    FAT_ATTR_LONG_NAME = 0x0F,
};

struct fat_volume {
    const uint8_t* data = nullptr;  // the partition, not the whole image
    size_t size = 0;
    uint32_t bytes_per_sector = 0;
    uint32_t cluster_bytes = 0;
    uint32_t fat_offset = 0;      // first FAT, bytes from the partition start
    uint32_t fat_bytes = 0;       // size of one FAT
    uint32_t root_offset = 0;
    uint32_t root_entries = 0;
    uint32_t data_offset = 0;     // cluster 2
    uint32_t cluster_count = 0;   // data clusters: valid numbers are 2 .. cluster_count + 1
    int fat_bits = 0;             // 12 or 16
};

// An entry as a directory listing shows it.
struct fat_dirent {
    std::string name;   // UTF-8: the long name when valid, else the short name
    uint8_t attr = 0;
    uint32_t size = 0;
    uint32_t cluster = 0;
};

struct fat_file {
    const fat_volume* vol = nullptr;
    uint32_t first_cluster = 0;
    uint32_t size = 0;
    uint32_t pos = 0;
    uint32_t cluster = 0;        // cluster holding pos (0 before the first read)
    uint32_t cluster_index = 0;  // its index in the chain
};

struct fat_dir {
    const fat_volume* vol = nullptr;
    bool root = false;
    uint32_t first_cluster = 0;
    uint32_t index = 0;          // next 32-byte entry
    uint32_t cluster = 0;        // cluster holding entry `index` (sub-directories)
    uint32_t cluster_index = 0;
    bool ended = false;
};

// Mounts the first FAT partition of an image that starts with a master boot
// record. The image must outlive the volume. Returns 0, or -1 with a reason.
int fat_mount(fat_volume& vol, const uint8_t* image, size_t image_size, std::string* why = nullptr);

// Opens a regular file. 0 or -1.
int fat_open(const fat_volume& vol, std::string_view path, fat_file& f);
// Reads up to n bytes at the file position: the count read (0 at the end), or
// -1 when the cluster chain is broken.
long fat_read(fat_file& f, void* buf, size_t n);
// Moves the file position; positions past the end are limited to the size.
int fat_seek(fat_file& f, uint32_t pos);
uint32_t fat_tell(const fat_file& f);

// Opens a directory ("" or "/" is the root). 0 or -1.
int fat_opendir(const fat_volume& vol, std::string_view path, fat_dir& d);
// Next entry, without "." and ".." and volume labels: 1, 0 at the end, -1 on a
// broken chain.
int fat_readdir(fat_dir& d, fat_dirent& e);

// Next cluster of a chain: the cluster number, 0 at the end of the chain, or
// -1 for a free, bad or out-of-range entry.
long fat_next_cluster(const fat_volume& vol, uint32_t cluster);
