/*
 * Simulates the mixer's media player: a USB disk backed by a local folder, source selection, play
 * state, and the status frames sent to clients. media_disk_read scans the folder into folders,
 * items and a flat file list, with ids derived from relative paths. mixer_media_plug installs such
 * a scan and mixer_media_pull drops it. Client commands arrive through mixer_media_command, whose
 * units load argument words, execute folder, item or play-by-id requests, or operate the transport
 * and source. mixer_media_tick advances time, moves on when a file ends, and sends periodic
 * reports through the io callbacks.
 */
#include "peer/mixer_media.h"

#include <algorithm>
#include <cJSON.h>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "app/media/media_record.h"
#include "app/media/media_wire.h"
#include "app/protocol/link_frame.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t FOLDER_ITEMS_MAX = 65535;   // item indexes are 16-bit

// The extension is compared in lower case, so "SONG.MP3" counts as MP3; any other extension gives
// MEDIA_CODEC_NONE and the scan skips the file.
int codec_of(const fs::path& p)
{
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".mp3")
        return MEDIA_CODEC_MP3;
    if (ext == ".wav")
        return MEDIA_CODEC_WAV;
    if (ext == ".wma")
        return MEDIA_CODEC_WMA;
    if (ext == ".ape")
        return MEDIA_CODEC_APE;
    if (ext == ".flac")
        return MEDIA_CODEC_FLAC;
    return MEDIA_CODEC_NONE;
}

// FNV-1a of the relative path: the same path keeps its id from run to run.
uint32_t path_hash(const std::string& s)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

template <class Map>
uint32_t unique_id(const std::string& path, const Map& a, const Map& b)
{
    // Collisions are resolved by counting up past any id already taken by a folder or a file, and
    // zero is skipped because the root owns it; the path met first in the scan keeps the bare
    // hash.
    uint32_t id = path_hash(path);
    while (id == 0 || a.count(id) || b.count(id))
        ++id;
    return id;
}

// Messages are dropped when no log callback is set.
void log(const mixer_media_io& io, const std::string& line)
{
    if (io.log)
        io.log(line);
}

// The client number that stands for every client.
constexpr int ALL = -1;

// Wraps one MEDIA_STATUS_PAYLOAD-byte payload into a complete CMD_MEDIA_STATUS frame of
// MEDIA_STATUS_FRAME bytes.
std::vector<uint8_t> frame_of(const uint8_t* payload)
{
    std::vector<uint8_t> f(MEDIA_STATUS_FRAME);
    link_encode(CMD_MEDIA_STATUS, payload, MEDIA_STATUS_PAYLOAD, f.data());
    return f;
}

// A record goes out in chunks of at most ten bytes, one status frame each,
// back to back so that nothing else comes between them.
void send_record(mixer_media& m, const mixer_media_io& io, int client, const std::vector<uint8_t>& rec)
{
    // A 23-byte record goes out as chunks of 10, 10 and 3 bytes. Each payload is MEDIA_ITEM_CHUNK,
    // then the length, then the bytes, with the rest left zero by the initialiser.
    for (size_t at = 0; at < rec.size(); at += MEDIA_CHUNK_MAX) {
        uint8_t payload[MEDIA_STATUS_PAYLOAD] = {MEDIA_ITEM_CHUNK};
        const size_t n = std::min(MEDIA_CHUNK_MAX, rec.size() - at);
        payload[1] = static_cast<uint8_t>(n);
        std::memcpy(payload + 2, rec.data() + at, n);
        if (client == ALL) {
            if (io.to_all)
                io.to_all(frame_of(payload));
        } else if (io.to_client) {
            io.to_client(client, frame_of(payload));
        }
    }
    // Counts whole records, not chunks.
    ++m.counters.records_sent;
}

