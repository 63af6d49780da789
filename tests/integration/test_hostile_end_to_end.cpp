// A hostile mixer at the far end of the link, against the real window: it
// answers the reads as a mixer does, then floods the hotspot dialog with
// 10 000 hotspot names and the panel with 20 000 random key events. The
// window must keep answering and its memory stay bounded.
//
// How "answering" is judged: a 5 ms timer on the main thread ticks while the
// flood is handled, and the main thread's own CPU time between two ticks is
// the work the program did without returning to its event loop. That time
// must stay within 100 ms. Thread CPU time does not grow when a loaded
// machine makes the thread wait for a core, so a busy machine cannot fail
// the test; a program that handles a whole flood in one go does, on any
// machine. The wall-clock gaps are printed beside it for comparison.
#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <thread>
#include <unistd.h>

#include "app/protocol/net_settings.h"
#include "app/protocol/panel_surface.h"
#include "app/ui/pages/hotspot_dialog.h"
#include "app/ui/pages/network_page.h"
#include "settings_run.h"
#include "tests/support/test_mixer.h"

namespace {

constexpr int HOTSPOT_NAMES = 10000;
constexpr int KEY_EVENTS = 20000;
constexpr int64_t WORK_BETWEEN_TICKS_MAX_MS = 100;
constexpr long RSS_GROWTH_MAX_KB = 64 * 1024;   // the flood itself is a few MB of frames

int64_t thread_cpu_us()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

int64_t wall_us()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long rss_kb()
{
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The longest stretches of main-thread work and of wall time between two
// ticks of a 5 ms timer, while it runs.
class loop_watch {
public:
    loop_watch()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        first_cpu_ = last_cpu_ = thread_cpu_us();
        last_wall_ = wall_us();
        timer_.start();
    }
    int64_t max_work_ms() const { return max_cpu_us_ / 1000; }
    // All main-thread work since the watch started.
    int64_t total_work_ms() const { return (thread_cpu_us() - first_cpu_) / 1000; }
    int64_t max_wall_ms() const { return max_wall_us_ / 1000; }

private:
    void tick()
    {
        const int64_t cpu = thread_cpu_us(), wall = wall_us();
        max_cpu_us_ = std::max(max_cpu_us_, cpu - last_cpu_);
        max_wall_us_ = std::max(max_wall_us_, wall - last_wall_);
        last_cpu_ = cpu;
        last_wall_ = wall;
    }
    QTimer timer_;
    int64_t first_cpu_ = 0, last_cpu_ = 0, last_wall_ = 0, max_cpu_us_ = 0, max_wall_us_ = 0;
};

struct HostileEndToEnd : SettingsEndToEnd {
    std::unique_ptr<test_mixer> peer;

    void start_mixer() override
    {
        peer = std::make_unique<test_mixer>(test_mixer::mode::tcp, 8087);
        ASSERT_TRUE(peer->ok());
    }
    void TearDown() override
    {
        peer.reset();
        SettingsEndToEnd::TearDown();
    }

    // Sends frames from a thread of its own, so that the test's thread (the
    // window's) does nothing but handle them; then a marker report whose
    // arrival says that everything before it was handled.
    void flood(const std::vector<bytes>& frames, uint16_t marker)
    {
        std::thread feeder([&] {
            for (const bytes& f : frames)
                peer->push(f);
            peer->push(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{ID_MARKER, marker}})));
        });
        const bool handled = QTest::qWaitFor([marker] { return param_get(ui_core()->store, ID_MARKER) == marker; },
                                             READ_WAIT_MS);
        feeder.join();
        // What the surface sent meanwhile is of no interest here.
        peer->with_state([](test_mixer_state& s) { s.received.clear(); });
        ASSERT_TRUE(handled) << "the surface never got to the end of the flood";
    }

    // An input's fader: a value nothing else in the test touches.
    static constexpr param_id ID_MARKER = 72;
};

std::vector<bytes> hotspot_frames()
{
    std::vector<bytes> frames;
    std::mt19937 rng(38);
    bytes names{0};
    for (int k = 0; k < HOTSPOT_NAMES; ++k) {
        // Every tenth name repeats one said before.
        const int n = k % 10 == 9 ? static_cast<int>(rng() % static_cast<unsigned>(k)) : k;
        const std::string name = "Hotspot " + std::to_string(n);
        if (names.size() + name.size() + 1 > LINK_PAYLOAD_MAX) {
            frames.push_back(make_frame(CMD_NETWORK, names));
            names = {0};
        }
        names.insert(names.end(), name.begin(), name.end());
        names.push_back(0);
        ++names[0];
    }
    frames.push_back(make_frame(CMD_NETWORK, names));
    return frames;
}

std::vector<bytes> key_frames()
{
    std::vector<bytes> frames;
    std::mt19937 rng(96);
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    for (int k = 0; k < KEY_EVENTS; ++k) {
        const uint16_t key = static_cast<uint16_t>(rng() % 128);
        pairs.emplace_back(PANEL_ID_KEY, static_cast<uint16_t>(key | (rng() % 4 == 0 ? PANEL_LONG_PRESS : 0)));
        if (pairs.size() == 60) {
            frames.push_back(make_frame(CMD_PANEL_EVENTS, pairs_payload(pairs)));
            pairs.clear();
        }
    }
    if (!pairs.empty())
        frames.push_back(make_frame(CMD_PANEL_EVENTS, pairs_payload(pairs)));
    return frames;
}

TEST_F(HostileEndToEnd, HotspotNamesAndPanelKeyFloodsLeaveTheWindowAnswering)
{
    run_surface([this](main_window&) {
        open_entry(3);
        network_record* r = network_page_record();
        ASSERT_NE(r, nullptr);
        QTest::mouseClick(r->sta_mode, Qt::LeftButton);
        QTest::mouseClick(r->hotspots, Qt::LeftButton);
        hotspot_dialog_widgets* h = hotspot_dialog();
        ASSERT_TRUE(h && h->dialog->isVisible());
        const long rss_before = rss_kb();

        {
            loop_watch watch;
            flood(hotspot_frames(), 1);
            std::fprintf(stderr,
                         "%d hotspot names: main-thread work between ticks at most %lld ms (wall %lld ms), "
                         "%lld ms in all\n",
                         HOTSPOT_NAMES, static_cast<long long>(watch.max_work_ms()),
                         static_cast<long long>(watch.max_wall_ms()), static_cast<long long>(watch.total_work_ms()));
            EXPECT_LE(watch.max_work_ms(), WORK_BETWEEN_TICKS_MAX_MS);
        }
        EXPECT_EQ(h->list->count(), static_cast<int>(HOTSPOT_LIST_MAX));
        EXPECT_TRUE(h->cut_note->isVisible());

        {
            loop_watch watch;
            flood(key_frames(), 2);
            std::fprintf(stderr,
                         "%d panel key events: main-thread work between ticks at most %lld ms (wall %lld ms), "
                         "%lld ms in all\n",
                         KEY_EVENTS, static_cast<long long>(watch.max_work_ms()),
                         static_cast<long long>(watch.max_wall_ms()), static_cast<long long>(watch.total_work_ms()));
            EXPECT_LE(watch.max_work_ms(), WORK_BETWEEN_TICKS_MAX_MS);
        }
        const long growth = rss_kb() - rss_before;
        std::fprintf(stderr, "resident memory grew by %ld kB\n", growth);
        EXPECT_LE(growth, RSS_GROWTH_MAX_KB);
        EXPECT_LE(h->list->count(), static_cast<int>(HOTSPOT_LIST_MAX));
    });
}

}  // namespace
