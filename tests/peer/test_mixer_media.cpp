// The simulator's media player driven frame by frame: the folder listing by
// the item protocol, ids, status frames and the commands that change them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/media/media_record.h"
#include "app/media/media_wire.h"
#include "app/protocol/link_frame.h"
#include "app/util/ring_buf.h"
#include "peer/mixer_ctl.h"
#include "peer/mixer_peer.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

// One status frame captured from the peer's send hooks, with its link framing stripped. For
// `send_others`, `to` holds the client that was excluded, not a receiver.
struct out_frame {
    int to;   // a client, or ALL_CLIENTS
    bytes payload;
};

// A peer on a factory-reset state whose outgoing frames go into `out` rather than onto a link.
// `peer` is declared after `state` and `opt` because it is built with references to both, so they
// must already exist.
struct MediaPeerTest : ::testing::Test {
    fs::path dir;
    mixer_options opt;
    mixer_state state;
    mixer_peer peer{state, opt};
    std::vector<out_frame> out;

    void SetUp() override
    {
        // `mkdtemp` rewrites the `XXXXXX` in place, so the template has to be a writable array
        // rather than a string literal.
        char t[] = "/tmp/kt40-mixer-media-XXXXXX";
        dir = mkdtemp(t);
        // The root holds three files and two folders. `A sub` has `x.wav` and `notes.txt`; `empty`
        // has only a hidden `.doc`. The listing and file-count tests depend on exactly this tree.
        file("b.mp3", 16000);          // one second of MP3
        file("A sub/x.wav", 176400 * 3);
        file("A sub/notes.txt");
        file("empty/.hidden.doc");
        file("中文.FLAC");
        file("z.mp3", 32000);
        mixer_state_factory(state, "unnamed");
        // Both hooks go through `take`, so every frame the peer sends is checked before it is
        // kept.
        peer.send = [this](int c, const bytes& f) { take(c, f); };
        peer.send_others = [this](int except, const bytes& f) { take(except, f); };
        // The folder is set before `mixer_media_plug`, which reads the disk from it.
        peer.media.dir = dir.string();
        std::string err;
        ASSERT_TRUE(mixer_media_plug(peer.media, mixer_media_io_of(peer), err)) << err;
    }
    void TearDown() override { fs::remove_all(dir); }

    void file(const std::string& rel, size_t size = 0)
    {
        fs::create_directories((dir / rel).parent_path());
        // Parent folders are created first, so paths with subfolders work. A size of 0 leaves an
        // empty file.
        std::ofstream(dir / rel, std::ios::binary) << std::string(size, 'x');
    }
    void take(int to, const bytes& f)
    {
        // Each frame must decode as exactly one link frame of the fixed status size with command
        // `CMD_MEDIA_STATUS`. The kept payload drops the three leading and two trailing framing
        // bytes.
        ASSERT_EQ(link_frame_at(f.data(), f.size()), f.size());
        ASSERT_EQ(f.size(), MEDIA_STATUS_FRAME);
        ASSERT_EQ(f[2], CMD_MEDIA_STATUS);
        out.push_back({to, bytes(f.begin() + 3, f.end() - 2)});
    }
    void command(int client, const bytes& units)
    {
        // The buffer is sized for the payload plus the smallest frame, then cut to the length
        // `link_encode` returns, so the handler sees one exact frame.
        bytes f(units.size() + LINK_MIN_FRAME);
        f.resize(link_encode(CMD_MEDIA, units.data(), units.size(), f.data()));
        mixer_handle_frame(peer, client, f.data(), f.size());
    }
    // A single unit from client 1, the client these tests use for transport keys.
    void op(uint8_t code, uint16_t value = 0)
    {
        bytes u;
        media_unit_put(u, code, value);
        command(1, u);
    }
    // The records carried by the chunks sent so far (and forgets them).
    std::vector<media_item_record> records()
    {
        // Chunk payloads carry their length in byte 1 and data from byte 2. They are joined in
        // send order, and whole records are taken until `media_record_take` returns 0. The final
        // check fails if a partial record is left over. Non-chunk frames are dropped by the clear
        // as well.
        ring_buf_ptr fifo(ring_buf_create(4096, false));
        for (const out_frame& f : out)
            if (f.payload[0] == MEDIA_ITEM_CHUNK) {
                EXPECT_LE(f.payload[1], MEDIA_CHUNK_MAX);
                ring_buf_write(fifo.get(), f.payload.data() + 2, f.payload[1]);
            }
        out.clear();
        std::vector<media_item_record> rs;
        uint8_t raw[MEDIA_RECORD_MAX];
        while (size_t n = media_record_take(fifo.get(), raw)) {
            rs.emplace_back();
            media_record_decode(raw, n, rs.back());
        }
        EXPECT_EQ(ring_buf_used(fifo.get()), 0);
        return rs;
    }
    media_item_record one_record()
    {
        auto rs = records();
        EXPECT_EQ(rs.size(), 1u);
        // An empty default record is returned when nothing came, so a failed count does not also
        // index an empty vector.
        return rs.empty() ? media_item_record{} : rs[0];
    }
    bytes last_state_report()
    {
        // Scans newest first for a payload without the `MEDIA_SPECIAL` bit, i.e. a plain state
        // report rather than a chunk or time report.
        for (auto it = out.rbegin(); it != out.rend(); ++it)
            if (!(it->payload[0] & MEDIA_SPECIAL))
                return it->payload;
        return {};
    }
};