std::vector<uint8_t> item_record(uint8_t kind, uint16_t index, bool last, const media_disk_item& it)
{
    bool utf16 = false;
    // The name is converted first because the conversion reports whether UTF-16 was needed, and
    // that sets a flag bit.
    const std::vector<uint8_t> name = media_name_to_wire(it.name, utf16);
    const uint8_t flags = static_cast<uint8_t>((it.is_file ? MEDIA_FLAG_FILE : 0) | (last ? MEDIA_FLAG_LAST : 0) |
                                               (utf16 ? MEDIA_FLAG_UTF16 : 0));
    return media_record_encode(kind, index, flags, it.id, name.data(), name.size());
}

const media_disk_item* current_item(const mixer_media& m)
{
    // current is a 1-based file number with 0 for none; an unplugged disk or a number past the
    // list gives null, which every caller checks.
    if (!m.plugged || m.current == 0 || m.current > m.disk.files.size())
        return nullptr;
    const media_disk_file& f = m.disk.files[m.current - 1];
    return &m.disk.folders[f.folder].items[f.item];
}

// The mixer tells every client which file it now plays.
void announce_playing(mixer_media& m, const mixer_media_io& io)
{
    const media_disk_item* it = current_item(m);
    if (!it)
        return;
    // The record's index is the item's position inside its folder, not the global file number.
    const media_disk_file& f = m.disk.files[m.current - 1];
    send_record(m, io, ALL, item_record(MEDIA_KIND_PLAYING, static_cast<uint16_t>(f.item), false, *it));
}

void start_file(mixer_media& m, const mixer_media_io& io, size_t number)
{
    // Any start switches to the USB disk, sets the player to playing and resets elapsed time.
    m.current = number;
    m.elapsed_ms = 0;
    m.device = MEDIA_DEV_UDISK;
    m.state = MEDIA_STATE_PLAYING;
    m.next_time = 0;   // a time report at once
    announce_playing(m, io);
}

void step_file(mixer_media& m, const mixer_media_io& io, int delta)
{
    const size_t count = m.plugged ? m.disk.files.size() : 0;
    if (count == 0)
        return;
    // Wraps both ways: with 5 files, next from 5 gives 1 and previous from 1 gives 5. With nothing
    // current, current is taken as 1, so next gives 2 and previous gives 5.
    size_t n = m.current == 0 ? 1 : m.current;
    n = delta > 0 ? (n % count) + 1 : (n == 1 ? count : n - 1);
    start_file(m, io, n);
}

void select_device(mixer_media& m, int device)
{
    // Choosing the device already selected changes nothing, so playback is not stopped by a
    // repeated source press.
    if (m.device != device) {
        m.device = device;
        m.state = MEDIA_STATE_IDLE;
        m.elapsed_ms = 0;
    }
}

void list_folder(mixer_media& m, const mixer_media_io& io, int client, uint32_t id)
{
    ++m.counters.folder_requests;
    // With the disk pulled, every folder id is treated as not found.
    const auto it = m.plugged ? m.disk.folder_by_id.find(id) : m.disk.folder_by_id.end();
    if (it == m.disk.folder_by_id.end()) {
        log(io, "media: no folder with id " + std::to_string(id));
        return;
    }
    // Remembers each client's open folder so that its later next-item queries walk that folder;
    // only the first item is sent now.
    m.open_folder[client] = it->second;
    const media_disk_folder& f = m.disk.folders[it->second];
    if (f.items.empty()) {
        // An empty folder is answered with one MEDIA_KIND_EMPTY record carrying the folder's id
        // and the last flag.
        send_record(m, io, client, media_record_encode(MEDIA_KIND_EMPTY, 0, MEDIA_FLAG_LAST, f.id, nullptr, 0));
        return;
    }
    // The last flag is set when this first item is the folder's only one.
    send_record(m, io, client, item_record(MEDIA_KIND_ITEM, 0, f.items.size() == 1, f.items[0]));
}

