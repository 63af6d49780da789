// A long run of the surface's core against kt40-mixer on a lossy line: the
// brief page's meter polling the whole time, values moved at both ends (fader
// drags, single values anywhere in the table, channel names at the surface;
// single values and fader drags at the simulator, now and then on an id the
// surface has just written), then a settle and a comparison of every value
// and channel name at the two ends. The surface's memory (VmRSS) is sampled
// as a series; CPU time of both processes is reported.
//
// "No value differs" means: after the settle both ends hold the same value
// for every id (the meters, which move on their own, and the media-player
// claim ids, which the mixer answers per client, are left out). On top, an
// id whose last write came from one end alone (the other end did not write
// it within CONTENDED_MS) must hold that write's value at both ends: a lost
// edit is a fault even when the two ends agree. When both ends wrote the same
// id within CONTENDED_MS of each other, either value may win; they must agree.
//
//   bench_soak [--minutes N] [--drop F] [--seed N] [--sample-seconds N] [--tcp]
//
// The default line is UDP, the link a surface with default settings uses.
// Run it in a private network namespace (tests/integration/netns_run.sh):
// it uses fixed loopback ports.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <cjson/cJSON.h>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "peer/mixer_ctl.h"
#include "tests/support/mixer_process.h"
#include "tests/support/surface_core.h"

namespace {

using steady = std::chrono::steady_clock;
constexpr mixer_ports PORTS{18787, 18786, 18788};
constexpr uint16_t CTL_PORT = PORTS.ctl;
constexpr uint32_t METER_REQUEST_MS = 50;   // the brief page's meter request timer
constexpr auto CONTENDED_MS = std::chrono::milliseconds(2000);
constexpr auto DRAG_STEP = std::chrono::milliseconds(20);   // pointer events of a drag
constexpr int DRAG_STEPS = 25;
constexpr auto SETTLE_QUIET = std::chrono::seconds(3);

// The strips of the brief page that have meters: (type, channel).
constexpr std::pair<int, int> BRIEF_METER_STRIPS[] = {
    {CHAN_INPUT, 0},  {CHAN_INPUT, 1},  {CHAN_INPUT, 2},  {CHAN_INPUT, 3},  {CHAN_INPUT, 4},
    {CHAN_INPUT, 5},  {CHAN_INPUT, 6},  {CHAN_INPUT, 7},  {CHAN_INPUT, 8},  {CHAN_INPUT, 9},
    {CHAN_INPUT, 10}, {CHAN_INPUT, 11}, {CHAN_INPUT, 12}, {CHAN_INPUT, 24}, {CHAN_FX, 0},
    {CHAN_FX, 1},     {CHAN_OUTPUT, 0}, {CHAN_OUTPUT, 1}, {CHAN_OUTPUT, 2}, {CHAN_OUTPUT, 3},
    {CHAN_OUTPUT, 4}, {CHAN_OUTPUT, 5}, {CHAN_OUTPUT, 8}};

constexpr param_id ID_FACTORY_RESET_TRIGGER = 56;
constexpr param_id ID_SCENE_NOW = 2196;
constexpr param_id ID_FX_PROGRAMS[] = {ID_FX_PROGRAM, ID_FX_PROGRAM + 1};
constexpr param_id CLAIM_FIRST = 2497, CLAIM_LAST = 2505, ID_DEVICE_LOCK = 2506;

// Ids neither end writes as a plain value: the heartbeat, the meters, the
// factory reset trigger, the current scene (a change makes the surface read
// everything again), the effect programs (the mixer loads three more values),
// the media-player claim and the device lock (the mixer answers per client,
// or refuses writes).
bool writable(param_id id)
{
    if (id <= ID_METER_LAST || id == ID_FACTORY_RESET_TRIGGER || id == ID_SCENE_NOW)
        return false;
    if (std::find(std::begin(ID_FX_PROGRAMS), std::end(ID_FX_PROGRAMS), id) != std::end(ID_FX_PROGRAMS))
        return false;
    return id < CLAIM_FIRST || id > ID_DEVICE_LOCK;
}

// Left out of the comparison: they differ by design.
bool compared(param_id id) { return !param_is_meter(id) && (id < CLAIM_FIRST || id > CLAIM_LAST); }

const char* const NAME_WORDS[] = {"Kick", "Snare", "人声", "主唱", "鼓", "Bass", "Gtr L", "键盘", "Pad", "伴唱"};

enum class end { surface, mixer };

struct write_event {
    steady::time_point at;
    uint16_t value = 0;
    bool made = false;
};

// The last write of every id at each end, for the lost-edit check. Fixed
// arrays, so that the log does not grow in the RSS being measured.
struct write_log {
    std::mutex lock;
    std::array<std::array<write_event, 2>, PARAM_COUNT> last{};   // by id, by end
    std::array<std::pair<steady::time_point, param_id>, 64> recent_surface{};   // a ring
    size_t recent_next = 0;
    uint64_t surface_writes = 0, mixer_writes = 0, contended = 0;

