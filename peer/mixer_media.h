// The simulated mixer's media player. A folder of the computer (--media-dir)
// is its USB disk: the folder tree is read when the disk is plugged and
// walked by the item protocol (folders and audio files by extension, 8-bit
// names for ASCII and UTF-16 otherwise, stable 32-bit ids from the path, the
// empty-folder answer). Status frames go to every client at a steady rate;
// play, pause, next, previous, repeat, record and the source selection change
// what they report. Nothing is played and nothing is written to the folder.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

constexpr uint32_t MIXER_MEDIA_STATUS_MS = 500;   // state reports
constexpr uint32_t MIXER_MEDIA_TIME_MS = 1000;    // time reports while a file is current

struct media_disk_item {
    std::string name;       // as on the host (UTF-8)
    uint32_t id = 0;
    bool is_file = false;
    int codec = 0;          // files: media_codec
    uint64_t size = 0;      // files
    size_t folder = 0;      // sub-folders: index in media_disk::folders
};

struct media_disk_folder {
    uint32_t id = 0;
    std::string path;       // relative to the disk's root, "" for the root
    std::vector<media_disk_item> items;   // listing order: by name
};

struct media_disk_file {
    size_t folder;
    size_t item;
};

struct media_disk {
    std::vector<media_disk_folder> folders;            // [0] is the root, id 0
    std::unordered_map<uint32_t, size_t> folder_by_id;
    std::vector<media_disk_file> files;                // walk order: file number - 1
    std::unordered_map<uint32_t, size_t> file_by_id;   // id -> index in files
};

// Reads the tree under dir: sub-folders (symbolic links to folders are not
// followed) and files ending in .mp3, .wav, .wma, .ape or .flac, any case.
// Unreadable sub-folders read as empty; false when dir itself cannot be read.
bool media_disk_read(const std::string& dir, media_disk& disk, std::string& error);
// Relative path of a file by number (1-based).
std::string media_disk_file_path(const media_disk& disk, size_t number);

struct mixer_media_counters {
    uint64_t folder_requests = 0;
    uint64_t item_queries = 0;
    uint64_t play_ids = 0;
    uint64_t syncs = 0;
    uint64_t commands = 0;        // every command frame (command 114)
    uint64_t records_sent = 0;
};

// Where the player's frames and log lines go (the server's clients).
struct mixer_media_io {
    std::function<void(int client, const std::vector<uint8_t>& frame)> to_client;
    std::function<void(const std::vector<uint8_t>& frame)> to_all;
    std::function<void(const std::string& line)> log;
};

struct mixer_media {
    std::string dir;              // the disk's folder; empty: there is no disk
    bool plugged = false;
    media_disk disk;

    int device = 0;               // play device
    int state = 1;                // play state
    int spdif_sub = 0;
    bool repeat_one = false;
    bool bt_connected = true;     // a phone stays paired with the simulator
    bool bt_playing = false;
    size_t current = 0;           // file number, 1-based; 0: none
    uint32_t elapsed_ms = 0;      // of the current file, or of the recording
    uint32_t last_tick = 0;
    bool ticking = false;
    uint32_t next_status = 0;
    uint32_t next_time = 0;
    std::map<int, size_t> open_folder;   // by client: the folder being listed
    int owner = -1;               // the client holding the player (mixer_claim.h), or -1
    uint32_t owner_seen_ms = 0;   // when it last renewed its claim

    mixer_media_counters counters;
};

// Plugs the disk: reads the folder again. False (with a reason) when there
// is no folder or it cannot be read.
bool mixer_media_plug(mixer_media& m, const mixer_media_io& io, std::string& error);
void mixer_media_pull(mixer_media& m, const mixer_media_io& io);

// Command 114 from a client.
void mixer_media_command(mixer_media& m, const mixer_media_io& io, int client, const uint8_t* payload, size_t n);
// Called by the server's loop: moves the play time on and sends the status
// frames that are due.
void mixer_media_tick(mixer_media& m, const mixer_media_io& io, uint32_t now);
// The player's state as a JSON object, for the control port.
std::string mixer_media_json(const mixer_media& m);
// Length of a file in milliseconds as the simulator pretends to play it.
uint32_t mixer_media_duration_ms(const media_disk_item& file);
