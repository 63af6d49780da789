/*
 * Parses the kt40-mixer server's command line into mixer_options, walking argv once and checking
 * each value as it is read. Numbers go through parse_uint, which accepts decimal, 0x hex or
 * leading-0 octal, rejects a sign or trailing text, and applies a limit chosen per option; the
 * drop fraction is read as a double. A --hotspots file is loaded during parsing, so a bad file
 * stops parsing at that point. After the loop, an empty state file is filled in from the
 * environment by mixer_default_state_file, and mixer_usage holds the help text the caller shows.
 */
#include "peer/mixer_options.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "app/protocol/net_settings.h"


namespace {

// Reads s as an unsigned number no greater than max into out, leaving out untouched on failure.
// Base 0 lets strtoul read "0x1F" as 31 and "010" as 8, while "80x" fails on its leftover text.
bool parse_uint(const char* s, unsigned long max, unsigned long& out)
{
    // A leading sign is refused before strtoul sees it, since strtoul would accept "-1" and wrap
    // it to the largest unsigned long.
    if (!s || !*s || *s == '-' || *s == '+')
        return false;
    char* end = nullptr;
    // errno is cleared first so that an ERANGE from this call alone marks an out-of-range number.
    errno = 0;
    const unsigned long v = std::strtoul(s, &end, 0);
    if (errno || *end || v > max)
        return false;
    out = v;
    return true;
}

}  // namespace

std::string mixer_usage()
{
    return "usage: kt40-mixer [options]\n"
           "       kt40-mixer ctl [--ctl-port N] COMMAND...\n"
           "options:\n"
           "  --tcp-port N     relay TCP port (default 8087)\n"
           "  --udp-port N     mixer UDP port (default 8086)\n"
           "  --ctl-port N     control port on 127.0.0.1 (default 8088)\n"
           "  --bind ADDR      address of the TCP and UDP sockets (default 127.0.0.1)\n"
           "  --state FILE     state file (default ~/.local/share/kt40-mixer/state.json)\n"
           "  --reset          start from factory values\n"
           "  --name TEXT      device name (default \"unnamed\")\n"
           "  --variant N      identity variant (default 0x36; another value is a foreign mixer)\n"
           "  --serial DEVICE  serve a serial line (a pseudo-terminal, say) instead of TCP/UDP\n"
           "  --baud N         serial baud rate (default 128000)\n"
           "  --pace           behave as a wire of the baud rate, both directions\n"
           "  --drop FRACTION  drop this fraction of frames in each direction (0..1)\n"
           "  --no-ack         keep writes but never acknowledge them\n"
           "  --unanswered ID  never report or acknowledge this id (repeatable)\n"
           "  --delay MS       answer this many milliseconds late\n"
           "  --seed N         seed of the fault injection (default random)\n"
           "  --media-dir DIR  this folder is the media player's USB disk (read only)\n"
           "  --quiet          log only what is not handled\n"
           "  --hotspots FILE  hotspots the wireless scan finds, one name per line\n"
           "  --help           this text\n"
           "ctl commands: get ID | set ID VALUE | values | scenes | names | stats | repeats CMD | describe ID |\n"
           "              parse ID TEXT | devname [NAME] | text KEY [VALUE] | hotspots [JSON ARRAY] | media | media plug | media pull\n";
}

bool mixer_load_hotspots(const std::string& path, std::vector<std::string>& out, std::string& error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read hotspot list " + path;
        return false;
    }
    std::vector<std::string> names;
    std::string line;
    // n counts every line, empty ones included, so the error names the line as it stands in the
    // file.
    for (int n = 1; std::getline(f, line); ++n) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.size() > HOTSPOT_NAME_MAX || line.find('\0') != std::string::npos) {
            error = path + " line " + std::to_string(n) + ": a hotspot name has at most 32 bytes and no zero byte";
            return false;
        }
        names.push_back(line);
    }
    // The list is replaced only after the whole file has passed, so a bad line leaves out as it
    // was.
    out = std::move(names);
    return true;
}

std::string mixer_default_state_file()
{
    // XDG_DATA_HOME wins when it is set and non-empty; otherwise HOME/.local/share is used, and
    // with neither set the working folder is used, giving ./kt40-mixer/state.json.
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/share";
    else
        base = ".";
    return base + "/kt40-mixer/state.json";
}

