/*
 * Dispatches each decoded link frame from a client to a handler chosen by its command byte; the
 * handlers read and change the shared mixer_state through p.state and answer through the peer's
 * send callbacks. A write is acknowledged to the writer, and each changed value is reported to the
 * other clients as a change report. When a clients callback is set, every report is tracked per
 * client and id in p.unechoed until an echo with the same value comes back, and mixer_peer_tick
 * sends overdue ones again. Scene transfers stage written data in p.upload, which starts as a copy
 * of the target scene, and only a commit copies it into the scene. Every state change sets
 * p.dirty, and the counters record arrivals, repeats and reports.
 */
#include "peer/mixer_peer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/catalogue/effects.h"
#include "app/catalogue/param_describe.h"
#include "app/catalogue/param_layout.h"
#include "app/protocol/device_text.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/net_settings.h"
#include "app/protocol/password_texts.h"
#include "app/util/text_util.h"
#include "peer/mixer_claim.h"

namespace {

// Four bytes per pair, so a full frame carries 240 payload bytes; a value read reuses it as 120
// two-byte values.
constexpr size_t PAIRS_PER_FRAME = 60;
// text_lines drops a line whose key or value is longer than these, and stored settings are cut to
// TEXT_VALUE_MAX.
constexpr size_t TEXT_KEY_MAX = 63;
constexpr size_t TEXT_VALUE_MAX = 63;
// Values that a scene call does not replace: meters, the current scene, the lock.
bool scene_keeps(param_id id)
{
    return param_is_meter(id) || id == ID_CURRENT_SCENE || id == ID_LOCK_STATE;
}

// The buffer is sized for the payload plus LINK_MIN_FRAME, then trimmed to the byte count that
// link_encode returns.
std::vector<uint8_t> frame(uint8_t cmd, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> f(payload.size() + LINK_MIN_FRAME);
    f.resize(link_encode(cmd, payload.data(), payload.size(), f.data()));
    return f;
}

void reply(mixer_peer& p, int client, uint8_t cmd, const std::vector<uint8_t>& payload)
{
    p.send(client, frame(cmd, payload));
}

// The log callback is optional; without it, lines are dropped.
void log(mixer_peer& p, const std::string& line)
{
    if (p.log)
        p.log(line);
}

// Big-endian id, then big-endian value: the four-byte layout that handle_write, take_echo and
// count_arrivals read back with be16.
void put_pair(std::vector<uint8_t>& v, uint16_t id, uint16_t value)
{
    v.push_back(static_cast<uint8_t>(id >> 8));
    v.push_back(static_cast<uint8_t>(id));
    v.push_back(static_cast<uint8_t>(value >> 8));
    v.push_back(static_cast<uint8_t>(value));
}

// Without a clock the tick is 0, so the meters stay at their t=0 levels and every retry deadline
// counts from 0.
uint32_t now_of(const mixer_peer& p) { return p.now ? p.now() : 0; }

// What this client is told for an id: the claim ids are its own.
uint16_t value_for(const mixer_peer& p, int client, param_id id)
{
    // Claim ids are answered from the media state as this client sees it; every other id goes
    // through mixer_value_now, so meters are computed fresh on each read.
    return mixer_claim_id(id) ? mixer_claim_value(p.media, client, id) : mixer_value_now(p, id);
}

// A lost echo costs one more report; a lost report must not leave a surface
// showing an old value, so the wait covers an answer held back by --delay.
uint32_t report_retry_ms(const mixer_peer& p)
{
    // With no delay the wait is 150 ms; with a delay of 100 ms it is 150 + 2*100 = 350 ms. A
    // negative delay counts as 0.
    return MIXER_REPORT_RETRY_MS + 2 * static_cast<uint32_t>(std::max(0, p.options.delay_ms));
}

// The send that was just made is the first of MIXER_REPORT_TRIES transmissions, hence one try
// fewer is stored. A newer report for the same id replaces the entry, so only the latest value is
// waited for.
void note_unechoed(mixer_peer& p, int client, const std::vector<std::pair<uint16_t, uint16_t>>& pairs,
                   size_t first, size_t end)
{
    // operator[] creates the client's map the first time it is needed.
    auto& waiting = p.unechoed[client];
    const uint32_t due = now_of(p) + report_retry_ms(p);
    for (size_t k = first; k < end; ++k)
        waiting[pairs[k].first] = {pairs[k].second, MIXER_REPORT_TRIES - 1, due};
}

// Sends pairs in frames of at most sixty.
void send_pairs(mixer_peer& p, int client, bool to_others, uint8_t cmd,
                const std::vector<std::pair<uint16_t, uint16_t>>& pairs)
{
    // For example, 130 pairs go out as frames of 60, 60 and 10; an empty list sends no frame at
    // all.
    for (size_t i = 0; i < pairs.size(); i += PAIRS_PER_FRAME) {
        const size_t end = std::min(pairs.size(), i + PAIRS_PER_FRAME);
        std::vector<uint8_t> payload;
        for (size_t k = i; k < end; ++k)
            put_pair(payload, pairs[k].first, pairs[k].second);
        const auto f = frame(cmd, payload);
        // The tracked path is taken only for change reports when a clients callback is set. With
        // client ALL_CLIENTS no connected client is skipped, so every client gets the frame.
        // reports_sent counts one per frame, not one per recipient.
        if (to_others && cmd == CMD_DEVICE_CHANGE && p.clients) {
            for (int c : p.clients()) {
                if (c == client)
                    continue;
                p.send(c, f);
                note_unechoed(p, c, pairs, i, end);
            }
            ++p.counters.reports_sent;
        } else if (to_others) {
            p.send_others(client, f);
            if (cmd == CMD_DEVICE_CHANGE)
                ++p.counters.reports_sent;
        } else {
            // A reply to one client. resend_unechoed uses this path, so a resend neither counts in
            // reports_sent nor calls note_unechoed; the existing entry keeps its remaining tries.
            p.send(client, f);
        }
    }
}

// A client sent a change report back: each pair that carries the value last
// reported to it is settled.
void take_echo(mixer_peer& p, int client, const uint8_t* pl, size_t n)
{
    // A client with nothing outstanding is skipped, though its echo still counts in echoes_in.
    const auto it = p.unechoed.find(client);
    if (it == p.unechoed.end())
        return;
    // Trailing bytes short of a whole pair are ignored. An echo with an older value leaves the
    // entry waiting, so the newer value is sent again later.
    for (size_t i = 0; i + 4 <= n; i += 4) {
        const auto w = it->second.find(be16(pl + i));
        if (w != it->second.end() && w->second.value == be16(pl + i + 2))
            it->second.erase(w);
    }
    // The empty map is removed so that resend_unechoed no longer visits this client.
    if (it->second.empty())
        p.unechoed.erase(it);
}

// Reports whose echo is overdue go out again with the value held now (a
// newer value may have been set since); after the last try they are dropped.
void resend_unechoed(mixer_peer& p, uint32_t now)
{
    for (auto it = p.unechoed.begin(); it != p.unechoed.end();) {
        std::vector<std::pair<uint16_t, uint16_t>> again;
        for (auto w = it->second.begin(); w != it->second.end();) {
            mixer_unechoed& u = w->second;
            // The signed difference stays correct across the wrap of the 32-bit tick: with now = 5
            // and due = 0xFFFFFFF0, now - due is 21, so the entry is due.
            if (static_cast<int32_t>(now - u.due) < 0) {
                ++w;
                continue;
            }
            // The held value is refreshed so that take_echo expects exactly the value sent in this
            // frame.
            u.value = value_for(p, it->first, w->first);
            again.emplace_back(w->first, u.value);
            u.due = now + report_retry_ms(p);
            // tries_left starts at 3 and drops to 2, 1 and 0 on the three resends; at 0 the entry
            // is erased after its last send, giving four transmissions in all.
            if (--u.tries_left <= 0)
                w = it->second.erase(w);
            else
                ++w;
        }
        // If nothing was due, `again` is empty, so no frame is sent and the counter below adds (0
        // + 59) / 60 = 0.
        send_pairs(p, it->first, false, CMD_DEVICE_CHANGE, again);
        // Counts frames, rounded up: 61 pairs count as 2.
        p.counters.reports_resent += (again.size() + PAIRS_PER_FRAME - 1) / PAIRS_PER_FRAME;
        // The client's map is dropped once every entry for it is settled or has run out of tries.
        it = it->second.empty() ? p.unechoed.erase(it) : std::next(it);
    }
}

// key=value lines of a device text; lines without "=" are skipped.
std::vector<std::pair<std::string, std::string>> text_lines(const uint8_t* t, size_t n)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::string_view s(reinterpret_cast<const char*>(t), n);
    // Only the text before the first zero byte counts; with no zero byte, find returns npos and
    // the whole text is kept.
    s = s.substr(0, s.find('\0'));
    while (!s.empty()) {
        const size_t nl = s.find('\n');
        std::string_view line = s.substr(0, nl);
        // A last line with no newline is still read, and then the loop ends.
        s = nl == std::string_view::npos ? std::string_view{} : s.substr(nl + 1);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        // An empty value is allowed; an empty key or an oversized key or value drops the line
        // without a log.
        if (key.empty() || key.size() > TEXT_KEY_MAX || value.size() > TEXT_VALUE_MAX)
            continue;
        out.emplace_back(std::move(key), std::move(value));
    }
    return out;
}