void next_item(mixer_media& m, const mixer_media_io& io, int client, uint16_t index)
{
    ++m.counters.item_queries;
    const auto open = m.open_folder.find(client);
    if (!m.plugged || open == m.open_folder.end()) {
        log(io, "media: item query without an open folder");
        return;
    }
    const media_disk_folder& f = m.disk.folders[open->second];
    // The client names the index it already has, and the following item is sent. In a 3-item
    // folder, index 1 sends item 2 marked last, and index 2 sends nothing.
    const size_t k = static_cast<size_t>(index) + 1;
    if (k >= f.items.size()) {
        log(io, "media: no item after " + std::to_string(index) + " in folder " + std::to_string(f.id));
        return;
    }
    send_record(m, io, client, item_record(MEDIA_KIND_ITEM, static_cast<uint16_t>(k), k + 1 == f.items.size(),
                                       f.items[k]));
}

void play_id(mixer_media& m, const mixer_media_io& io, uint32_t id)
{
    ++m.counters.play_ids;
    const auto it = m.plugged ? m.disk.file_by_id.find(id) : m.disk.file_by_id.end();
    if (it == m.disk.file_by_id.end()) {
        log(io, "media: no file with id " + std::to_string(id));
        return;
    }
    // file_by_id holds a 0-based position in files, so one is added to get the 1-based current
    // number.
    start_file(m, io, it->second + 1);
}

void execute(mixer_media& m, const mixer_media_io& io, int client, uint16_t sub, uint16_t hi, uint16_t lo)
{
    // The 32-bit id joins the two argument words with hi as the upper half; for NEXT_ITEM, hi
    // alone is the index.
    const uint32_t id = static_cast<uint32_t>(hi) << 16 | lo;
    switch (sub) {
    case MEDIA_EXEC_PLAY_ID:
        play_id(m, io, id);
        break;
    case MEDIA_EXEC_LIST_FOLDER:
        list_folder(m, io, client, id);
        break;
    case MEDIA_EXEC_SYNC:
        ++m.counters.syncs;   // the surface adopted its cached list
        break;
    case MEDIA_EXEC_NEXT_ITEM:
        next_item(m, io, client, hi);
        break;
    default:
        log(io, "media: unknown sub-command " + std::to_string(sub));
        break;
    }
}

void operate(mixer_media& m, const mixer_media_io& io, uint8_t op, uint16_t value)
{
    switch (op) {
    case MEDIA_OP_PLAY:
        // With no current file, play starts the first file; otherwise it only resumes the current
        // one. Without a plugged, non-empty disk selected, play does nothing.
        if (m.device == MEDIA_DEV_UDISK && m.plugged && !m.disk.files.empty()) {
            if (m.current == 0)
                start_file(m, io, 1);
            else
                m.state = MEDIA_STATE_PLAYING;
        }
        break;
    case MEDIA_OP_PAUSE:
        if (m.device == MEDIA_DEV_UDISK && m.state == MEDIA_STATE_PLAYING)
            m.state = MEDIA_STATE_PAUSED;
        break;
    case MEDIA_OP_BT_TOGGLE:
        if (m.device == MEDIA_DEV_BT && m.bt_connected)
            m.bt_playing = !m.bt_playing;
        break;
    case MEDIA_OP_PREV:
    case MEDIA_OP_NEXT:
        if (m.device == MEDIA_DEV_UDISK)
            step_file(m, io, op == MEDIA_OP_NEXT ? 1 : -1);
        break;
    case MEDIA_OP_REPEAT:
        // Repeat toggles whatever device is selected.
        m.repeat_one = !m.repeat_one;
        break;
    case MEDIA_OP_RECORD:
        if (m.device == MEDIA_DEV_RECORDER) {
            m.state = m.state == MEDIA_STATE_RECORDING ? MEDIA_STATE_IDLE : MEDIA_STATE_RECORDING;
            m.elapsed_ms = 0;
        }
        break;
    case MEDIA_OP_SRC_UDISK:
        select_device(m, MEDIA_DEV_UDISK);
        break;
    case MEDIA_OP_SRC_RECORD:
        select_device(m, MEDIA_DEV_RECORDER);
        break;
    case MEDIA_OP_SRC_BT:
        select_device(m, MEDIA_DEV_BT);
        break;
    case MEDIA_OP_SRC_USB_AUDIO:
        select_device(m, MEDIA_DEV_USB_AUDIO);
        break;
    case MEDIA_OP_SRC_SPDIF:
        // The value is 1-based: 1 selects sub-source 0, up to SPDIF_SUB_MAX + 1; an out-of-range
        // value changes nothing.
        if (value >= 1 && value <= SPDIF_SUB_MAX + 1) {
            select_device(m, MEDIA_DEV_SPDIF);
            m.spdif_sub = value - 1;
        }
        break;
    default:
        log(io, "media: unknown opcode " + std::to_string(op));
        break;
    }
}

