/*
 * Executes the control port's text commands against a mixer_peer and provides the command-line
 * client that sends one such command to a running simulator. mixer_ctl_execute splits a line into
 * words and checks numbers with parse_number or parse_signed. It then reads or changes the peer's
 * values, scenes, texts, hotspots, panel or media, and answers one line beginning "ok " or "error:
 * ", with cJSON building the JSON answers. mixer_ctl_main joins its arguments into that line, and
 * mixer_ctl_request carries it over a loopback TCP connection and reads until the server closes or
 * stays silent for five seconds.
 */
#include "peer/mixer_ctl.h"

#include <arpa/inet.h>
#include <cJSON.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "app/catalogue/param_describe.h"
#include "app/util/text_util.h"
#include "app/protocol/net_settings.h"
#include "peer/mixer_peer.h"

namespace {

// Splits the line into at most max_words words: the first max_words - 1 are single tokens, and the
// remainder, with its leading spaces dropped, becomes the last word. For example, words("text K a
// b", 3) gives "text", "K" and "a b"; a shorter line yields just its tokens.
std::vector<std::string> words(const std::string& line, size_t max_words)
{
    std::vector<std::string> out;
    std::istringstream ss(line);
    std::string w;
    // The size test comes before extraction so that the stream does not consume a word that
    // belongs in the remainder.
    while (out.size() + 1 < max_words && ss >> w)
        out.push_back(w);
    // The last word takes the rest of the line (texts with spaces).
    std::string rest;
    std::getline(ss, rest);
    const size_t b = rest.find_first_not_of(' ');
    if (b != std::string::npos)
        out.push_back(rest.substr(b));
    return out;
}

// Base 0 accepts decimal, 0x hexadecimal and leading-zero octal. Signs are refused because strtoul
// would negate a "-" into a huge value. Trailing characters, overflow and values above max also
// fail, and out is left untouched on failure.
bool parse_number(const std::string& s, unsigned long max, unsigned long& out)
{
    if (s.empty() || s[0] == '-' || s[0] == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(s.c_str(), &end, 0);
    if (errno || *end || v > max)
        return false;
    out = v;
    return true;
}

// Builds a JSON array of the first n strings; if printing fails, the answer falls back to an empty
// array.
std::string json_names(const std::string* names, size_t n)
{
    cJSON* a = cJSON_CreateArray();
    for (size_t i = 0; i < n; ++i)
        cJSON_AddItemToArray(a, cJSON_CreateString(names[i].c_str()));
    char* t = cJSON_PrintUnformatted(a);
    std::string s = t ? t : "[]";
    cJSON_free(t);
    cJSON_Delete(a);
    return s;
}

// FNV-1a over the values, low byte first: equal digests, equal scenes.
std::string values_digest(const std::array<uint16_t, PARAM_COUNT>& values)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint16_t v : values)
        for (uint8_t b : {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}) {
            h ^= b;
            h *= 0x100000001B3ull;
        }
    char out[17];
    // Each value feeds its low byte and then its high byte, so order and every bit count; the hex
    // is always 16 digits with leading zeros.
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Plain integers separated by commas: the values 1, 0 and 65535 give "[1,0,65535]".
std::string json_values(const std::array<uint16_t, PARAM_COUNT>& values)
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out + "]";
}

// An object with the scene number, title, values digest and channel names; a failed print falls
// back to "{}".
std::string scene_summary(const mixer_scene& sc, int n)
{
    cJSON* o = cJSON_CreateObject();
    cJSON_AddNumberToObject(o, "scene", n);
    cJSON_AddStringToObject(o, "title", sc.title.c_str());
    cJSON_AddStringToObject(o, "digest", values_digest(sc.values).c_str());
    cJSON* names = cJSON_AddArrayToObject(o, "names");
    for (const std::string& name : sc.names)
        cJSON_AddItemToArray(names, cJSON_CreateString(name.c_str()));
    char* t = cJSON_PrintUnformatted(o);
    std::string s = t ? t : "{}";
    cJSON_free(t);
    cJSON_Delete(o);
    return s;
}