// The first line with the key wins; later duplicates are not seen here.
const std::string* find_key(const std::vector<std::pair<std::string, std::string>>& lines,
                            const char* key)
{
    for (const auto& [k, v] : lines)
        if (k == key)
            return &v;
    return nullptr;
}

// Sends a text on command 57 or 58, split at line ends into frames that fit.
void send_text(mixer_peer& p, int client, uint8_t cmd, const std::string& text)
{
    // Empty text sends nothing. Text longer than LINK_PAYLOAD_MAX is cut after the last newline
    // inside the window, so whole lines stay together; a window with no newline is cut at exactly
    // LINK_PAYLOAD_MAX bytes.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.size(), start + LINK_PAYLOAD_MAX);
        if (end < text.size()) {
            // The search starts at end - 1, so a newline at the last byte of the window still ends
            // the frame there.
            const size_t nl = text.rfind('\n', end - 1);
            if (nl != std::string::npos && nl >= start)
                end = nl + 1;
        }
        reply(p, client, cmd, std::vector<uint8_t>(text.begin() + static_cast<long>(start),
                                                   text.begin() + static_cast<long>(end)));
        start = end;
    }
}

// Names arrive as raw bytes: bytes that are not UTF-8 are kept as U+FFFD, so
// that every later answer and the state file carry valid text.
std::string name_of(const std::string& s) { return utf8_cut(utf8_repair(s), MIXER_NAME_MAX); }

