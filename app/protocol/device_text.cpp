/*
 * Turns the key=value texts of commands 57 and 58 into hook calls. device_text_received picks
 * information or results by command; information walks every line with text_next_line, while
 * results looks up single keys with text_find, which rescans from the start each time. Each hook
 * is tested before it is called, so an empty hook drops its part of the text, and the only state
 * kept between texts is the last scene-key lock value.
 */
#include "app/protocol/device_text.h"

#include "app/protocol/link_frame.h"
#include "app/util/text_util.h"
#include "app/util/translate.h"

namespace {

constexpr std::string_view UNNAMED = "unnamed";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

size_t skip_blanks(std::string_view s, size_t i)
{
    while (i < s.size() && is_blank(s[i]))
        ++i;
    return i;
}

std::string_view trim_right(std::string_view s)
{
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Translates the text through lang_lookup before handing it on; of the calls here, only the
// password-change success passes modal as true.
void notice(device_texts& d, const char* text, bool success, uint32_t ms, bool modal = false)
{
    if (d.hooks.notice)
        d.hooks.notice(lang_lookup(text), success, ms, modal);
}

void run(const std::function<void()>& f)
{
    if (f)
        f();
}

void information(device_texts& d, std::string_view text)
{
    text_reader r{text};
    std::string key, value;
    // Lines whose key or value does not fit the sizes are skipped by the reader, so they never
    // reach any hook.
    while (text_next_line(r, key, DEVICE_TEXT_KEY_SIZE, value, DEVICE_TEXT_VALUE_SIZE)) {
        if (key == "DEVNAME") {
            // A mixer that was never named takes the model's name.
            if (value == UNNAMED && d.model != UNNAMED) {
                if (d.hooks.send_command_text)
                    d.hooks.send_command_text("DEVNAME=" + d.model);
                value = d.model;
            }
            if (d.hooks.device_name)
                d.hooks.device_name(value);
        } else if (key == "FW_VER") {
            if (d.hooks.firmware)
                d.hooks.firmware(value);
        } else if (key == "FW_BUILD" || key == "SCENEKEYLOCK" || key == "LAYER") {
            continue;
        } else if (d.hooks.network_value) {
            d.hooks.network_value(key, value);
        }
    }
}

void results(device_texts& d, std::string_view text)
{
    const text_reader r{text};
    std::string cmd, result;
    // A result text without a CMD line is taken as the network settings' confirmation, unless it
    // starts with DEVNAME.
    if (!text_find(r, "CMD", cmd, DEVICE_TEXT_VALUE_SIZE)) {
        if (text.substr(0, 7) != "DEVNAME")
            run(d.hooks.network_saved);
        return;
    }
    text_find(r, "RESULT", result, DEVICE_TEXT_VALUE_SIZE);
    // A missing RESULT leaves the string empty, which counts as failure.
    const bool ok = result == "OK";
    // Called for every text that has a CMD line, known command or not, before the per-command
    // handling.
    if (d.hooks.command_answered)
        d.hooks.command_answered(cmd);
    if (cmd == "CHGPWD") {
        if (ok) {
            notice(d, "CHANGE PASSWORD SUCCESS!", true, NOTICE_PASSWORD_MS, true);
            run(d.hooks.password_changed);
        } else {
            notice(d, "CHANGE PASSWORD FAIL!", false, NOTICE_PASSWORD_MS);
        }
    } else if (cmd == "CHGLOCK") {
        if (!ok)
            notice(d, "FAIL!", false, NOTICE_PASSWORD_MS);
    } else if (cmd == "RESET") {
        if (ok) {
            notice(d, "Factory settings restored successfully!\nThe device will restart automatically.", true,
                   NOTICE_RESET_MS);
            run(d.hooks.reset_done);
        }
    } else if (cmd == "SCENEKEYLOCK") {
        // A reply without that key clears the stored value, since text_find empties its output
        // when the key is absent.
        text_find(r, "SCENEKEYLOCK", d.scene_key_lock, DEVICE_TEXT_VALUE_SIZE);
    }
}

}  // namespace

bool text_next_line(text_reader& r, std::string& key, size_t key_size, std::string& value,
                    size_t value_size)
{
    const std::string_view t = r.text;
    while (r.pos < t.size()) {
        const size_t nl = t.find('\n', r.pos);
        const size_t end = nl == std::string_view::npos ? t.size() : nl;
        const std::string_view line = t.substr(r.pos, end - r.pos);
        // The cursor moves past the line before any check, so a skipped line is never read again.
        r.pos = nl == std::string_view::npos ? t.size() : nl + 1;

        const size_t start = skip_blanks(line, 0);
        const size_t eq = line.find('=', start);
        if (start == line.size() || eq == std::string_view::npos)
            continue;
        const std::string_view k = trim_right(line.substr(start, eq - start));
        if (k.size() >= key_size)
            continue;
        std::string_view v = line.substr(skip_blanks(line, eq + 1));
        // The value ends at the first carriage return, newline or zero byte; e.g. the line "NAME =
        // A1 \r" gives key "NAME" and value "A1".
        v = trim_right(v.substr(0, v.find_first_of(std::string_view("\r\n\0", 3))));
        if (v.size() >= value_size)
            continue;
        key.assign(k);
        value.assign(v);
        return true;
    }
    return false;
}

bool text_find(const text_reader& r, std::string_view key, std::string& value, size_t value_size)
{
    // A fresh cursor over the same text, so the caller's position is untouched and the first
    // matching line wins.
    text_reader from_start{r.text};
    std::string k, v;
    while (text_next_line(from_start, k, DEVICE_TEXT_KEY_SIZE, v, value_size)) {
        if (k == key) {
            value = std::move(v);
            return true;
        }
    }
    value.clear();
    return false;
}

void device_text_received(device_texts& d, uint8_t cmd, std::string_view text)
{
    if (cmd == CMD_TEXT)
        information(d, text);
    else if (cmd == CMD_COMMAND_TEXT)
        results(d, text);
}

device_name_check device_name_command(std::string_view name, std::string& command)
{
    // Cleared first so every refused name leaves an empty command.
    command.clear();
    if (has_line_break_or_nul(name))
        return device_name_check::bad_character;
    if (name.size() > DEVICE_NAME_MAX)
        return device_name_check::too_long;
    command = "DEVNAME=" + std::string(name);
    return device_name_check::ok;
}