int mixer_parse_args(int argc, char** argv, mixer_options& o, std::string& error)
{
    // Options are taken in order, and a repeated option overwrites the earlier value, except
    // --unanswered, whose ids accumulate in a set.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // value() consumes the next argument by advancing i, so the loop skips it; at the end of
        // argv it sets error and returns null, and each caller then returns -1 without overwriting
        // that message.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                error = "option " + std::string(a) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        auto port = [&](uint16_t& p) {
            const char* v = value();
            unsigned long n = 0;
            if (!v)
                return false;
            // Port 0 is refused along with anything above 65535.
            if (!parse_uint(v, 65535, n) || n == 0) {
                error = "bad port: " + std::string(v);
                return false;
            }
            p = static_cast<uint16_t>(n);
            return true;
        };
        if (a == "--help" || a == "-h") {
            // Returns at once without reading the remaining options, leaving the caller to show
            // the usage text.
            return 1;
        } else if (a == "--tcp-port") {
            if (!port(o.tcp_port))
                return -1;
        } else if (a == "--udp-port") {
            if (!port(o.udp_port))
                return -1;
        } else if (a == "--ctl-port") {
            if (!port(o.ctl_port))
                return -1;
        } else if (a == "--bind") {
            const char* v = value();
            if (!v)
                return -1;
            o.bind = v;
        } else if (a == "--state") {
            const char* v = value();
            if (!v)
                return -1;
            o.state_file = v;
        } else if (a == "--reset") {
            o.reset = true;
        } else if (a == "--name") {
            const char* v = value();
            if (!v)
                return -1;
            o.name = v;
            o.name_given = true;
        } else if (a == "--variant") {
            const char* v = value();
            unsigned long n = 0;
            if (!v)
                return -1;
            if (!parse_uint(v, 255, n)) {
                error = "bad variant: " + std::string(v);
                return -1;
            }
            o.variant = static_cast<uint8_t>(n);
        } else if (a == "--serial") {
            const char* v = value();
            if (!v)
                return -1;
            o.serial_device = v;
        } else if (a == "--baud") {
            const char* v = value();
            unsigned long n = 0;
            if (!v)
                return -1;
            // Only rates from 50 to 4000000 are accepted.
            if (!parse_uint(v, 4000000, n) || n < 50) {
                error = "bad baud rate: " + std::string(v);
                return -1;
            }
            o.baud = static_cast<int>(n);
        } else if (a == "--pace") {
            o.pace = true;
        } else if (a == "--drop") {
            const char* v = value();
            if (!v)
                return -1;
            char* end = nullptr;
            const double d = std::strtod(v, &end);
            // The negated range test also rejects NaN, since "nan" parses but fails both
            // comparisons; "0.25x" fails on its leftover character.
            if (*end || !(d >= 0.0 && d <= 1.0)) {
                error = "bad fraction: " + std::string(v);
                return -1;
            }
            o.drop = d;
        } else if (a == "--no-ack") {
            o.no_ack = true;
        } else if (a == "--unanswered") {
            const char* v = value();
            unsigned long n = 0;
            if (!v)
                return -1;
            if (!parse_uint(v, 2833, n)) {
                error = "bad id: " + std::string(v);
                return -1;
            }
            // A duplicate id collapses into the one already in the set.
            o.unanswered.insert(static_cast<uint16_t>(n));
        } else if (a == "--delay") {
            const char* v = value();
            unsigned long n = 0;
            if (!v)
                return -1;
            if (!parse_uint(v, 60000, n)) {
                error = "bad delay: " + std::string(v);
                return -1;
            }
            o.delay_ms = static_cast<int>(n);
        } else if (a == "--seed") {
            const char* v = value();
            unsigned long n = 0;
            if (!v)
                return -1;
            if (!parse_uint(v, 0xFFFFFFFFul, n)) {
                error = "bad seed: " + std::string(v);
                return -1;
            }
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--media-dir") {
            const char* v = value();
            if (!v)
                return -1;
            // An empty folder name is refused here, because an empty media_dir means that there is
            // no disk.
            if (!*v) {
                error = "empty media folder";
                return -1;
            }
            o.media_dir = v;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--hotspots") {
            const char* v = value();
            // The file is read now; on failure mixer_load_hotspots has already set error, and a
            // later --hotspots replaces the list an earlier one loaded.
            if (!v || !mixer_load_hotspots(v, o.hotspots, error))
                return -1;
        } else {
            error = "unknown option: " + std::string(a);
            return -1;
        }
    }
    // Filled in after the loop so that --state given anywhere on the line wins; an empty --state
    // value also falls back to the default.
    if (o.state_file.empty())
        o.state_file = mixer_default_state_file();
    return 0;
}
