// A media client on a manual clock, with every frame it sends, every event
// and every console line recorded, and a scripted USB disk that answers its
// folder requests and item queries the way the mixer does.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/media/media_client.h"
#include "app/protocol/link_frame.h"

using bytes = std::vector<uint8_t>;

// A disk item: a file, or a folder with its items in listing order.
struct disk_item {
    // Used as the disk's key for the folder and in the records sent for the item.
    std::string name;
    uint32_t id;
    bool file;
    // Used only for folders, in listing order.
    std::vector<disk_item> items;
};
inline disk_item file(std::string name, uint32_t id) { return {std::move(name), id, true, {}}; }
inline disk_item folder(std::string name, uint32_t id, std::vector<disk_item> items = {})
{
    return {std::move(name), id, false, std::move(items)};
}

// Answers media command payloads from a fixed tree of items. The pointers in folders point into
// this object's root, so root must not change after construction.
struct scripted_disk {
    // Filled by index(); if an id appears twice, the folder indexed last wins.
    std::map<uint32_t, const std::vector<disk_item>*> folders;   // by id; the root is 0
    // The folder listed most recently; NEXT_ITEM queries read their items from it.
    const std::vector<disk_item>* open = nullptr;
    std::vector<disk_item> root;
    int folder_requests = 0;
    int item_queries = 0;

    explicit scripted_disk(std::vector<disk_item> items) : root(std::move(items)) { index(root, 0); }

    // Walks the tree depth-first and maps the root to 0 and each folder to its own id.
    void index(const std::vector<disk_item>& items, uint32_t id)
    {
        folders[id] = &items;
        for (const disk_item& i : items)
            if (!i.file)
                index(i.items, i.id);
    }

    // Builds item k's record: the file flag for files, LAST on the final item, and UTF16 when
    // media_name_to_wire needed that encoding for the name.
    static bytes record_of(const std::vector<disk_item>& items, size_t k)
    {
        const disk_item& it = items[k];
        bool utf16 = false;
        const bytes name = media_name_to_wire(it.name, utf16);
        const uint8_t flags = static_cast<uint8_t>((it.file ? MEDIA_FLAG_FILE : 0) |
                                                   (k + 1 == items.size() ? MEDIA_FLAG_LAST : 0) |
                                                   (utf16 ? MEDIA_FLAG_UTF16 : 0));
        return media_record_encode(MEDIA_KIND_ITEM, static_cast<uint16_t>(k), flags, it.id, name.data(),
                                   name.size());
    }

    // The record answering one command payload, or nothing.
    bytes answer(const bytes& payload)
    {
        // ARG_HI and ARG_LO units before an EXEC set its argument: LIST_FOLDER reads the folder id
        // as (hi << 16) | lo, and NEXT_ITEM reads hi as the index last received.
        uint16_t hi = 0, lo = 0;
        for (const media_unit& u : media_units_parse(payload.data(), payload.size())) {
            if (u.op == MEDIA_OP_ARG_HI)
                hi = u.value;
            else if (u.op == MEDIA_OP_ARG_LO)
                lo = u.value;
            if (u.op != MEDIA_OP_EXEC)
                continue;
            if (u.value == MEDIA_EXEC_LIST_FOLDER) {
                ++folder_requests;
                const auto f = folders.find(static_cast<uint32_t>(hi) << 16 | lo);
                if (f == folders.end())
                    return {};
                open = f->second;
                // An empty folder gets an EMPTY record carrying LAST and the folder's id, so the
                // client is not left waiting for items.
                if (open->empty())
                    return media_record_encode(MEDIA_KIND_EMPTY, 0, MEDIA_FLAG_LAST, f->first, nullptr, 0);
                return record_of(*open, 0);
            }
            if (u.value == MEDIA_EXEC_NEXT_ITEM) {
                ++item_queries;
                // The query asks for item hi + 1: with hi = 2 in a three-item folder, 3 >= 3 and
                // nothing is answered.
                if (!open || static_cast<size_t>(hi) + 1 >= open->size())
                    return {};
                return record_of(*open, hi + 1u);
            }
        }
        return {};
    }
};

// Runs a media_ctx on a manual clock. Outgoing frames, console lines and events are kept as text
// or bytes so tests can compare whole sequences.
struct MediaTest : ::testing::Test {
    manual_clock clock;
    media_ctx m;
    std::vector<bytes> sent;             // payloads of the command-114 frames sent
    std::vector<std::string> lines;      // console
    std::vector<std::string> ev;         // events, as text
    std::vector<std::string> items;      // on_item: "folder/name"
    std::vector<int> firsts;             // on_item's first flag
    std::vector<int> done;               // on_scan_done: song count, end code

