// A scan of kt40-mixer's USB disk (a generated folder tree) by the surface's
// media client: time per item and in all, the link bytes per item beside the
// fewest bytes one exchange needs (the request's units and the record, no
// framing), and the memory of the surface: the media client's live folder
// nodes at their peak and the resident size before and during the scan.
// Every empty folder costs the 100 ms hold after its answer. The surface's
// processor time per item is given beside the elapsed time: on a busy
// machine the elapsed time is mostly waiting to be scheduled. Over the paced
// serial line the time is also set beside the wire time of the bytes
// exchanged (128000 baud, 8N1; one request at a time, so request and answer
// never overlap).
//
//   bench_media_scan              every case below, each in a fresh process
//   bench_media_scan tcp N        one scan of an N-file disk over loopback TCP
//   bench_media_scan serial N     the same over a pty pair paced at 128000 baud
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/media_tree.h"
#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/surface_core.h"

namespace {

constexpr uint16_t TCP_PORT = 18687, UDP_PORT = 18686, CTL_PORT = 18688;
constexpr double WIRE_BAUD = 128000.0;

// Resident size now (VmRSS), in KiB.
long rss_kb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

// Processor time of this process so far (user and system), in seconds.
double cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return secs(u.ru_utime) + secs(u.ru_stime);
}

int one_scan(bool serial, size_t files)
{
    media_tree tree(files);
    const size_t expected = tree.walk().size();
    const size_t folders = tree.folder_count();
    pty_pair line;
    mixer_process mixer;
    std::vector<std::string> args = {"--reset", "--media-dir", tree.root(), "--ctl-port", std::to_string(CTL_PORT)};
    if (serial) {
        args.insert(args.end(), {"--serial", line.a(), "--pace"});
    } else {
        args.insert(args.end(), {"--tcp-port", std::to_string(TCP_PORT), "--udp-port", std::to_string(UDP_PORT)});
    }
    if ((serial && !line.ok()) || !mixer.start(args, CTL_PORT)) {
        std::fprintf(stderr, "cannot start kt40-mixer\n");
        return 1;
    }
    link_port_config cfg;
    cfg.tcp_port = TCP_PORT;
    cfg.udp_port = UDP_PORT;
    surface_core s(serial ? TRANSPORT_SERIAL : TRANSPORT_TCP, cfg, serial ? line.b().c_str() : nullptr);
    media_ctx& m = s.app.media;

    // The full read comes first, so that the scan has the link to itself.
    if (!s.run_until([&] { return s.read_finished() && media_usb_state(m) == MEDIA_USB_DISK; },
                     std::chrono::seconds(60))) {
        std::fprintf(stderr, "no link or no disk\n");
        return 1;
    }
    uint64_t requests = 0, sent = 0, received = 0, record_bytes = 0, unit_bytes = 0;
    int peak_nodes = 0;
    size_t seen = 0;
    int code = -1;
    auto send = m.link_send;
    m.link_send = [&](const uint8_t* f, size_t n) {
        ++requests;
        sent += n;
        unit_bytes += n - LINK_MIN_FRAME;
        return send(f, n);
    };
    auto frame = s.app.engine.hooks.media_frame;
    s.app.engine.hooks.media_frame = [&](const uint8_t* p, size_t n) {
        if (n == MEDIA_STATUS_PAYLOAD && p[0] == MEDIA_ITEM_CHUNK) {
            received += MEDIA_STATUS_FRAME;
            record_bytes += p[1] <= MEDIA_CHUNK_MAX ? p[1] : 0;
        }
        frame(p, n);
    };
    long rss_peak = 0;
    uint64_t polls = 0;
    auto poll = s.app.engine.hooks.media_poll;
    s.app.engine.hooks.media_poll = [&] {
        poll();
        peak_nodes = std::max(peak_nodes, media_live_blocks(m));
        if (++polls % 16 == 0)
            rss_peak = std::max(rss_peak, rss_kb());
    };
    m.events.on_item = [&](const media_node*, const char*, uint32_t, uint16_t, bool) { ++seen; };
    m.events.on_scan_done = [&](int, int c) { code = c; };

    const long rss_before = rss_kb();
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = cpu_seconds();
    media_scan_start(m);
    const bool ok = s.run_until([&] { return code >= 0; }, std::chrono::seconds(600));
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpu_seconds() - cpu0;
    rss_peak = std::max(rss_peak, rss_kb());
    if (!ok || code != MEDIA_SCAN_COMPLETE || seen != expected) {
        std::fprintf(stderr, "scan failed: code %d, %zu of %zu files\n", code, seen, expected);
        return 1;
    }
    const double items = static_cast<double>(requests);
    std::printf("%-7s %5zu files %4zu folders: %6.2f s, %6.3f ms/item (%llu items); link %5.1f bytes/item, "
                "fewest %5.1f (x%.2f)",
                serial ? "serial" : "tcp", seen, folders, secs, secs * 1000 / items,
                static_cast<unsigned long long>(requests), static_cast<double>(sent + received) / items,
                static_cast<double>(unit_bytes + record_bytes) / items,
                static_cast<double>(sent + received) / static_cast<double>(unit_bytes + record_bytes));
    if (serial) {
        // The pty paces only the mixer's direction; a real line carries the
        // requests too, one at a time.
        const double answers = static_cast<double>(received) * 10.0 / WIRE_BAUD;
        const double both = static_cast<double>(sent + received) * 10.0 / WIRE_BAUD;
        std::printf("\n        wire time of the answers %.2f s (time x%.2f), of both ways %.2f s (x%.2f)", answers,
                    secs / answers, both, secs / both);
    }
    std::printf("\n        surface processor time %.3f ms/item", cpu * 1000 / items);
    std::printf("\n        peak folder nodes %d; RSS %ld KiB before the scan, at most %ld KiB during it\n", peak_nodes,
                rss_before, rss_peak);
    return 0;
}

// Runs one case in a child process, so that each peak RSS is its own.
int child(const char* self, const char* kind, size_t files)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string n = std::to_string(files);
        execl(self, self, kind, n.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 3)
        return one_scan(std::strcmp(argv[1], "serial") == 0, static_cast<size_t>(std::atol(argv[2])));
    int rc = 0;
    rc |= child("/proc/self/exe", "tcp", 200);
    rc |= child("/proc/self/exe", "tcp", 2000);
    rc |= child("/proc/self/exe", "serial", 2000);
    return rc;
}
