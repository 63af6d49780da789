// The device list's search on the private network of netns_lan_run.sh: how
// long one search takes with two kt40-mixer instances answering, and with a
// sender that never stops answering, beside the time the search's own rule
// gives (the first wait plus one quiet period; the overall limit); and the
// longest the window's event loop went without a turn meanwhile, which
// shows whether the window froze.
//
//   tests/integration/netns_lan_run.sh --xvfb build/bench/bench_device_list [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/core/app_options.h"
#include "app/ui/font_cache.h"
#include "app/res/res_volume.h"
#include "app/ui/pages/device_list.h"
#include "app/ui/ui_context.h"
#include "platform/discovery_search.h"
#include "tests/support/link_peer.h"
#include "tests/support/mixer_process.h"
#include "tests/support/test_lan.h"

namespace {

const discovery_match OURS{0xE002, 0x36, MODEL_TEXT};

// Hears the discovery request on the network's broadcast address, as the
// simulator does, and then answers from 10.77.0.1 every millisecond until
// stopped: a mixer that never falls quiet.
class flood {
public:
    flood()
    {
        listen_ = socket_on(TEST_LAN_BROADCAST, DISCOVERY_PORT);
        send_ = socket_on(TEST_LAN_FIRST, 0);
        thread_ = std::thread([this] { run(); });
    }
    ~flood()
    {
        stop_ = true;
        thread_.join();
        ::close(listen_);
        ::close(send_);
    }

private:
    static int socket_on(uint32_t address, uint16_t port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(address);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            std::perror("flood bind");
        return fd;
    }
    void run()
    {
        const bytes answer = make_frame(CMD_IDENTITY, {0, 0xE0, 0x02, 0x36, 0x01, 'F', 'l', 'o', 'o', 'd'});
        sockaddr_in to{};
        bool answering = false;
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, answering ? 1 : 20) > 0) {
                uint8_t buf[64];
                socklen_t tl = sizeof to;
                if (::recvfrom(listen_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&to), &tl) > 0)
                    answering = true;
            }
            if (answering)
                ::sendto(send_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    }
    int listen_ = -1, send_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct figures {
    std::vector<double> search_ms;
    double longest_gap_ms = 0;
};

// Opens the list, waits for its search to end, and notes how long the
// search took and the longest pause of the event loop meanwhile.
void one_search(figures& f)
{
    QElapsedTimer since_turn;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        f.longest_gap_ms = std::max(f.longest_gap_ms, since_turn.nsecsElapsed() / 1e6);
        since_turn.restart();
    });
    device_list_open();
    while (!device_list_box_get()->searching())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    since_turn.start();
    turns.start();
    while (device_list_box_get()->searching())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    turns.stop();
    device_list_close();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char* what, const figures& f, double rule_ms, size_t listed)
{
    const double m = median(f.search_ms);
    std::printf("%-34s median %6.1f ms  max %6.1f ms  rule %4.0f ms  ratio %.2f  listed %zu  longest event-loop gap %.1f ms\n",
                what, m, *std::max_element(f.search_ms.begin(), f.search_ms.end()), rule_ms, m / rule_ms, listed,
                f.longest_gap_ms);
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::string why;
    if (!in_test_lan(why)) {
        std::fprintf(stderr, "not inside netns_lan_run.sh (%s): nothing is sent\n", why.c_str());
        return 77;
    }
    QApplication app(argc, argv);
    res_mount();
    QWidget screen;
    screen.resize(1280, 800);
    font_set_screen(&screen);
    font_preload();
    steady_tick_clock clock;
    ui_init(&screen, &screen, clock);
    screen.show();

    mixer_process first, second;
    if (!first.start({"--bind", "10.77.0.1", "--name", "Stage Left"}) ||
        !second.start({"--bind", "10.77.0.2", "--ctl-port", "8089", "--name", "FOH"}, 8089)) {
        std::fprintf(stderr, "kt40-mixer did not start\n");
        return 1;
    }

    figures f;
    size_t listed = 0;
    device_list_hooks().search = [&](const std::atomic<bool>& cancel) {
        const auto t0 = std::chrono::steady_clock::now();
        FILE* null = std::fopen("/dev/null", "w");
        std::vector<discovery_entry> found = discovery_run({TEST_LAN_BROADCAST}, OURS, clock, cancel, null);
        std::fclose(null);
        f.search_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        listed = found.size();
        return found;
    };

    for (int i = 0; i < runs; ++i)
        one_search(f);
    report("two mixers answering", f, DISCOVERY_FIRST_WAIT_MS + DISCOVERY_QUIET_MS, listed);

    f = {};
    {
        flood never_quiet;
        for (int i = 0; i < runs; ++i)
            one_search(f);
    }
    report("and one that never stops", f, DISCOVERY_LIMIT_MS, listed);
    device_list_hooks() = {};
    return 0;
}