void send_state_report(const mixer_media& m, const mixer_media_io& io)
{
    media_state_report r;
    r.usb_state = m.plugged ? MEDIA_USB_DISK : 0;
    r.play_device = static_cast<uint8_t>(m.device);
    // For SPDIF the play-state byte carries the sub-source instead of the play state.
    r.play_state = static_cast<uint8_t>(m.device == MEDIA_DEV_SPDIF ? m.spdif_sub : m.state);
    // Counts are capped at 0xFFFF to fit their 16-bit fields.
    r.total_files = static_cast<uint16_t>(m.plugged ? std::min<size_t>(m.disk.files.size(), 0xFFFF) : 0);
    r.current_file = static_cast<uint16_t>(std::min<size_t>(m.current, 0xFFFF));
    const uint32_t s = m.elapsed_ms / 1000;
    // For Bluetooth the seconds and codec bytes act as flags: 0 means connected or playing, 1
    // means not.
    if (m.device == MEDIA_DEV_BT) {
        r.elapsed_sec = m.bt_connected ? 0 : 1;
        r.codec_repeat = m.bt_playing ? 0 : 1;
    } else {
        // Minutes are capped at 255; 125 seconds elapsed gives 2 minutes and 5 seconds.
        r.elapsed_min = static_cast<uint8_t>(std::min<uint32_t>(s / 60, 255));
        r.elapsed_sec = static_cast<uint8_t>(s % 60);
        const media_disk_item* it = current_item(m);
        // The codec sits in the high nibble and the repeat flag in the low bits; with no current
        // file the codec part is 0.
        r.codec_repeat = static_cast<uint8_t>((it ? it->codec << 4 : 0) | (m.repeat_one ? MEDIA_REPEAT_ONE : 0));
    }
    uint8_t payload[MEDIA_STATUS_PAYLOAD];
    media_state_report_encode(r, payload);
    if (io.to_all)
        io.to_all(frame_of(payload));
}

void send_time_report(const mixer_media& m, const mixer_media_io& io)
{
    const media_disk_item* it = current_item(m);
    if (!it)
        return;
    // The total is the size-based estimate, split into minutes (capped at 255) and seconds;
    // elapsed time is sent only as seconds within the minute.
    const uint32_t total = mixer_media_duration_ms(*it) / 1000;
    uint8_t payload[MEDIA_STATUS_PAYLOAD];
    media_time_report_encode(static_cast<uint8_t>(m.elapsed_ms / 1000 % 60),
                             static_cast<uint8_t>(std::min<uint32_t>(total / 60, 255)),
                             static_cast<uint8_t>(total % 60), it->id, 0, payload);
    if (io.to_all)
        io.to_all(frame_of(payload));
}

// Prints and then deletes the object, so the caller hands over ownership of o.
std::string json_text(cJSON* o)
{
    char* t = cJSON_PrintUnformatted(o);
    std::string s = t ? t : "{}";
    cJSON_free(t);
    cJSON_Delete(o);
    return s;
}

std::string mm_ss(uint32_t ms)
{
    char b[16];
    // Minutes are not limited to two digits: 6,000,000 ms prints "100:00".
    std::snprintf(b, sizeof b, "%02u:%02u", ms / 60000, ms / 1000 % 60);
    return b;
}

}  // namespace