    void add(param_id id, end by, uint16_t value)
    {
        std::lock_guard<std::mutex> g(lock);
        const auto now = steady::now();
        last[id][static_cast<size_t>(by)] = {now, value, true};
        if (by == end::surface) {
            ++surface_writes;
            recent_surface[recent_next++ % recent_surface.size()] = {now, id};
        } else {
            ++mixer_writes;
        }
    }
    // An id the surface wrote within the last second, if any.
    bool recent(param_id& out, std::mt19937& rng)
    {
        std::lock_guard<std::mutex> g(lock);
        const auto cut = steady::now() - std::chrono::seconds(1);
        std::array<param_id, 64> ids{};
        size_t n = 0;
        for (size_t k = 0; k < std::min(recent_next, recent_surface.size()); ++k)
            if (recent_surface[k].first >= cut)
                ids[n++] = recent_surface[k].second;
        if (n == 0)
            return false;
        out = ids[std::uniform_int_distribution<size_t>(0, n - 1)(rng)];
        return true;
    }
};

uint16_t random_value(param_id id, std::mt19937& rng)
{
    const int kind = param_kind_of(id);
    const value_kind_row& row = kind_row_of(kind);
    const double lo = static_cast<double>(row.min) / row.scale, hi = static_cast<double>(row.max) / row.scale;
    return value_encode(kind, std::uniform_real_distribution<double>(lo, hi)(rng));
}

param_id random_writable(std::mt19937& rng)
{
    for (;;) {
        const auto id = static_cast<param_id>(std::uniform_int_distribution<int>(0, PARAM_COUNT - 1)(rng));
        if (writable(id))
            return id;
    }
}

param_id random_fader(std::mt19937& rng)
{
    static const std::pair<int, int> kinds[] = {{CHAN_INPUT, 26}, {CHAN_FX, 2}, {CHAN_OUTPUT, 10}, {CHAN_DCA, 8}};
    const auto& [type, count] = kinds[std::uniform_int_distribution<size_t>(0, 3)(rng)];
    return param_id_of(type, std::uniform_int_distribution<int>(0, count - 1)(rng), CODE_FADER);
}

// The values of a drag from one end of the fader's travel towards the other.
std::vector<uint16_t> drag_values(param_id id, std::mt19937& rng)
{
    const int kind = param_kind_of(id);
    const value_kind_row& row = kind_row_of(kind);
    const double lo = static_cast<double>(row.min) / row.scale, hi = static_cast<double>(row.max) / row.scale;
    std::uniform_real_distribution<double> at(lo, hi);
    const double from = at(rng), to = at(rng);
    std::vector<uint16_t> out;
    for (int k = 1; k <= DRAG_STEPS; ++k)
        out.push_back(value_encode(kind, from + (to - from) * k / DRAG_STEPS));
    return out;
}

long rss_kib()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

double cpu_seconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool ctl(const std::string& line, std::string& answer)
{
    return mixer_ctl_request(CTL_PORT, line, answer) && answer.rfind("ok ", 0) == 0;
}

// The simulator's end of the script: single values anywhere, now and then on
// an id the surface has just written, and fader drags.
void mixer_script(std::atomic<bool>& stop, write_log& log, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pause(0.3, 1.5);
    auto next_drag = steady::now() + std::chrono::milliseconds(static_cast<int>(5000 + 5000 * pause(rng) / 1.5));
    const auto set = [&](param_id id, uint16_t v) {
        std::string answer;
        if (ctl("set " + std::to_string(id) + " " + std::to_string(v), answer))
            log.add(id, end::mixer, v);
        else
            std::fprintf(stderr, "ctl set failed: %s\n", answer.c_str());
    };
    while (!stop) {
        std::this_thread::sleep_for(std::chrono::duration<double>(pause(rng)));
        if (stop)
            break;
        param_id id = 0;
        const bool contend = std::uniform_int_distribution<int>(0, 3)(rng) == 0 && log.recent(id, rng);
        if (contend) {
            std::lock_guard<std::mutex> g(log.lock);
            ++log.contended;
        } else {
            id = random_writable(rng);
        }
        set(id, random_value(id, rng));
        if (steady::now() >= next_drag) {
            const param_id fader = random_fader(rng);
            for (uint16_t v : drag_values(fader, rng)) {
                set(fader, v);
                std::this_thread::sleep_for(DRAG_STEP);
            }
            next_drag = steady::now() + std::chrono::milliseconds(static_cast<int>(5000 + 5000 * pause(rng) / 1.5));
        }
    }
}

// Every value whose id was changed by a param_set (the link rules write
// partners too), recorded as the surface's writes.
void surface_set(surface_core& s, write_log& log, param_id id, uint16_t value)
{
    static std::array<uint16_t, PARAM_COUNT> before;
    std::copy(std::begin(s.app.store.values), std::end(s.app.store.values), before.begin());
    param_set(s.app.store, id, value);
    for (uint32_t k = 0; k < PARAM_COUNT; ++k)
        if (k == id || s.app.store.values[k] != before[k])
            log.add(static_cast<param_id>(k), end::surface, s.app.store.values[k]);
}

bool parse_array(const std::string& json, const std::function<void(int, const cJSON*)>& each)
{
    cJSON* a = cJSON_Parse(json.c_str());
    if (!cJSON_IsArray(a)) {
        cJSON_Delete(a);
        return false;
    }
    int i = 0;
    for (const cJSON* item = a->child; item; item = item->next)
        each(i++, item);
    cJSON_Delete(a);
    return true;
}

struct options {
    double minutes = 1;
    double drop = 0.05;
    uint32_t seed = 1;
    double sample_seconds = 60;
    bool tcp = false;
};

bool parse_options(int argc, char** argv, options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--minutes" && has_value)
            o.minutes = std::atof(argv[++i]);
        else if (a == "--drop" && has_value)
            o.drop = std::atof(argv[++i]);
        else if (a == "--seed" && has_value)
            o.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--sample-seconds" && has_value)
            o.sample_seconds = std::atof(argv[++i]);
        else if (a == "--tcp")
            o.tcp = true;
        else
            return false;
    }
    return o.minutes > 0 && o.drop >= 0 && o.drop < 1 && o.sample_seconds > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    options opt;
    if (!parse_options(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: bench_soak [--minutes N] [--drop F] [--seed N] [--sample-seconds N] [--tcp]\n");
        return 2;
    }
    param_desc_init();
    char drop_text[32];
    std::snprintf(drop_text, sizeof drop_text, "%g", opt.drop);
    mixer_process mixer;
    if (!mixer.start_on(PORTS, {"--drop", drop_text, "--seed", std::to_string(opt.seed)})) {
        std::fprintf(stderr, "cannot start kt40-mixer\n");
        return 1;
    }
    surface_core s(opt.tcp ? TRANSPORT_TCP : TRANSPORT_UDP, link_config_of(PORTS));
    if (!s.run_until([&] { return s.read_finished(); }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "no full read\n");
        return 1;
    }
    std::printf("link %s, drop %g each way, %g minutes, seed %u\n", opt.tcp ? "TCP (relay)" : "UDP", opt.drop,
                opt.minutes, opt.seed);

    // The brief page's meter request timer, while the link is up and read.
    uint64_t meter_requests = 0;
    timer_start_repeating(s.app.timers, METER_REQUEST_MS, [&] {
        if (!s.app.shell.link_alive || !s.app.store.read_finished)
            return;
        for (const auto& [type, channel] : BRIEF_METER_STRIPS) {
            const int id = meter_id_of(type, channel, nullptr);
            if (id >= 0)
                param_request(s.app.store, static_cast<param_id>(id));
        }
        ++meter_requests;
    });

    write_log log;
    std::atomic<bool> stop{false};
    std::thread far_end(mixer_script, std::ref(stop), std::ref(log), opt.seed * 7919 + 1);

    std::mt19937 rng(opt.seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto t0 = steady::now();
    const auto until = t0 + std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(opt.minutes * 60));
    const auto seconds = [&](double lo, double hi) {
        return std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(lo + (hi - lo) * unit(rng)));
    };
    auto next_drag = t0 + seconds(2, 5), next_single = t0 + seconds(0.3, 1.5), next_name = t0 + seconds(5, 15);
    auto next_sample = t0;
    std::vector<uint16_t> drag;
    param_id drag_id = 0;
    auto next_drag_step = t0;
    uint64_t name_writes = 0, link_downs = 0;
    bool was_alive = true;
    std::vector<std::pair<double, long>> rss;   // (minutes, KiB)
    const double cpu0 = cpu_seconds(RUSAGE_SELF);
    std::map<int, std::string> names_written;