std::vector<uint8_t> with_text(std::vector<uint8_t> head, const std::string& text)
{
    head.insert(head.end(), text.begin(), text.end());
    return head;
}

// The argument ends at its first zero byte and is then repaired and cut to MIXER_NAME_MAX by
// name_of.
std::string text_arg(const uint8_t* t, size_t n)
{
    std::string s(reinterpret_cast<const char*>(t), n);
    return name_of(s.substr(0, s.find('\0')));
}

// Once MIXER_ARRIVAL_ITEMS_MAX items are held for a command, a new item is not stored, so its
// later arrivals never count as repeats.
void count_arrival(mixer_peer& p, uint8_t cmd, const std::string& item)
{
    mixer_arrivals& a = p.counters.arrivals[cmd];
    const auto it = a.count.find(item);
    if (it != a.count.end()) {
        ++it->second;
        ++a.repeats;
    } else if (a.count.size() < MIXER_ARRIVAL_ITEMS_MAX) {
        a.count.emplace(item, 1);
    }
}

// Items are requested ids in decimal, written pairs as "id=value", and any other payload as
// lowercase hex; an empty payload becomes the empty item.
void count_arrivals(mixer_peer& p, uint8_t cmd, const uint8_t* pl, size_t n)
{
    if (cmd == CMD_REPORT) {
        for (size_t i = 0; i + 2 <= n; i += 2)
            count_arrival(p, cmd, std::to_string(be16(pl + i)));
    } else if (cmd == CMD_WRITE) {
        for (size_t i = 0; i + 4 <= n; i += 4)
            count_arrival(p, cmd, std::to_string(be16(pl + i)) + "=" + std::to_string(be16(pl + i + 2)));
    } else {
        static const char hex[] = "0123456789abcdef";
        std::string item;
        for (size_t i = 0; i < n; ++i) {
            item += hex[pl[i] >> 4];
            item += hex[pl[i] & 15];
        }
        count_arrival(p, cmd, item);
    }
}

// Ids listed in options.unanswered are left out of write acknowledgements and request answers; a
// write to one is still stored and reported.
bool unanswered(const mixer_peer& p, uint16_t id) { return p.options.unanswered.count(id) != 0; }

// A factory program (1–16) written to an effect return loads its effect
// type with that type's parameter defaults, as the mixer's effect processor
// does; user programs keep what the return holds. The loaded values go to
// every client, the writer included: it asked only for the program.
void load_fx_program(mixer_peer& p, param_id id, uint16_t program,
                     std::vector<std::pair<uint16_t, uint16_t>>& loaded)
{
    // Only ID_FX_PROGRAM and the id after it (fx 0 or 1) qualify. Since this runs for every valid
    // write, any other id, program 0 or a program above FX_TYPES_PER_EFFECT returns here with
    // nothing loaded.
    const int fx = id - ID_FX_PROGRAM;
    if (fx < 0 || fx > 1 || program < 1 || program > FX_TYPES_PER_EFFECT)
        return;
    // Types of the second effect follow those of the first: program 3 on fx 1 is type 3 +
    // FX_TYPES_PER_EFFECT.
    const int type = program + fx * FX_TYPES_PER_EFFECT;
    int p1 = 0, p2 = 0;
    // A type with no defaults leaves the return as it is.
    if (!fx_type_defaults(type, &p1, &p2))
        return;
    const std::pair<param_code, int> values[] = {{CODE_FX_TYPE, type}, {CODE_FX_PARAM1, p1}, {CODE_FX_PARAM2, p2}};
    for (auto [code, v] : values) {
        const param_id pid = param_id_of(CHAN_FX, fx, code);
        // Stored without comparing to the old value, so a rewrite of the same program loads and
        // reports the defaults again.
        p.state.values[pid] = static_cast<uint16_t>(v);
        loaded.emplace_back(pid, static_cast<uint16_t>(v));
    }
    p.dirty = true;
}

