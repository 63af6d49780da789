// Scene files on disk: the scramble that hides the JSON text from casual
// editing, its key, whole-file reading and atomic writing, and the one-text
// hand-over from a file thread to the main thread.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

constexpr size_t SCENE_KEY_LEN = 128;
using scene_key = std::array<uint8_t, SCENE_KEY_LEN>;

// Setting of section "app" in nativecfg.ini: 256 hex digits replace the
// built-in key (files written with one key cannot be read with another).
constexpr const char* SCENE_KEY_SETTING = "SCNKEY";

// A real scene file is a few tens of kilobytes; anything far larger is not one.
constexpr size_t SCENE_FILE_MAX_BYTES = 1u << 20;

const scene_key& scene_key_builtin();

// Exactly 2 * SCENE_KEY_LEN hex digits (either case) → true and the key.
bool scene_key_parse(std::string_view hex, scene_key& out);

// The key from the settings file, or the built-in one when the setting is
// missing or empty; a malformed setting prints a warning and gives the
// built-in key too.
scene_key scene_key_load(const std::string& ini_path);

// Byte i is combined with key byte i mod 128 by exclusive or; applying it
// twice gives the text back.
void scene_scramble(std::string& text, const scene_key& key);

// Scrambles the text and writes it through a temporary file and a rename.
bool scene_file_write(const std::string& path, std::string text, const scene_key& key,
                      std::string* error);

// Reads the whole file and unscrambles it. Refuses missing, unreadable and
// oversized files; `text` is changed only on success.
bool scene_file_read(const std::string& path, const scene_key& key, std::string& text,
                     std::string* error);

// One text waiting to be picked up by the main thread. A file thread puts,
// the page's pick-up timer takes; a new text replaces one not yet taken.
class pending_text {
public:
    void put(std::string text);
    std::optional<std::string> take();
    void discard();

private:
    std::mutex mutex_;
    std::optional<std::string> text_;
};