bool media_disk_read(const std::string& dir, media_disk& disk, std::string& error)
{
    // The output is reset first, so on failure disk holds no part of an earlier scan.
    disk = media_disk{};
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = dir + ": not a folder";
        return false;
    }
    // Folder 0 is the root, with id 0 and an empty relative path.
    disk.folders.push_back({0, "", {}});
    disk.folder_by_id[0] = 0;
    // Folders are read breadth first; each lists its own items by name.
    for (size_t fi = 0; fi < disk.folders.size(); ++fi) {
        const fs::path base = fs::path(dir) / disk.folders[fi].path;
        std::vector<media_disk_item> items;
        fs::directory_iterator it(base, fs::directory_options::skip_permission_denied, ec);
        // Only an unreadable root fails the scan; a deeper folder that cannot be opened keeps its
        // entry with no items.
        if (ec) {
            if (fi == 0) {
                error = dir + ": " + ec.message();
                return false;
            }
            continue;   // an unreadable folder reads as empty
        }
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            const fs::directory_entry& e = *it;
            media_disk_item item;
            item.name = e.path().filename().string();
            std::error_code e1;
            if (e.is_symlink(e1) && e.is_directory(e1))
                continue;   // never followed: a link may lead back up the tree
            if (e.is_directory(e1)) {
                item.is_file = false;
            } else if (e.is_regular_file(e1) && (item.codec = codec_of(e.path())) != MEDIA_CODEC_NONE) {
                item.is_file = true;
                item.size = e.file_size(e1);
            } else {
                continue;
            }
            items.push_back(std::move(item));
        }
        // Names compare byte by byte, so upper-case names sort before lower-case ones.
        std::sort(items.begin(), items.end(),
                  [](const media_disk_item& a, const media_disk_item& b) { return a.name < b.name; });
        // The cut comes after sorting, so in a folder of more than 65535 items the names that sort
        // last are dropped.
        if (items.size() > FOLDER_ITEMS_MAX)
            items.resize(FOLDER_ITEMS_MAX);
        const std::string prefix = disk.folders[fi].path.empty() ? "" : disk.folders[fi].path + "/";
        for (media_disk_item& item : items) {
            const std::string rel = prefix + item.name;
            // Both maps are checked so that a file and a folder never share an id.
            item.id = unique_id(rel, disk.folder_by_id, disk.file_by_id);
            if (item.is_file) {
                // The placeholder reserves the id against later collisions until the real number
                // is filled in.
                disk.file_by_id[item.id] = 0;   // numbered below, in walk order
            } else {
                // A sub-folder takes the next slot in folders and is appended, so the outer loop
                // reaches it later.
                item.folder = disk.folders.size();
                disk.folder_by_id[item.id] = item.folder;
                disk.folders.push_back({item.id, rel, {}});
            }
        }
        disk.folders[fi].items = std::move(items);
    }
    // File numbers follow the walk: a folder's files, then its sub-folders
    // one after another, each completely.
    std::vector<size_t> stack{0};
    while (!stack.empty()) {
        const size_t fi = stack.back();
        stack.pop_back();
        const auto& items = disk.folders[fi].items;
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].is_file) {
                disk.file_by_id[items[k].id] = disk.files.size();
                disk.files.push_back({fi, k});
            }
        // Sub-folders are pushed in reverse so that the first by name is popped first: root files,
        // then all of folder A (its files, then its sub-folders), then folder B.
        for (size_t k = items.size(); k-- > 0;)
            if (!items[k].is_file)
                stack.push_back(items[k].folder);
    }
    return true;
}

std::string media_disk_file_path(const media_disk& disk, size_t number)
{
    // Numbers are 1-based; 0 or a number past the end gives an empty string.
    if (number == 0 || number > disk.files.size())
        return {};
    const media_disk_file& f = disk.files[number - 1];
    const media_disk_folder& folder = disk.folders[f.folder];
    // The path is relative to the media folder, with "/" between parts.
    return (folder.path.empty() ? "" : folder.path + "/") + folder.items[f.item].name;
}