// Every client learns who holds the media player now.
void announce_claim(mixer_peer& p)
{
    // A negative owner means no client holds the player.
    log(p, p.media.owner >= 0 ? "media player claimed by client " + std::to_string(p.media.owner)
                              : std::string("media player released"));
    // ALL_CLIENTS with to_others set reaches every client, and with a clients callback each one is
    // tracked until it echoes.
    send_pairs(p, ALL_CLIENTS, true, CMD_DEVICE_CHANGE, mixer_claim_pairs(p.media));
}

void handle_write(mixer_peer& p, int client, const uint8_t* pl, size_t n)
{
    // acks go back to the writer, changed to the other clients, and loaded to every client.
    std::vector<std::pair<uint16_t, uint16_t>> acks, changed, loaded;
    bool reset = false;
    bool owner_changed = false;
    for (size_t i = 0; i + 4 <= n; i += 4) {
        const uint16_t id = be16(pl + i);
        const uint16_t v = be16(pl + i + 2);
        // An unknown id is logged and neither counted nor acknowledged.
        if (!param_valid(id)) {
            log(p, "write of unknown id " + std::to_string(id) + " ignored");
            continue;
        }
        ++p.counters.writes;
        // Claim ids do not touch state values. The ack carries this client's view, and a change of
        // owner is announced once, after the loop.
        if (mixer_claim_id(id)) {
            owner_changed |= mixer_claim_write(p.media, client, id, v, p.now ? p.now() : 0);
            acks.emplace_back(id, mixer_claim_value(p.media, client, id));
            continue;
        }
        // A value other than the trigger falls through and is stored like any value. The reset
        // itself waits until after the acks and reports, so its current-scene report comes last.
        if (id == ID_FACTORY_RESET && v == FACTORY_RESET_TRIGGER) {
            reset = true;   // a request, not a value
        } else if (id == ID_LOCK_STATE) {
            // Only the password unlocks (CHGLOCK): a plain write changes nothing.
            log(p, "client " + std::to_string(client) + " wrote the lock state: refused");
        } else if (p.state.values[id] != v) {
            // Only a value that differs from the stored one is reported to the others; an equal
            // write is just acknowledged.
            p.state.values[id] = v;
            if (p.verbose)
                log(p, "client " + std::to_string(client) + " sets " + param_describe(p.state.values, id));
            changed.emplace_back(id, v);
            p.dirty = true;
        }
        // The ack carries the stored value, so a refused lock write answers with the lock state
        // still held.
        if (!unanswered(p, id))
            acks.emplace_back(id, p.state.values[id]);
        // Runs for every valid non-claim pair, whether or not its value changed.
        load_fx_program(p, id, v, loaded);
    }
    // no_ack suppresses only the acknowledgement; reports to other clients still go out.
    if (!p.options.no_ack)
        send_pairs(p, client, false, CMD_WRITE, acks);
    if (!changed.empty())
        send_pairs(p, client, true, CMD_DEVICE_CHANGE, changed);
    if (!loaded.empty())
        send_pairs(p, ALL_CLIENTS, true, CMD_DEVICE_CHANGE, loaded);
    if (reset)
        mixer_factory_reset(p, client);
    if (owner_changed)
        announce_claim(p);
}

// Each two-byte id is answered; invalid or unanswered ids are left out, and a request with none
// left gets no frame.
void handle_request(mixer_peer& p, int client, const uint8_t* pl, size_t n)
{
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    for (size_t i = 0; i + 2 <= n; i += 2) {
        const uint16_t id = be16(pl + i);
        if (param_valid(id) && !unanswered(p, id))
            pairs.emplace_back(id, value_for(p, client, id));
    }
    send_pairs(p, client, false, CMD_REPORT, pairs);
}

// Scene numbers run from 1 to MIXER_SCENES and index the scenes array from 0.
void handle_scene_call(mixer_peer& p, int client, int n)
{
    if (n < 1 || n > MIXER_SCENES) {
        log(p, "scene call of scene " + std::to_string(n) + " ignored");
        return;
    }
    const mixer_scene& sc = p.state.scenes[n - 1];
    // Every id below PARAM_COUNT except meters, the current scene and the lock is replaced.
    for (uint32_t id = 0; id < PARAM_COUNT; ++id)
        if (!scene_keeps(static_cast<param_id>(id)))
            p.state.values[id] = sc.values[id];
    p.state.channel_names = sc.names;
    p.state.values[ID_CURRENT_SCENE] = static_cast<uint16_t>(n);
    p.dirty = true;
    // The caller gets back the scene number. Other surfaces receive only the current-scene change,
    // not each value.
    reply(p, client, CMD_SCENE_CALL, {static_cast<uint8_t>(n)});
    // Other surfaces learn of the recall through the current scene and read again.
    send_pairs(p, client, true, CMD_DEVICE_CHANGE, {{ID_CURRENT_SCENE, static_cast<uint16_t>(n)}});
}

