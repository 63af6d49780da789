// Device texts: settings of the mixer that are not numbered parameters (its
// name, firmware version, network set-up, password and lock) travel as small
// texts of "key=value" lines, command 57 for queries and information, command
// 58 for commands and their results. This module takes such texts apart with
// a line reader and dispatches received ones to whoever shows them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Limits of the dispatchers: keys and values below 64 bytes.
constexpr size_t DEVICE_TEXT_KEY_SIZE = 64;
constexpr size_t DEVICE_TEXT_VALUE_SIZE = 64;
// A device name the surface sends, in bytes.
constexpr size_t DEVICE_NAME_MAX = 32;

constexpr uint32_t NOTICE_PASSWORD_MS = 1500;
constexpr uint32_t NOTICE_RESET_MS = 5000;

// A cursor over one text. Sizes are buffer sizes: a key or value must be at
// least one byte shorter (room for a terminator on the mixer's side).
struct text_reader {
    std::string_view text;
    size_t pos = 0;
};

// Next key=value line from the cursor: leading blanks skipped, blanks around
// "=" and trailing blanks and "\r" removed. Empty lines, lines without "=" and
// keys or values that do not fit are skipped. False at the end of the text.
bool text_next_line(text_reader& r, std::string& key, size_t key_size, std::string& value,
                    size_t value_size);
// The value of the first line with that key, searched from the start of the
// text; the cursor stays where it was. Not found: empty value, false.
bool text_find(const text_reader& r, std::string_view key, std::string& value, size_t value_size);

// Where received texts go; every hook may stay empty (that page does not
// exist yet, or is not open: the text is dropped).
struct device_text_hooks {
    // Command 58 out; false when the text is too long to send.
    std::function<bool(std::string_view)> send_command_text;
    // A timed notice: translated text, success (green) or failure (red),
    // duration, modal.
    std::function<void(const char* text, bool success, uint32_t ms, bool modal)> notice;
    // System page: the device name and the firmware version.
    std::function<void(const std::string&)> device_name;
    std::function<void(const std::string&)> firmware;
    // Network page: any other information key, and the saved-settings confirmation.
    std::function<void(const std::string& key, const std::string& value)> network_value;
    std::function<void()> network_saved;
    // Password page: the change succeeded. Factory reset: the mixer confirmed.
    std::function<void()> password_changed;
    std::function<void()> reset_done;
    // Any result of a command text, by its "CMD" value: the dialog that
    // sent the command has its answer.
    std::function<void(const std::string& cmd)> command_answered;
};

struct device_texts {
    std::string model = "KT40";
    device_text_hooks hooks;
    // The last scene-key lock value the mixer reported, as received. What it
    // means is not defined yet, so the scene keys count as unlocked.
    std::string scene_key_lock;
};

// A received command 57 (information) or 58 (results) text.
void device_text_received(device_texts& d, uint8_t cmd, std::string_view text);

// "DEVNAME=<name>" for command 58, or an empty text (and a reason) when the
// typed name cannot be sent: longer than DEVICE_NAME_MAX bytes, or holding a
// line break or a zero byte that would break the key=value text.
enum class device_name_check { ok, too_long, bad_character };
device_name_check device_name_command(std::string_view name, std::string& command);