// scene N [values | save | title TEXT]
std::string scene_command(mixer_peer& p, const std::string& line)
{
    // Four words: "scene", N, a sub-command, and a title that keeps its spaces.
    const auto w = words(line, 4);
    unsigned long n = 0;
    // The cap of MIXER_SCENES together with the n == 0 test keeps N within 1..MIXER_SCENES, so n -
    // 1 is a valid index into scenes.
    if (w.size() < 2 || !parse_number(w[1], MIXER_SCENES, n) || n == 0)
        return "error: usage: scene N (1-16) [values | save | title TEXT]";
    mixer_scene& sc = p.state.scenes[n - 1];
    if (w.size() == 2)
        return "ok " + scene_summary(sc, static_cast<int>(n));
    if (w[2] == "values" && w.size() == 3)
        return "ok " + json_values(sc.values);
    if (w[2] == "save" && w.size() == 3) {
        // mixer_scene_store takes the 1-based number; the digest answered is of the values just
        // stored.
        mixer_scene_store(p, static_cast<int>(n));
        return "ok " + values_digest(sc.values);
    }
    if (w[2] == "title") {
        // A bare "scene N title" clears the title to empty.
        const std::string title = w.size() == 4 ? w[3] : std::string();
        if (title.size() > MIXER_NAME_MAX || has_line_break_or_nul(title) || !utf8_valid(title))
            return "error: a scene title is UTF-8 of at most 31 bytes";
        sc.title = title;
        p.dirty = true;
        return "ok " + title;
    }
    return "error: usage: scene N (1-16) [values | save | title TEXT]";
}

// A JSON array of strings, each a hotspot name (1 to 32 bytes).
bool parse_name_list(const std::string& text, std::vector<std::string>& out)
{
    // A parse failure yields null, which cJSON_IsArray rejects; items is then null, the loop does
    // not run, and ok stays false.
    cJSON* a = cJSON_ParseWithLength(text.data(), text.size());
    bool ok = cJSON_IsArray(a);
    const cJSON* items = ok ? a : nullptr;
    const cJSON* it = nullptr;
    // An empty array passes with an empty list, which clears the hotspots.
    cJSON_ArrayForEach(it, items)
    {
        // A JSON string may hold a zero byte that cJSON ends the text at: refused too.
        const size_t len = cJSON_IsString(it) ? std::strlen(it->valuestring) : 0;
        if (len == 0 || len > HOTSPOT_NAME_MAX) {
            ok = false;
            break;
        }
        // Names appended before a later bad entry stay in out; the caller discards out when false
        // is returned.
        out.emplace_back(it->valuestring, len);
    }
    cJSON_Delete(a);
    return ok;
}

std::string stats(const mixer_peer& p)
{
    cJSON* o = cJSON_CreateObject();
    cJSON* in = cJSON_AddObjectToObject(o, "in");
    // Only commands with a non-zero count appear under "in", keyed by the command number as text.
    for (size_t c = 0; c < p.counters.frames_in.size(); ++c)
        if (p.counters.frames_in[c])
            cJSON_AddNumberToObject(in, std::to_string(c).c_str(),
                                    static_cast<double>(p.counters.frames_in[c]));
    // Per command, the arrivals of items that had arrived before.
    cJSON* rep = cJSON_AddObjectToObject(o, "repeats");
    for (const auto& [cmd, a] : p.counters.arrivals)
        cJSON_AddNumberToObject(rep, std::to_string(cmd).c_str(), static_cast<double>(a.repeats));
    cJSON_AddNumberToObject(o, "out", static_cast<double>(p.counters.frames_out));
    cJSON_AddNumberToObject(o, "writes", static_cast<double>(p.counters.writes));
    cJSON_AddNumberToObject(o, "reports", static_cast<double>(p.counters.reports_sent));
    cJSON_AddNumberToObject(o, "resent", static_cast<double>(p.counters.reports_resent));
    cJSON_AddNumberToObject(o, "echoes", static_cast<double>(p.counters.echoes_in));
    cJSON_AddNumberToObject(o, "unhandled", static_cast<double>(p.counters.unhandled));
    char* t = cJSON_PrintUnformatted(o);
    std::string s = t ? t : "{}";
    cJSON_free(t);
    cJSON_Delete(o);
    return s;
}