TEST_F(MediaPeerTest, FoldersAreListedItemByItemInNameOrder)
{
    // Folder id 0 lists the root. Each further item is asked for by the previous item's index
    // until one is marked last.
    command(3, media_id_command(MEDIA_EXEC_LIST_FOLDER, 0));
    std::vector<media_item_record> listing{one_record()};
    while (!listing.back().is_last) {
        command(3, media_next_item_command(listing.back().index));
        listing.push_back(one_record());
    }
    ASSERT_EQ(listing.size(), 5u);   // notes and other files are not listed
    // The expected order matches byte-wise name order: `A` (0x41) sorts before `b`, and the UTF-8
    // bytes of `中` sort after `z`. Folders and files are interleaved. Only the Chinese name is
    // sent as UTF-16.
    const char* names[] = {"A sub", "b.mp3", "empty", "z.mp3", "中文.FLAC"};
    for (size_t k = 0; k < listing.size(); ++k) {
        const media_item_record& r = listing[k];
        EXPECT_EQ(r.kind, MEDIA_KIND_ITEM);
        EXPECT_EQ(r.index, k);
        EXPECT_STREQ(r.name, names[k]);
        EXPECT_EQ(r.utf16, k == 4) << names[k];
        EXPECT_EQ(r.is_file, k == 1 || k >= 3) << names[k];
        EXPECT_EQ(r.is_last, k == 4);
        EXPECT_NE(r.id, 0u);
    }
    // Past the last item there is no answer.
    command(3, media_next_item_command(4));
    EXPECT_TRUE(records().empty());

    // A folder without audio files answers that it is empty.
    command(3, media_id_command(MEDIA_EXEC_LIST_FOLDER, listing[2].id));
    const media_item_record empty = one_record();
    EXPECT_EQ(empty.kind, MEDIA_KIND_EMPTY);
    EXPECT_TRUE(empty.is_last);
    // Each client lists its own folder.
    command(4, media_id_command(MEDIA_EXEC_LIST_FOLDER, listing[0].id));
    EXPECT_STREQ(one_record().name, "x.wav");
    command(3, media_id_command(MEDIA_EXEC_LIST_FOLDER, 0x7777));   // no such folder
    EXPECT_TRUE(records().empty());
}

TEST_F(MediaPeerTest, IdsComeFromThePathAndStayTheSame)
{
    media_disk again;
    std::string err;
    // Reading the same folder again must give the same id for every item, folder by folder.
    ASSERT_TRUE(media_disk_read(dir.string(), again, err));
    ASSERT_EQ(again.folders.size(), peer.media.disk.folders.size());
    for (size_t f = 0; f < again.folders.size(); ++f)
        for (size_t k = 0; k < again.folders[f].items.size(); ++k)
            EXPECT_EQ(again.folders[f].items[k].id, peer.media.disk.folders[f].items[k].id);
    // A new file elsewhere leaves the others' ids alone.
    file("A sub/y.mp3");
    ASSERT_TRUE(media_disk_read(dir.string(), again, err));
    // `folders[0].items[1]` is the root's `b.mp3`; adding `A sub/y.mp3` must not change it.
    EXPECT_EQ(again.folders[0].items[1].id, peer.media.disk.folders[0].items[1].id);
    EXPECT_EQ(again.files.size(), 5u);
    // File numbers start at 1: root files 1–3 (`b`, `z`, `中文`), then `A sub/x.wav` at 4, `y.mp3`
    // at 5.
    EXPECT_EQ(media_disk_file_path(again, 1), "b.mp3");   // walk order: the root's files first
    EXPECT_EQ(media_disk_file_path(again, 4), "A sub/x.wav");
    EXPECT_FALSE(media_disk_read((dir / "missing").string(), again, err));
}