    void SetUp() override
    {
        clock.t = 100000;
        m.clock = &clock;
        // Checks that each frame is one whole valid frame for CMD_MEDIA, then keeps only the
        // payload between the header and the CRC.
        m.link_send = [this](const uint8_t* f, size_t n) {
            EXPECT_EQ(link_frame_at(f, n), n) << "not a whole valid frame";
            EXPECT_EQ(f[2], CMD_MEDIA);
            sent.emplace_back(f + LINK_HEADER, f + n - LINK_CRC);
            return 0;
        };
        m.console = [this](const char* line) { lines.emplace_back(line); };
        media_set_log_level(m, 3);
        media_init(m);
        media_events e;
        e.on_udisk_plugged = [this] { ev.push_back("udisk+"); };
        e.on_udisk_pulled = [this] { ev.push_back("udisk-"); };
        e.on_usb_audio_plugged = [this] { ev.push_back("audio+"); };
        e.on_usb_audio_pulled = [this] { ev.push_back("audio-"); };
        e.on_device = [this](int d) { ev.push_back("device " + std::to_string(d)); };
        e.on_state = [this](int s) { ev.push_back("state " + std::to_string(s)); };
        e.on_bt = [this](bool c, bool p) { ev.push_back("bt " + std::to_string(c) + std::to_string(p)); };
        e.on_progress = [this](int total, int cur, int mi, int s, int codec, bool rep) {
            ev.push_back("progress " + std::to_string(total) + " " + std::to_string(cur) + " " +
                         std::to_string(mi) + ":" + std::to_string(s) + " codec " + std::to_string(codec) +
                         (rep ? " one" : " all"));
        };
        e.on_time = [this](int s, int tm, int ts, uint32_t id, uint32_t other) {
            ev.push_back("time " + std::to_string(s) + " " + std::to_string(tm) + ":" + std::to_string(ts) +
                         " id " + std::to_string(id) + " " + std::to_string(other));
        };
        e.on_status = [this](const uint8_t*) { ev.push_back("status"); };
        e.on_item = [this](const media_node* f, const char* name, uint32_t, uint16_t, bool first) {
            items.push_back(std::string(f->name()) + "/" + name);
            firsts.push_back(first);
        };
        e.on_scan_done = [this](int count, int code) {
            done.push_back(count);
            done.push_back(code);
        };
        e.on_playing_file = [this](const char* name, uint32_t id, uint16_t index) {
            ev.push_back("playing " + std::string(name) + " " + std::to_string(id) + " " + std::to_string(index));
        };
        media_set_events(m, e);
    }

    // Cancels an unfinished scan first, so the check that every block was released also covers the
    // scan's blocks.
    void TearDown() override
    {
        if (media_is_scanning(m))
            media_scan_cancel(m);
        EXPECT_EQ(m.live_blocks, 0);
    }

    void status(const bytes& payload) { media_on_status(m, payload.data(), payload.size()); }
    void state_report(uint8_t usb, uint8_t device, uint8_t state, uint8_t p10 = 0, uint8_t p11 = 0)
    {
        // Sends a fixed status report whose first bytes carry the given usb, device and state
        // values.
        status({usb, device, state, 0, 0, 12, 0, 3, 0, 1, p10, p11});
    }
    // A record (or any bytes) in status-frame chunks of at most ten bytes.
    void stream(const bytes& b)
    {
        for (size_t at = 0; at < b.size(); at += MEDIA_CHUNK_MAX) {
            bytes p(MEDIA_STATUS_PAYLOAD, 0);
            p[0] = MEDIA_ITEM_CHUNK;
            const size_t n = std::min(MEDIA_CHUNK_MAX, b.size() - at);
            p[1] = static_cast<uint8_t>(n);
            std::copy(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n), p.begin() + 2);
            status(p);
        }
    }
    // Advances the clock before polling, so time-based work in media_poll sees the elapsed time.
    void poll(uint32_t ms = 20)
    {
        clock.advance(ms);
        media_poll(m);
    }
    bool logged(const std::string& text) const
    {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Polls, answering every request from the disk at once, until the scan
    // ends or the poll budget runs out. Returns the polls used.
    int scan(scripted_disk& disk, int budget = 100000)
    {
        size_t answered = sent.size();
        int polls = 0;
        if (!media_is_scanning(m))
            media_scan_start(m);
        while (media_is_scanning(m) && polls < budget) {
            for (; answered < sent.size(); ++answered)
                stream(disk.answer(sent[answered]));
            poll();
            ++polls;
        }
        return polls;
    }
};