uint32_t mixer_media_duration_ms(const media_disk_item& file)
{
    // Bytes per second of a typical file of each kind.
    uint64_t rate = 16000;   // MP3, WMA: 128 kbit/s
    if (file.codec == MEDIA_CODEC_WAV)
        rate = 176400;       // CD audio
    else if (file.codec == MEDIA_CODEC_APE || file.codec == MEDIA_CODEC_FLAC)
        rate = 88200;
    // A 4,800,000-byte MP3 gives 300,000 ms, or 5:00. The clamp to 1 second..255 minutes keeps the
    // minute byte of the reports in range.
    const uint64_t ms = file.size * 1000 / rate;
    return static_cast<uint32_t>(std::clamp<uint64_t>(ms, 1000, 255u * 60u * 1000u));
}

bool mixer_media_plug(mixer_media& m, const mixer_media_io& io, std::string& error)
{
    if (m.dir.empty()) {
        error = "no media folder (start kt40-mixer with --media-dir DIR)";
        return false;
    }
    // The scan goes into a local disk first, so a failed scan leaves the current disk and state
    // untouched.
    media_disk disk;
    if (!media_disk_read(m.dir, disk, error))
        return false;
    m.disk = std::move(disk);
    m.plugged = true;
    m.current = 0;
    m.elapsed_ms = 0;
    m.open_folder.clear();
    // Only a player with no source, or already on the disk, is switched to the disk; another
    // selected source stays.
    if (m.device == MEDIA_DEV_NONE || m.device == MEDIA_DEV_UDISK) {
        m.device = MEDIA_DEV_UDISK;
        m.state = MEDIA_STATE_IDLE;
    }
    m.next_status = 0;   // report at once
    log(io, "media: disk plugged, " + std::to_string(m.disk.files.size()) + " files in " +
               std::to_string(m.disk.folders.size()) + " folders");
    return true;
}

void mixer_media_pull(mixer_media& m, const mixer_media_io& io)
{
    m.plugged = false;
    m.current = 0;
    m.elapsed_ms = 0;
    m.open_folder.clear();
    // Pulling clears the device only when the disk was the selected source.
    if (m.device == MEDIA_DEV_UDISK) {
        m.device = MEDIA_DEV_NONE;
        m.state = MEDIA_STATE_IDLE;
    }
    m.next_status = 0;
    log(io, "media: disk pulled");
}

void mixer_media_command(mixer_media& m, const mixer_media_io& io, int client, const uint8_t* payload, size_t n)
{
    ++m.counters.commands;
    uint16_t hi = 0, lo = 0;   // parameters loaded by the units before an execute
    // Units run in order, so ARG units must precede the EXEC that uses them; hi and lo keep their
    // values across several EXECs in one payload.
    for (const media_unit& u : media_units_parse(payload, n)) {
        if (u.op == MEDIA_OP_ARG_HI)
            hi = u.value;
        else if (u.op == MEDIA_OP_ARG_LO)
            lo = u.value;
        else if (u.op == MEDIA_OP_EXEC)
            execute(m, io, client, u.value, hi, lo);
        else
            operate(m, io, u.op, u.value);
    }
}