TEST_F(MediaPeerTest, StatusFramesGoToEveryClientAtASteadyRate)
{
    // The first tick reports at once to all clients; bytes 5–6 give the file count, little-endian.
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 1000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, ALL_CLIENTS);
    const bytes p = out[0].payload;
    EXPECT_EQ(p[0], MEDIA_USB_DISK);
    EXPECT_EQ(p[1], MEDIA_DEV_UDISK);
    EXPECT_EQ(p[2], MEDIA_STATE_IDLE);
    EXPECT_EQ(le16(&p[5]), 4);   // files on the disk
    out.clear();
    // One millisecond short of the period sends nothing. Exactly the period sends one report, so
    // the boundary is inclusive.
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 1000 + MIXER_MEDIA_STATUS_MS - 1);
    EXPECT_TRUE(out.empty());
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 1000 + MIXER_MEDIA_STATUS_MS);
    EXPECT_EQ(out.size(), 1u);

    // Pulled: no disk and no device; plugged again: the folder is read anew.
    mixer_media_pull(peer.media, mixer_media_io_of(peer));
    // After a pull, the report shows no disk and no device.
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 1600);
    EXPECT_EQ(last_state_report()[0], 0);
    EXPECT_EQ(last_state_report()[1], MEDIA_DEV_NONE);
    file("new.wav");
    std::string err;
    // Plugging again rereads the folder, so `new.wav` raises the count from 4 to 5.
    ASSERT_TRUE(mixer_media_plug(peer.media, mixer_media_io_of(peer), err));
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 1700);
    EXPECT_EQ(last_state_report()[0], MEDIA_USB_DISK);
    EXPECT_EQ(le16(&last_state_report()[5]), 5);
}

TEST_F(MediaPeerTest, TransportKeysChangeWhatTheStatusReports)
{
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 0);
    // Play starts at file 1, `b.mp3`, and sends a `PLAYING` record naming it.
    op(MEDIA_OP_PLAY);
    const auto playing = records();   // the mixer names the file it now plays
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].kind, MEDIA_KIND_PLAYING);
    EXPECT_STREQ(playing[0].name, "b.mp3");
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 500);
    bytes p = last_state_report();
    EXPECT_EQ(p[2], MEDIA_STATE_PLAYING);
    // Bytes 7–8 hold the file number; byte 11 holds the codec in its high nibble.
    EXPECT_EQ(le16(&p[7]), 1);
    EXPECT_EQ(p[11], MEDIA_CODEC_MP3 << 4);
    bool time_report = false;
    for (const out_frame& f : out)
        if (f.payload[0] == MEDIA_TIME_REPORT) {
            time_report = true;
            // `b.mp3` is 16000 bytes, which the fixture treats as one second. Bytes 4–7 carry the
            // record's id, big-endian.
            EXPECT_EQ(f.payload[3], 1);   // one second long
            EXPECT_EQ(be32(&f.payload[4]), playing[0].id);
        }
    EXPECT_TRUE(time_report);

    op(MEDIA_OP_REPEAT);
    op(MEDIA_OP_PAUSE);
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 1000);
    p = last_state_report();
    EXPECT_EQ(p[2], MEDIA_STATE_PAUSED);
    // Repeat-one shares byte 11 with the codec nibble. The second repeat press is not checked,
    // because later reports never read byte 11.
    EXPECT_EQ(p[11], MEDIA_CODEC_MP3 << 4 | MEDIA_REPEAT_ONE);
    op(MEDIA_OP_REPEAT);

    // Prev from file 1 wraps to file 4. Two nexts then go 4 → 1 → 2, and the paused player is
    // playing again.
    op(MEDIA_OP_PREV);   // from the first file back to the last
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 1500);
    EXPECT_EQ(le16(&last_state_report()[7]), 4);
    op(MEDIA_OP_NEXT);
    op(MEDIA_OP_NEXT);
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 2000);
    EXPECT_EQ(le16(&last_state_report()[7]), 2);
    EXPECT_EQ(last_state_report()[2], MEDIA_STATE_PLAYING);

    // A file plays to its end, then the next one starts.
    media_disk_item z = peer.media.disk.folders[0].items[3];
    ASSERT_EQ(z.name, "z.mp3");
    out.clear();
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 2000 + mixer_media_duration_ms(z));
    EXPECT_EQ(le16(&last_state_report()[7]), 3);
}