// The items of one command that arrived more than once, with their counts.
std::string repeated_items(const mixer_peer& p, uint8_t cmd)
{
    cJSON* o = cJSON_CreateObject();
    // Items seen only once are left out; a command never counted gives "{}".
    const auto it = p.counters.arrivals.find(cmd);
    if (it != p.counters.arrivals.end())
        for (const auto& [item, n] : it->second.count)
            if (n > 1)
                cJSON_AddNumberToObject(o, item.c_str(), n);
    char* t = cJSON_PrintUnformatted(o);
    std::string s = t ? t : "{}";
    cJSON_free(t);
    cJSON_Delete(o);
    return s;
}

constexpr const char* PANEL_USAGE =
    "error: usage: panel key N [long] | panel fader SLOT VALUE | panel encoder N STEP | panel lights | panel faders";

// A signed whole number within -max..max.
bool parse_signed(const std::string& s, long max, long& out)
{
    // Base 10 only, unlike parse_number; a leading sign is accepted here.
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < -max || v > max)
        return false;
    out = v;
    return true;
}

std::string panel_command(mixer_peer& p, const std::string& line)
{
    // Five words leave room for "panel key N long"; any extra words fold into the fifth word and
    // fail the exact size tests below.
    const auto w = words(line, 5);
    if (w.size() == 2 && w[1] == "lights")
        return "ok " + mixer_panel_lights_json(p.panel);
    if (w.size() == 2 && w[1] == "faders")
        return "ok " + mixer_panel_faders_json(p.panel);
    unsigned long a = 0, b = 0;
    // Key numbers run up to 0x7FFF; a fourth word must be exactly "long" and is passed on as the
    // long-press flag.
    if (w.size() >= 3 && w[1] == "key" && parse_number(w[2], 0x7FFF, a) &&
        (w.size() == 3 || (w.size() == 4 && w[3] == "long"))) {
        mixer_panel_send(p, mixer_panel_key(static_cast<int>(a), w.size() == 4));
        return "ok key " + std::to_string(a) + (w.size() == 4 ? " long" : "");
    }
    // The slot must be below MIXER_PANEL_SLOTS and the position at most MIXER_PANEL_POSITION_MAX;
    // only the fader builder also receives the panel state.
    if (w.size() == 4 && w[1] == "fader" && parse_number(w[2], MIXER_PANEL_SLOTS - 1, a) &&
        parse_number(w[3], MIXER_PANEL_POSITION_MAX, b)) {
        mixer_panel_send(p, mixer_panel_fader(p.panel, static_cast<int>(a), static_cast<uint16_t>(b)));
        return "ok fader " + std::to_string(a) + " " + std::to_string(b);
    }
    long step = 0;
    // A step is a signed count within -60..60, as in "panel encoder 2 -3"; zero is refused.
    if (w.size() == 4 && w[1] == "encoder" && parse_number(w[2], MIXER_PANEL_ENCODERS - 1, a) &&
        parse_signed(w[3], 60, step) && step != 0) {
        mixer_panel_send(p, mixer_panel_encoder(static_cast<int>(a), static_cast<int>(step)));
        return "ok encoder " + std::to_string(a) + " " + std::to_string(step);
    }
    return PANEL_USAGE;
}

}  // namespace