// Out-of-range numbers are logged here; mixer_scene_store would ignore them without a log.
void handle_scene_save(mixer_peer& p, int client, int n)
{
    if (n < 1 || n > MIXER_SCENES) {
        log(p, "scene save to scene " + std::to_string(n) + " ignored");
        return;
    }
    mixer_scene_store(p, n);
    reply(p, client, CMD_SCENE_SAVE, {static_cast<uint8_t>(n)});
}

// Device texts on command 57: answers the queried keys.
void handle_text(mixer_peer& p, int client, const uint8_t* pl, size_t n)
{
    // Answers come from the stored texts, not from the values in the query. Keys the mixer does
    // not keep are logged and skipped.
    const auto lines = text_lines(pl, n);
    std::string info;     // command 57 answer
    std::string result;   // command 58 answer for a CMD line
    if (const std::string* cmd = find_key(lines, "CMD"))
        result = "CMD=" + *cmd + "\n";
    for (const auto& [k, v] : lines) {
        if (k == "CMD")
            continue;
        const auto it = p.state.texts.find(k);
        if (it == p.state.texts.end()) {
            log(p, "text key " + k + " unknown");
            continue;
        }
        // When a CMD line is present, every known key is answered in the command 58 text instead
        // of command 57. Without one, LAYER and SCENEKEYLOCK get no answer at all.
        if (k == "LAYER" || k == "SCENEKEYLOCK" || !result.empty()) {
            if (!result.empty())
                result += k + "=" + it->second + "\n";
            continue;   // LAYER needs no answer
        }
        info += k + "=" + it->second + "\n";
    }
    if (!info.empty())
        send_text(p, client, CMD_TEXT, info);
    if (!result.empty())
        send_text(p, client, CMD_COMMAND_TEXT, result);
}

// Command texts on command 58: password, lock, name and network settings.
void handle_command_text(mixer_peer& p, int client, const uint8_t* pl, size_t n)
{
    // Without a CMD line the text is a settings save. DEVNAME is cut to DEVICE_NAME_MAX; any other
    // key is stored only if it is already kept, cut to TEXT_VALUE_MAX.
    const auto lines = text_lines(pl, n);
    const std::string* cmd = find_key(lines, "CMD");
    if (!cmd) {
        // A reply with just the name needs at least one line, and every line must be DEVNAME.
        bool name_only = !lines.empty();
        for (const auto& [k, v] : lines) {
            if (k == "DEVNAME") {
                p.state.texts["DEVNAME"] = utf8_cut(utf8_repair(v), DEVICE_NAME_MAX);
            } else {
                name_only = false;
                if (p.state.texts.count(k))
                    p.state.texts[k] = utf8_cut(utf8_repair(v), TEXT_VALUE_MAX);
                else
                    log(p, "setting " + k + " unknown");
            }
        }
        // Set whenever there is no CMD line, even when every key was unknown.
        p.dirty = true;
        // A name change is answered with the name; anything else confirms the save.
        send_text(p, client, CMD_COMMAND_TEXT,
                  name_only ? "DEVNAME=" + p.state.texts["DEVNAME"] : std::string("RESULT=OK\n"));
        return;
    }
    const std::string* pwd = find_key(lines, "PWD");
    // good needs a PWD line that matches the stored password.
    const bool good = pwd && mixer_password_matches(p.state, *pwd);
    std::string result = good ? "OK" : "FAIL";
    if (*cmd == "CHGPWD") {
        const std::string* np = find_key(lines, "NEWPWD");
        // A new password needs the right old one and a NEWPWD that passes password_entry_check.
        if (good && np && password_entry_check(*np) == password_check::ok) {
            mixer_password_set(p.state, *np);
            p.dirty = true;
        } else {
            result = "FAIL";
        }
    } else if (*cmd == "CHGLOCK") {
        const std::string* lock = find_key(lines, "LOCK");
        // Only exactly ON or OFF count. A lock already in the asked state answers OK and sends no
        // report.
        if (good && lock && (*lock == "ON" || *lock == "OFF")) {
            const uint16_t v = *lock == "ON" ? 1 : 0;
            if (p.state.values[ID_LOCK_STATE] != v) {
                p.state.values[ID_LOCK_STATE] = v;
                p.dirty = true;
                send_pairs(p, ALL_CLIENTS, true, CMD_DEVICE_CHANGE, {{ID_LOCK_STATE, v}});
            }
        } else {
            result = "FAIL";
        }
    } else {
        // An unknown command gets no answer text and counts as unhandled.
        log(p, "command " + *cmd + " unknown");
        ++p.counters.unhandled;
        return;
    }
    send_text(p, client, CMD_COMMAND_TEXT, "CMD=" + *cmd + "\nRESULT=" + result + "\n");
}