TEST_F(MediaPeerTest, PlayByIdSourcesRecorderAndBluetooth)
{
    // `folders[1]` is `A sub`; its `x.wav` is file 4, and the JSON shows its relative path.
    const uint32_t wav = peer.media.disk.folders[1].items[0].id;   // A sub/x.wav
    command(2, media_id_command(MEDIA_EXEC_PLAY_ID, wav));
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 0);
    EXPECT_EQ(le16(&last_state_report()[7]), 4);
    EXPECT_NE(mixer_media_json(peer.media).find("\"file\":\"A sub/x.wav\""), std::string::npos);

    // Record works on the recorder only; its time runs while recording.
    op(MEDIA_OP_RECORD);
    EXPECT_EQ(peer.media.state, MEDIA_STATE_PLAYING);
    op(MEDIA_OP_SRC_RECORD);
    op(MEDIA_OP_RECORD);
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 500);
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 62500);
    bytes p = last_state_report();
    EXPECT_EQ(p[1], MEDIA_DEV_RECORDER);
    EXPECT_EQ(p[2], MEDIA_STATE_RECORDING);
    EXPECT_EQ(p[9], 1);
    EXPECT_EQ(p[10], 2);
    // A second record press stops recording and leaves the player idle.
    op(MEDIA_OP_RECORD);
    EXPECT_EQ(peer.media.state, MEDIA_STATE_IDLE);

    // Bluetooth: p[10] = 0 connected, p[11] = 0 playing.
    op(MEDIA_OP_SRC_BT);
    op(MEDIA_OP_BT_TOGGLE);
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 63000);
    p = last_state_report();
    EXPECT_EQ(p[1], MEDIA_DEV_BT);
    EXPECT_EQ(p[10], 0);
    EXPECT_EQ(p[11], 0);

    // S/PDIF: the state byte carries the sub-input; a value past optical is refused.
    op(MEDIA_OP_SRC_SPDIF, 3);
    mixer_media_tick(peer.media, mixer_media_io_of(peer), 63500);
    p = last_state_report();
    EXPECT_EQ(p[1], MEDIA_DEV_SPDIF);
    EXPECT_EQ(p[2], SPDIF_OPTICAL);
    op(MEDIA_OP_SRC_SPDIF, 4);
    EXPECT_EQ(peer.media.spdif_sub, SPDIF_OPTICAL);
    op(MEDIA_OP_SRC_USB_AUDIO);
    EXPECT_EQ(peer.media.device, MEDIA_DEV_USB_AUDIO);
    // Sync needs no answer; it is counted.
    bytes sync;
    // Sync travels as an exec unit. It sends no frame and only bumps the sync counter.
    media_unit_put(sync, MEDIA_OP_EXEC, MEDIA_EXEC_SYNC);
    out.clear();
    command(1, sync);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(peer.media.counters.syncs, 1u);
}

TEST_F(MediaPeerTest, ControlPortShowsPlugsAndPulls)
{
    std::string a = mixer_ctl_execute(peer, "media");
    // `rfind(x, 0) == 0` checks that the text starts with `x`: an `ok` prefix followed by the JSON
    // state.
    EXPECT_EQ(a.rfind("ok {\"disk\":\"plugged\"", 0), 0u) << a;
    EXPECT_NE(a.find("\"files\":4"), std::string::npos) << a;
    EXPECT_NE(a.find("\"device_name\":\"u-disk\""), std::string::npos) << a;
    EXPECT_EQ(mixer_ctl_execute(peer, "media pull"), "ok pulled");
    EXPECT_NE(mixer_ctl_execute(peer, "media").find("\"disk\":\"pulled\""), std::string::npos);
    EXPECT_EQ(mixer_ctl_execute(peer, "media plug"), "ok plugged: 4 files");
    // `eject` is not a known subcommand, so the answer is the usage error.
    EXPECT_EQ(mixer_ctl_execute(peer, "media eject").rfind("error: usage", 0), 0u);

    mixer_state other_state;
    // A second peer whose media folder was never set reports no disk and refuses `plug`.
    mixer_peer no_disk{other_state, opt};
    EXPECT_NE(mixer_ctl_execute(no_disk, "media").find("\"disk\":\"none\""), std::string::npos);
    EXPECT_EQ(mixer_ctl_execute(no_disk, "media plug").rfind("error: no media folder", 0), 0u);
}

}  // namespace