void mixer_media_tick(mixer_media& m, const mixer_media_io& io, uint32_t now)
{
    // The first tick only records the time and adds nothing to elapsed time.
    const uint32_t dt = m.ticking ? now - m.last_tick : 0;
    m.last_tick = now;
    m.ticking = true;
    if (m.device == MEDIA_DEV_UDISK && m.state == MEDIA_STATE_PLAYING) {
        if (const media_disk_item* it = current_item(m)) {
            m.elapsed_ms += dt;
            // At the end of a file, repeat_one restarts it; otherwise the next file starts,
            // wrapping after the last.
            if (m.elapsed_ms >= mixer_media_duration_ms(*it)) {
                if (m.repeat_one)
                    start_file(m, io, m.current);
                else
                    step_file(m, io, 1);
            }
        }
    } else if (m.device == MEDIA_DEV_RECORDER && m.state == MEDIA_STATE_RECORDING) {
        m.elapsed_ms += dt;
    }
    // The signed difference keeps the schedule right across a wrap of the millisecond clock.
    if (static_cast<int32_t>(now - m.next_status) >= 0) {
        send_state_report(m, io);
        m.next_status = now + MIXER_MEDIA_STATUS_MS;
    }
    // Time reports go out only while a disk file is current, on their own schedule apart from the
    // state reports.
    if (m.device == MEDIA_DEV_UDISK && current_item(m) && static_cast<int32_t>(now - m.next_time) >= 0) {
        send_time_report(m, io);
        m.next_time = now + MIXER_MEDIA_TIME_MS;
    }
}

std::string mixer_media_json(const mixer_media& m)
{
    cJSON* o = cJSON_CreateObject();
    // "none" when no media folder was configured, otherwise "plugged" or "pulled".
    cJSON_AddStringToObject(o, "disk", m.dir.empty() ? "none" : m.plugged ? "plugged" : "pulled");
    if (!m.dir.empty())
        cJSON_AddStringToObject(o, "folder", m.dir.c_str());
    cJSON_AddNumberToObject(o, "files", m.plugged ? static_cast<double>(m.disk.files.size()) : 0);
    cJSON_AddNumberToObject(o, "folders", m.plugged ? static_cast<double>(m.disk.folders.size()) : 0);
    cJSON_AddNumberToObject(o, "usb_state", m.plugged ? MEDIA_USB_DISK : 0);
    cJSON_AddNumberToObject(o, "device", m.device);
    cJSON_AddStringToObject(o, "device_name", media_device_name(m.device));
    cJSON_AddNumberToObject(o, "state", m.state);
    if (m.device == MEDIA_DEV_SPDIF)
        cJSON_AddStringToObject(o, "spdif", m.spdif_sub == SPDIF_OPTICAL ? "optical" : "coaxial");
    cJSON_AddNumberToObject(o, "current", static_cast<double>(m.current));
    if (const media_disk_item* it = current_item(m)) {
        static const char* const codecs[] = {"", "MP3", "WAV", "WMA", "APE", "FLAC"};
        cJSON_AddStringToObject(o, "file", media_disk_file_path(m.disk, m.current).c_str());
        cJSON_AddNumberToObject(o, "file_id", it->id);
        cJSON_AddStringToObject(o, "codec", codecs[it->codec]);
        cJSON_AddStringToObject(o, "total", mm_ss(mixer_media_duration_ms(*it)).c_str());
    }
    cJSON_AddStringToObject(o, "elapsed", mm_ss(m.elapsed_ms).c_str());
    cJSON_AddBoolToObject(o, "repeat_one", m.repeat_one);
    cJSON_AddBoolToObject(o, "bt_connected", m.bt_connected);
    cJSON_AddBoolToObject(o, "bt_playing", m.bt_playing);
    // -1 when no client holds the player.
    cJSON_AddNumberToObject(o, "owner", m.owner);
    cJSON* r = cJSON_AddObjectToObject(o, "requests");
    cJSON_AddNumberToObject(r, "commands", static_cast<double>(m.counters.commands));
    cJSON_AddNumberToObject(r, "folder", static_cast<double>(m.counters.folder_requests));
    cJSON_AddNumberToObject(r, "item", static_cast<double>(m.counters.item_queries));
    cJSON_AddNumberToObject(r, "play_id", static_cast<double>(m.counters.play_ids));
    cJSON_AddNumberToObject(r, "sync", static_cast<double>(m.counters.syncs));
    cJSON_AddNumberToObject(o, "records_sent", static_cast<double>(m.counters.records_sent));
    return json_text(o);
}