// The hotspots the simulated wireless interface sees: as many as one frame holds.
void handle_network_scan(mixer_peer& p, int client)
{
    // payload[0] counts the names, and each name ends with a zero byte: "a" and "bc" give
    // {2,'a',0,'b','c',0}. The list stops before overflowing the frame or the 255 the count byte
    // can hold.
    std::vector<uint8_t> payload{0};
    for (const std::string& h : p.hotspots) {
        if (payload.size() + h.size() + 1 > LINK_PAYLOAD_MAX || payload[0] == 255) {
            log(p, "hotspot list cut to " + std::to_string(payload[0]) + " names (one frame)");
            break;
        }
        payload.insert(payload.end(), h.begin(), h.end());
        payload.push_back(0);
        ++payload[0];
    }
    reply(p, client, CMD_NETWORK, payload);
}

// The caller has checked that the tag is 1 to MIXER_SCENES. A write for another scene discards the
// staged upload and starts again from a copy of that scene, so ids not written keep the scene's
// values.
mixer_upload& upload_for(mixer_peer& p, int tag)
{
    if (!p.upload || p.upload->tag != tag)
        p.upload = mixer_upload{tag, p.state.scenes[tag - 1]};
    return *p.upload;
}

void handle_transfer(mixer_peer& p, int client, uint8_t cmd, const uint8_t* pl, size_t n)
{
    if (n < 1)
        return;
    const int tag = pl[0];
    if (tag < 1 || tag > MIXER_SCENES) {
        log(p, "transfer for scene " + std::to_string(tag) + " ignored");
        return;
    }
    mixer_scene& sc = p.state.scenes[tag - 1];
    switch (cmd) {
    // Payload: tag, count, big-endian start. The values come from the stored scene, not from a
    // staged upload. With start = PARAM_COUNT - 10 and a count of 50, ten values come back, and
    // the reply header carries the trimmed count.
    case CMD_VALUE_READ: {
        if (n < 4)
            return;
        const uint16_t start = be16(pl + 2);
        if (start >= PARAM_COUNT)
            return;
        const size_t count = std::min<size_t>({pl[1], PAIRS_PER_FRAME * 2, static_cast<size_t>(PARAM_COUNT - start)});
        std::vector<uint8_t> out{pl[0], static_cast<uint8_t>(count), pl[2], pl[3]};
        for (size_t i = 0; i < count; ++i) {
            const uint16_t v = sc.values[start + i];
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        }
        reply(p, client, cmd, out);
        break;
    }
    case CMD_VALUE_WRITE: {
        if (n < 4)
            return;
        const uint16_t start = be16(pl + 2);
        // Never more values than the frame holds.
        const size_t count = std::min<size_t>(pl[1], (n - 4) / 2);
        mixer_upload& up = upload_for(p, tag);
        // Ids at or past PARAM_COUNT are skipped. The reply echoes the header as sent, including
        // the asked count.
        for (size_t i = 0; i < count && start + i < PARAM_COUNT; ++i)
            up.scene.values[start + i] = be16(pl + 4 + 2 * i);
        reply(p, client, cmd, {pl[0], pl[1], pl[2], pl[3]});
        break;
    }
    case CMD_COMMIT:
        // A commit with no staged upload for this tag changes nothing but is still answered.
        if (p.upload && p.upload->tag == tag) {
            sc = p.upload->scene;
            p.upload.reset();
            p.dirty = true;
        }
        reply(p, client, cmd, {pl[0]});
        break;
    case CMD_NAME_READ:
        // Channel name indexes start at 0, while the tag is a 1-based scene number.
        if (n < 2 || pl[1] >= MIXER_CHANNEL_NAMES)
            return;
        reply(p, client, cmd, with_text({pl[0], pl[1]}, sc.names[pl[1]]));
        break;
    case CMD_NAME_WRITE:
        if (n < 2 || pl[1] >= MIXER_CHANNEL_NAMES)
            return;
        upload_for(p, tag).scene.names[pl[1]] = text_arg(pl + 2, n - 2);
        reply(p, client, cmd, {pl[0], pl[1]});
        break;
    case CMD_TITLE_READ:
        reply(p, client, cmd, with_text({pl[0]}, sc.title));
        break;
    case CMD_TITLE_WRITE:
        // The dispatcher already ensured n >= 1, so n - 1 cannot wrap.
        upload_for(p, tag).scene.title = text_arg(pl + 1, n - 1);
        reply(p, client, cmd, {pl[0]});
        break;
    default:
        break;
    }
}

}  // namespace