    while (steady::now() < until) {
        s.pass();
        const auto now = steady::now();
        if (was_alive && !s.app.shell.link_alive)
            ++link_downs;
        was_alive = s.app.shell.link_alive;
        if (now >= next_sample) {
            rss.emplace_back(std::chrono::duration<double>(now - t0).count() / 60, rss_kib());
            next_sample += std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(opt.sample_seconds));
        }
        if (!drag.empty() && now >= next_drag_step) {
            surface_set(s, log, drag_id, drag.front());
            drag.erase(drag.begin());
            next_drag_step = now + DRAG_STEP;
        }
        if (drag.empty() && now >= next_drag) {
            drag_id = random_fader(rng);
            drag = drag_values(drag_id, rng);
            next_drag_step = now;
            next_drag = now + seconds(2, 5);
        }
        if (now >= next_single) {
            const param_id id = random_writable(rng);
            surface_set(s, log, id, random_value(id, rng));
            next_single = now + seconds(0.3, 1.5);
        }
        if (now >= next_name) {
            const int m = std::uniform_int_distribution<int>(0, CHAN_NAME_COUNT - 1)(rng);
            const std::string name = std::string(NAME_WORDS[std::uniform_int_distribution<size_t>(0, 9)(rng)]) + " " +
                                     std::to_string(std::uniform_int_distribution<int>(1, 99)(rng));
            link_set_channel_name_announce(s.app.engine, m, name);
            names_written[m] = name;
            ++name_writes;
            next_name = now + seconds(5, 15);
        }
    }
    const double elapsed_min = std::chrono::duration<double>(steady::now() - t0).count() / 60;
    rss.emplace_back(elapsed_min, rss_kib());
    const double soak_cpu = cpu_seconds(RUSAGE_SELF) - cpu0;
    stop = true;
    far_end.join();

    // Settle: nothing left to send, then a quiet spell for late reports.
    s.run_until([&] { return !s.app.store.write_set.pending && !s.app.engine.chan_write.pending; },
                std::chrono::seconds(20));
    s.run_until([] { return false; }, SETTLE_QUIET);

    // Compare.
    std::string values_json, names_json, stats;
    if (!ctl("values", values_json) || !ctl("names", names_json)) {
        std::fprintf(stderr, "cannot read the simulator's state\n");
        return 1;
    }
    ctl("stats", stats);
    std::vector<long> far(PARAM_COUNT, -1);
    parse_array(values_json.substr(3), [&](int i, const cJSON* v) {
        if (i < PARAM_COUNT && cJSON_IsNumber(v))
            far[static_cast<size_t>(i)] = static_cast<long>(v->valuedouble);
    });
    std::vector<std::string> far_names(CHAN_NAME_COUNT);
    parse_array(names_json.substr(3), [&](int i, const cJSON* v) {
        if (i < CHAN_NAME_COUNT && cJSON_IsString(v))
            far_names[static_cast<size_t>(i)] = v->valuestring;
    });
    int differences = 0, lost = 0, compared_ids = 0;
    for (uint32_t id = 0; id < PARAM_COUNT; ++id) {
        if (!compared(static_cast<param_id>(id)))
            continue;
        ++compared_ids;
        const uint16_t here = param_get(s.app.store, static_cast<param_id>(id));
        if (far[id] != here) {
            ++differences;
            std::printf("  differs: id %u surface %u mixer %ld;", id, here, far[id]);
            for (size_t by = 0; by < 2; ++by) {
                const write_event& w = log.last[id][by];
                if (w.made)
                    std::printf(" last %s write %u at %.3f s", by == 0 ? "surface" : "mixer", w.value,
                                std::chrono::duration<double>(w.at - t0).count());
            }
            std::printf("\n");
        }
    }
    for (uint32_t id = 0; id < PARAM_COUNT; ++id) {
        const write_event& sw = log.last[id][0];
        const write_event& mw = log.last[id][1];
        if (!sw.made && !mw.made)
            continue;
        // Both ends wrote it within CONTENDED_MS: either may win.
        if (sw.made && mw.made && (sw.at > mw.at ? sw.at - mw.at : mw.at - sw.at) < CONTENDED_MS)
            continue;
        const bool by_surface = sw.made && (!mw.made || sw.at > mw.at);
        const uint16_t want = by_surface ? sw.value : mw.value;
        const uint16_t here = param_get(s.app.store, static_cast<param_id>(id));
        if (here != want || far[id] != want) {
            ++lost;
            std::printf("  lost edit: id %u last written %u by the %s; surface %u mixer %ld\n", id, want,
                        by_surface ? "surface" : "mixer", here, far[id]);
        }
    }
    int name_differences = 0;
    for (int m = 0; m < CHAN_NAME_COUNT; ++m) {
        const std::string& here = link_channel_name(s.app.engine, m);
        if (here != far_names[static_cast<size_t>(m)]) {
            ++name_differences;
            std::printf("  name %d differs: surface \"%s\" mixer \"%s\"\n", m, here.c_str(),
                        far_names[static_cast<size_t>(m)].c_str());
        }
        const auto w = names_written.find(m);
        if (w != names_written.end() && here != w->second) {
            ++lost;
            std::printf("  lost name: %d written \"%s\", surface \"%s\"\n", m, w->second.c_str(), here.c_str());
        }
    }
    mixer.stop();
    const double mixer_cpu = cpu_seconds(RUSAGE_CHILDREN);

    std::printf("writes per minute: surface %.0f (values, drags included; %llu names in all), mixer %.0f; "
                "%llu mixer writes aimed at an id the surface had just written\n",
                static_cast<double>(log.surface_writes) / elapsed_min, static_cast<unsigned long long>(name_writes),
                static_cast<double>(log.mixer_writes) / elapsed_min, static_cast<unsigned long long>(log.contended));
    std::printf("meter polls %llu (%.1f per second), link downs %llu\n", static_cast<unsigned long long>(meter_requests),
                static_cast<double>(meter_requests) / (elapsed_min * 60), static_cast<unsigned long long>(link_downs));
    std::printf("simulator: %s\n", stats.c_str());
    std::printf("compared %d values and %d names: %d values differ, %d names differ, %d edits lost\n", compared_ids,
                CHAN_NAME_COUNT, differences, name_differences, lost);
    std::printf("RSS (KiB) by minute:");
    long peak = 0;
    for (const auto& [m, kib] : rss) {
        std::printf(" %.1f:%ld", m, kib);
        peak = std::max(peak, kib);
    }
    // The first sample is taken right after the full read; growth counts
    // from the sample after the first minute's warm-up, when there is one.
    const long base = rss.size() > 2 ? rss[1].second : rss.front().second;
    std::printf("\nRSS first %ld KiB, last %ld KiB, peak %ld KiB, growth after warm-up %+ld KiB\n",
                rss.front().second, rss.back().second, peak, rss.back().second - base);
    std::printf("CPU: surface %.2f s (%.2f %% of one core), simulator %.2f s\n", soak_cpu,
                100 * soak_cpu / (elapsed_min * 60), mixer_cpu);
    return differences || name_differences || lost ? 1 : 0;
}