std::string mixer_ctl_execute(mixer_peer& p, const std::string& line)
{
    // Only three words are split here, so that the TEXT of parse keeps its spaces. Commands
    // needing another split (scene, devname, text, hotspots, panel) split the raw line again
    // themselves.
    const auto w = words(line, 3);
    if (w.empty())
        return "error: empty command";
    const std::string& cmd = w[0];
    unsigned long id = 0, value = 0;
    if (cmd == "get") {
        // get and values read through mixer_value_now, while describe and parse read
        // p.state.values directly.
        if (w.size() != 2 || !parse_number(w[1], PARAM_COUNT - 1, id))
            return "error: usage: get ID (0-2833)";
        return "ok " + std::to_string(mixer_value_now(p, static_cast<param_id>(id)));
    }
    if (cmd == "set") {
        if (w.size() != 3 || !parse_number(w[1], PARAM_COUNT - 1, id) || !parse_number(w[2], 65535, value))
            return "error: usage: set ID (0-2833) VALUE (0-65535)";
        mixer_set_value(p, static_cast<param_id>(id), static_cast<uint16_t>(value));
        return "ok " + std::to_string(value);
    }
    if (cmd == "describe") {
        // describe first accepts any 16-bit number, so an out-of-range id gets its own message
        // instead of the usage text.
        if (w.size() != 2 || !parse_number(w[1], 65535, id))
            return "error: usage: describe ID";
        if (id >= PARAM_COUNT)
            return "error: no parameter " + w[1] + " (ids are 0-2833)";
        return "ok " + param_describe(p.state.values, static_cast<uint32_t>(id));
    }
    if (cmd == "parse") {
        if (w.size() != 3 || !parse_number(w[1], 65535, id))
            return "error: usage: parse ID TEXT";
        const param_parse_result r = param_parse(p.state.values, static_cast<uint32_t>(id), w[2].c_str());
        if (!r.ok)
            return "error: " + r.message;
        return "ok " + std::to_string(r.raw);
    }
    if (cmd == "scene")
        return scene_command(p, line);
    // scenes, names, values and stats must stand alone; with extra words they fall through to the
    // unknown-command answer.
    if (cmd == "scenes" && w.size() == 1)
        return "ok " + json_names(p.state.scene_names.data(), p.state.scene_names.size());
    if (cmd == "names" && w.size() == 1)
        return "ok " + json_names(p.state.channel_names.data(), p.state.channel_names.size());
    if (cmd == "values" && w.size() == 1) {
        std::string out = "ok [";
        // Gives PARAM_COUNT numbers in id order, built by hand as one JSON array.
        for (uint32_t i = 0; i < PARAM_COUNT; ++i)
            out += (i ? "," : "") + std::to_string(mixer_value_now(p, static_cast<param_id>(i)));
        return out + "]";
    }
    if (cmd == "devname") {
        // The name is the whole rest of the line, blanks included.
        const auto name = words(line, 2);
        // Without a name the current one is answered; a name with spaces is passed whole, and
        // mixer_set_device_name decides whether it is accepted.
        if (name.size() == 1)
            return "ok " + mixer_device_name(p);
        if (!mixer_set_device_name(p, name[1]))
            return "error: a device name is UTF-8 of at most 32 bytes";
        return "ok " + name[1];
    }
    if (cmd == "text") {
        // The value is the whole rest of the line, blanks included.
        const auto kv = words(line, 3);
        if (kv.size() < 2)
            return "error: usage: text KEY [VALUE]";
        // Only keys already present in state.texts can be read or set; this command never adds a
        // key.
        const auto it = p.state.texts.find(kv[1]);
        if (it == p.state.texts.end())
            return "error: no device text " + kv[1];
        if (kv.size() == 2)
            return "ok " + it->second;
        if (!mixer_set_text(p, kv[1], kv[2]))
            return "error: a device text is UTF-8 of at most 63 bytes";
        return "ok " + kv[2];
    }
    if (cmd == "hotspots") {
        const auto arg = words(line, 2);
        // Without an argument the current list is answered; a list that fails to parse leaves the
        // old one in place.
        if (arg.size() == 2) {
            std::vector<std::string> list;
            if (!parse_name_list(arg[1], list))
                return "error: usage: hotspots [JSON array of names of at most 32 bytes]";
            p.hotspots = std::move(list);
        }
        return "ok " + json_names(p.hotspots.data(), p.hotspots.size());
    }
    if (cmd == "panel")
        return panel_command(p, line);
    if (cmd == "stats" && w.size() == 1)
        return "ok " + stats(p);
    if (cmd == "media") {
        if (w.size() == 1)
            return "ok " + mixer_media_json(p.media);
        if (w.size() == 2 && w[1] == "plug") {
            std::string err;
            // Plugging reads the media folder again through mixer_media_io_of(p); the answer
            // counts the files found by the new scan.
            if (!mixer_media_plug(p.media, mixer_media_io_of(p), err))
                return "error: " + err;
            return "ok plugged: " + std::to_string(p.media.disk.files.size()) + " files";
        }
        if (w.size() == 2 && w[1] == "pull") {
            mixer_media_pull(p.media, mixer_media_io_of(p));
            return "ok pulled";
        }
        return "error: usage: media [plug|pull]";
    }
    if (cmd == "repeats") {
        // CMD is capped at 255 so that the cast to uint8_t keeps its value.
        if (w.size() != 2 || !parse_number(w[1], 255, value))
            return "error: usage: repeats CMD (0-255)";
        return "ok " + repeated_items(p, static_cast<uint8_t>(value));
    }
    return "error: unknown command '" + cmd + "'";
}