// Out-of-range numbers are ignored without a log. Meters, the current scene and the lock are
// copied too; a scene call later skips them.
void mixer_scene_store(mixer_peer& p, int n)
{
    if (n < 1 || n > MIXER_SCENES)
        return;
    mixer_scene& sc = p.state.scenes[n - 1];
    sc.values = p.state.values;
    sc.names = p.state.channel_names;
    p.dirty = true;
}

uint16_t mixer_value_now(const mixer_peer& p, param_id id)
{
    if (!param_is_meter(id))
        return param_valid(id) ? p.state.values[id] : 0;
    // Two signed meter bytes per word, each a level that breathes like music:
    // a slow swell per channel plus a faster flicker, mostly between -20 and +8.
    const double t = (p.now ? p.now() : 0) / 1000.0;
    uint16_t word = 0;
    for (int half = 0; half < 2; ++half) {
        const int ch = (id - ID_METER_FIRST) * 2 + half;
        const double swell = std::sin(t * (0.31 + 0.07 * ch) + ch * 1.7);
        const double flicker = std::sin(t * (5.3 + 0.9 * ch) + ch) * std::sin(t * 2.1 + ch * 0.4);
        const int level = static_cast<int>(std::lround(-8 + 12 * swell + 6 * flicker));
        // Casting through int8_t and uint8_t keeps the two's-complement byte: half 0 is the low
        // byte, half 1 the high byte.
        word |= static_cast<uint16_t>(static_cast<uint8_t>(static_cast<int8_t>(level)) << (8 * half));
    }
    return word;
}

std::vector<uint8_t> mixer_identity_frame(const mixer_peer& p)
{
    // A zero byte, the big-endian product id, variant and revision, then the name repaired and cut
    // to MIXER_NAME_MAX.
    std::vector<uint8_t> payload{0, static_cast<uint8_t>(p.options.product_id >> 8),
                                 static_cast<uint8_t>(p.options.product_id),
                                 p.options.variant, p.options.revision};
    const auto it = p.state.texts.find("DEVNAME");
    const std::string name = it == p.state.texts.end() ? std::string() : name_of(it->second);
    payload.insert(payload.end(), name.begin(), name.end());
    return frame(CMD_IDENTITY, payload);
}

bool mixer_set_device_name(mixer_peer& p, const std::string& name)
{
    // A bad name is rejected rather than repaired, unlike DEVNAME in a command 58 save.
    if (name.size() > DEVICE_NAME_MAX || has_line_break_or_nul(name) || !utf8_valid(name))
        return false;
    p.state.texts["DEVNAME"] = name;
    p.dirty = true;
    const std::string text = "DEVNAME=" + name + "\n";
    p.send_others(ALL_CLIENTS, frame(CMD_TEXT, std::vector<uint8_t>(text.begin(), text.end())));
    return true;
}

// operator[] inserts an empty DEVNAME if the key is absent.
const std::string& mixer_device_name(mixer_peer& p) { return p.state.texts["DEVNAME"]; }

mixer_media_io mixer_media_io_of(mixer_peer& p)
{
    mixer_media_io io;
    // Each callback captures p by reference, so the returned io must not outlive p.
    io.to_client = [&p](int client, const std::vector<uint8_t>& f) { p.send(client, f); };
    io.to_all = [&p](const std::vector<uint8_t>& f) { p.send_others(ALL_CLIENTS, f); };
    io.log = [&p](const std::string& line) { log(p, line); };
    return io;
}

void mixer_factory_reset(mixer_peer& p, int client)
{
    mixer_state_factory(p.state, "unnamed");
    // A staged scene transfer is discarded with the old state.
    p.upload.reset();
    p.dirty = true;
    log(p, "factory reset");
    if (client != ALL_CLIENTS)
        send_text(p, client, CMD_COMMAND_TEXT, "CMD=RESET\nRESULT=OK\n");
    // A change of the current scene makes every surface read all values again.
    send_pairs(p, ALL_CLIENTS, true, CMD_DEVICE_CHANGE,
               {{ID_CURRENT_SCENE, p.state.values[ID_CURRENT_SCENE]}});
}

// Only keys already kept can be set, and no client is told.
bool mixer_set_text(mixer_peer& p, const std::string& key, const std::string& value)
{
    const auto it = p.state.texts.find(key);
    if (it == p.state.texts.end() || !net_value_ok(value) || !utf8_valid(value))
        return false;
    it->second = value;
    p.dirty = true;
    return true;
}

void mixer_client_gone(mixer_peer& p, int client)
{
    // Its open folder, outstanding reports and any media claim end with it.
    p.media.open_folder.erase(client);
    p.unechoed.erase(client);
    if (mixer_claim_drop(p.media, client))
        announce_claim(p);
}

void mixer_peer_tick(mixer_peer& p, uint32_t now)
{
    // A claim report made here is noted with due = now + the retry wait, so the resend pass below
    // does not send it again this tick.
    if (mixer_claim_expire(p.media, now))
        announce_claim(p);
    resend_unechoed(p, now);
}

