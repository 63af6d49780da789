/*
 * Turns scene text into file bytes and back by XOR with a 128-byte key, taken from the settings
 * file or the built-in table. Writing scrambles a copy of the text and writes it atomically.
 * Reading checks that the opened file is regular and within SCENE_FILE_MAX_BYTES, reads it whole
 * and unscrambles it with the same key. pending_text is a single slot guarded by a mutex: the last
 * put wins and take empties it.
 */
#include "platform/scene_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "platform/ini.h"

namespace {

// The program's own key; changing it makes every existing scene file unreadable.
constexpr scene_key BUILTIN_KEY = {
    0x3A, 0x50, 0xCC, 0xD4, 0x75, 0x38, 0xF9, 0xF5, 0xAB, 0x20, 0x22, 0x03,
    0xC0, 0xAA, 0xCB, 0x28, 0x90, 0x36, 0x77, 0x70, 0x11, 0x97, 0x3D, 0x10,
    0x10, 0x4D, 0x73, 0x75, 0xBF, 0x8A, 0xE1, 0x10, 0x68, 0xBC, 0x51, 0x46,
    0x6A, 0x4E, 0x3D, 0xAD, 0xF9, 0x80, 0xE3, 0x69, 0xAD, 0x0F, 0xF4, 0xB1,
    0xC4, 0x30, 0xC7, 0x95, 0x34, 0xA8, 0xB5, 0xE3, 0x28, 0x0C, 0xBD, 0x2B,
    0x91, 0xCA, 0xA7, 0x45, 0x5D, 0xA7, 0x96, 0x7C, 0xC5, 0xCB, 0x59, 0xCC,
    0xCA, 0x13, 0x29, 0x18, 0x91, 0x19, 0xC4, 0x00, 0x95, 0xD5, 0xE4, 0x71,
    0x29, 0x4E, 0x32, 0xD3, 0x27, 0xAD, 0xD2, 0x9D, 0xE0, 0x94, 0xC2, 0x9D,
    0xF3, 0xC2, 0xA0, 0xC9, 0x18, 0x8F, 0x6B, 0xF3, 0x0F, 0xDD, 0x2B, 0xAC,
    0xB1, 0x6C, 0xBC, 0x1D, 0xBC, 0x65, 0x7B, 0xC5, 0x34, 0xE4, 0xD1, 0x3D,
    0x16, 0x44, 0x37, 0x3E, 0x85, 0x37, 0xDC, 0x22,
};

// Returns the value of one hex digit in either case. Any other character gives -1, which makes
// scene_key_parse refuse the whole string.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

const scene_key& scene_key_builtin() { return BUILTIN_KEY; }

bool scene_key_parse(std::string_view hex, scene_key& out)
{
    if (hex.size() != 2 * SCENE_KEY_LEN)
        return false;
    // The key is built in a local, so out stays untouched when a digit fails halfway.
    scene_key k{};
    for (size_t i = 0; i < SCENE_KEY_LEN; ++i) {
        const int hi = hex_digit(hex[2 * i]);
        const int lo = hex_digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // Each pair is read high nibble first: "3a" gives 0x3A.
        k[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    out = k;
    return true;
}

scene_key scene_key_load(const std::string& ini_path)
{
    // Read one byte more than a key needs, so an over-long value is noticed.
    const std::string text = ini_read(ini_path, SETTINGS_SECTION, SCENE_KEY_SETTING,
                                      2 * SCENE_KEY_LEN + 1);
    scene_key key = BUILTIN_KEY;
    // An empty value keeps the built-in key without a message. A 257-character value is caught
    // here because one extra byte is read: it fails the length check and prints the warning.
    if (!text.empty() && !scene_key_parse(text, key)) {
        std::printf("%s must be %zu hex digits; using the built-in key\n", SCENE_KEY_SETTING,
                    2 * SCENE_KEY_LEN);
        key = BUILTIN_KEY;
    }
    return key;
}

void scene_scramble(std::string& text, const scene_key& key)
{
    // The key index wraps over the whole text, so byte 130 uses key byte 2. The same call both
    // scrambles and unscrambles.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(static_cast<uint8_t>(text[i]) ^ key[i % SCENE_KEY_LEN]);
}

// text arrives by value, so the string held by the caller is not scrambled.
bool scene_file_write(const std::string& path, std::string text, const scene_key& key,
                      std::string* error)
{
    scene_scramble(text, key);
    return atomic_write_file(path, text.data(), text.size(), error);
}

bool scene_file_read(const std::string& path, const scene_key& key, std::string& text,
                     std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return fail(std::strerror(errno));
    struct stat st {};
    // The type is checked with fstat on the opened stream, so it is the file being read, not
    // whatever the path names later.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return fail("not a regular file");
    }
    if (static_cast<uint64_t>(st.st_size) > SCENE_FILE_MAX_BYTES) {
        std::fclose(f);
        return fail("file too large");
    }
    std::string data(static_cast<size_t>(st.st_size), '\0');
    const size_t got = std::fread(data.data(), 1, data.size(), f);
    const bool read_error = std::ferror(f) != 0;
    // The size may change under us; a file that grew past the limit is refused.
    const bool more = std::fgetc(f) != EOF;
    std::fclose(f);
    // A short read, a stream error or any byte past the expected size fails the whole read, and
    // text is left as it was.
    if (read_error || got != data.size() || more)
        return fail("read error");
    scene_scramble(data, key);
    text = std::move(data);
    return true;
}

void pending_text::put(std::string text)
{
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
}

std::optional<std::string> pending_text::take()
{
    std::lock_guard lock(mutex_);
    // Moving out of an optional leaves it holding an empty string. The reset is needed so that the
    // next take returns nothing.
    std::optional<std::string> out = std::move(text_);
    text_.reset();
    return out;
}

void pending_text::discard()
{
    std::lock_guard lock(mutex_);
    text_.reset();
}