bool mixer_ctl_request(uint16_t port, const std::string& line, std::string& answer)
{
    // Cleared first, so that on failure answer holds only the strerror text.
    answer.clear();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Socket and connect failures share one path while errno still holds the cause; the descriptor
    // is closed only if it was created.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        answer = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // A newline ends the request line; MSG_NOSIGNAL keeps a peer that already closed from raising
    // SIGPIPE in this client.
    const std::string out = line + "\n";
    ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    char buf[4096];
    // Reads until the server closes, a read error occurs, or five seconds pass with nothing to
    // read; a timeout still returns true with whatever arrived.
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        answer.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // Trailing CR and LF are stripped so that the caller sees one bare line.
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    return true;
}

int mixer_ctl_main(int argc, char** argv)
{
    // The default port is 8088; --ctl-port must come directly after "ctl" and lie within 1..65535.
    uint16_t port = 8088;
    int i = 2;   // argv[1] is "ctl"
    if (i + 1 < argc && std::strcmp(argv[i], "--ctl-port") == 0) {
        unsigned long n = 0;
        if (!parse_number(argv[i + 1], 65535, n) || n == 0) {
            std::fprintf(stderr, "kt40-mixer ctl: bad port %s\n", argv[i + 1]);
            return 2;
        }
        port = static_cast<uint16_t>(n);
        i += 2;
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: kt40-mixer ctl [--ctl-port N] COMMAND...\n");
        return 2;
    }
    std::string line;
    for (; i < argc; ++i) {
        // A newline inside an argument would split the request into more than one command line, so
        // it is refused.
        if (std::strchr(argv[i], '\n')) {
            std::fprintf(stderr, "kt40-mixer ctl: line breaks are not allowed\n");
            return 2;
        }
        // Arguments are joined with single spaces, so "ctl text DEVNAME a b" sends "text DEVNAME a
        // b".
        line += (line.empty() ? "" : " ") + std::string(argv[i]);
    }
    std::string answer;
    if (!mixer_ctl_request(port, line, answer)) {
        std::fprintf(stderr, "kt40-mixer ctl: no simulator on 127.0.0.1:%u (%s)\n", port, answer.c_str());
        return 3;
    }
    // Exit 0 prints what follows "ok " (empty for a bare "ok"). Exit 1 means an error or no
    // answer, 2 bad usage, and 3 no connection.
    if (answer.rfind("ok", 0) == 0) {
        std::printf("%s\n", answer.size() > 3 ? answer.c_str() + 3 : "");
        return 0;
    }
    std::fprintf(stderr, "kt40-mixer ctl: %s\n", answer.empty() ? "no answer" : answer.c_str());
    return 1;
}