void mixer_set_value(mixer_peer& p, param_id id, uint16_t value)
{
    if (!param_valid(id))
        return;
    // Stored and reported even when equal to the old value; no acknowledgement is involved.
    p.state.values[id] = value;
    p.dirty = true;
    if (p.verbose)
        log(p, "reports " + param_describe(p.state.values, id));
    send_pairs(p, ALL_CLIENTS, true, CMD_DEVICE_CHANGE, {{id, value}});
}

void mixer_panel_send(mixer_peer& p, const std::vector<uint8_t>& payload)
{
    // An empty event payload sends nothing.
    if (!payload.empty())
        p.send_others(ALL_CLIENTS, frame(CMD_PANEL_EVENTS, payload));
}

void mixer_handle_frame(mixer_peer& p, int client, const uint8_t* f, size_t len)
{
    // The command byte sits at offset 2. The payload length assumes len is at least LINK_HEADER +
    // LINK_CRC.
    const uint8_t cmd = f[2];
    const uint8_t* pl = f + LINK_HEADER;
    const size_t n = len - LINK_HEADER - LINK_CRC;
    // Counting comes before dispatch, so unhandled commands show in the counters too.
    ++p.counters.frames_in[cmd];
    count_arrivals(p, cmd, pl, n);
    switch (cmd) {
    case CMD_IDENTITY:
        p.send(client, mixer_identity_frame(p));
        break;
    case CMD_SCENE_CALL:
        if (n >= 1)
            handle_scene_call(p, client, pl[0]);
        break;
    case CMD_SCENE_SAVE:
        if (n >= 1)
            handle_scene_save(p, client, pl[0]);
        break;
    case CMD_WRITE:
        handle_write(p, client, pl, n);
        break;
    case CMD_REPORT:
        handle_request(p, client, pl, n);
        break;
    case CMD_DEVICE_CHANGE:
        ++p.counters.echoes_in;   // a surface acknowledging a report
        take_echo(p, client, pl, n);
        break;
    case CMD_SCENE_NAME:
        if (n >= 1 && pl[0] >= 1 && pl[0] <= MIXER_SCENES)
            reply(p, client, cmd, with_text({pl[0]}, p.state.scene_names[pl[0] - 1]));
        break;
    case CMD_SCENE_NAME_WRITE:
        if (n >= 1 && pl[0] >= 1 && pl[0] <= MIXER_SCENES) {
            // Stored repaired and cut like any name. Every other surface then hears it as the
            // answer to a read.
            p.state.scene_names[pl[0] - 1] = text_arg(pl + 1, n - 1);
            p.dirty = true;
            reply(p, client, cmd, {pl[0]});
            // Every other surface hears the new name as the answer to a read.
            p.send_others(client, frame(CMD_SCENE_NAME, with_text({pl[0]}, p.state.scene_names[pl[0] - 1])));
        }
        break;
    case CMD_CHAN_NAME:
        if (n >= 1 && pl[0] < MIXER_CHANNEL_NAMES)
            reply(p, client, cmd, with_text({pl[0]}, p.state.channel_names[pl[0]]));
        break;
    case CMD_CHAN_NAME_WRITE:
        if (n >= 1 && pl[0] < MIXER_CHANNEL_NAMES) {
            p.state.channel_names[pl[0]] = text_arg(pl + 1, n - 1);
            p.dirty = true;
            reply(p, client, cmd, {pl[0]});
            p.send_others(client, frame(CMD_CHAN_NAME, with_text({pl[0]}, p.state.channel_names[pl[0]])));
        }
        break;
    case CMD_TEXT:
        handle_text(p, client, pl, n);
        break;
    case CMD_COMMAND_TEXT:
        handle_command_text(p, client, pl, n);
        break;
    case CMD_NETWORK:
        handle_network_scan(p, client);
        break;
    case CMD_VALUE_READ:
    case CMD_VALUE_WRITE:
    case CMD_COMMIT:
    case CMD_NAME_READ:
    case CMD_NAME_WRITE:
    case CMD_TITLE_READ:
    case CMD_TITLE_WRITE:
        handle_transfer(p, client, cmd, pl, n);
        break;
    case CMD_PANEL: {
        // A payload that yields an empty acknowledgement gets no reply.
        const auto ack = mixer_panel_take(p.panel, pl, n);
        if (!ack.empty())
            reply(p, client, CMD_PANEL, ack);
        break;
    }
    case CMD_MEDIA:
        mixer_media_command(p.media, mixer_media_io_of(p), client, pl, n);
        break;
    default:
        // Logged with the payload length so unknown commands can be told apart.
        ++p.counters.unhandled;
        log(p, "unhandled command " + std::to_string(cmd) + " (" + std::to_string(n) +
                   " payload bytes)");
        break;
    }
}
