/*
 * Saves and loads the simulated mixer's state as one JSON object through cJSON, and keeps its
 * password as a salted PBKDF2-HMAC-SHA256 hash from OpenSSL. mixer_state_factory fills the
 * defaults and the hash of an empty password. mixer_state_save writes values, scenes, names, texts
 * and hash through an atomic file write. mixer_state_load checks every part into a copy, and the
 * caller's state changes only when all checks pass. Texts are repaired to valid UTF-8 when saved
 * and rejected when invalid on load.
 */
#include "peer/mixer_state.h"

#include <cJSON.h>
#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sstream>

#include "app/protocol/defaults.h"
#include "app/util/text_util.h"
#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace {

// Load rejects a file whose version number differs.
constexpr int STATE_VERSION = 1;
// Rounds for each derivation. Changing it makes every stored hash stop matching its password.
constexpr int PBKDF2_ROUNDS = 20000;
// 16 MiB; a larger file is reported as damaged rather than read.
constexpr size_t STATE_FILE_MAX = 16u << 20;
constexpr size_t STATE_TEXT_MAX = 255;   // device texts are far shorter; more is damage

// Lets json_ptr free the whole parsed or built tree when it goes out of scope.
struct json_deleter {
    void operator()(cJSON* j) const { cJSON_Delete(j); }
};
using json_ptr = std::unique_ptr<cJSON, json_deleter>;

// Two lowercase digits per byte, high nibble first. For example, byte 0xA5 gives "a5", and 16
// bytes give 32 characters.
std::string hex(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// The salt given to PBKDF2 is the characters of the hex text, not the bytes it spells. The 32-byte
// result is returned as 64 hex characters.
std::string derive(const std::string& salt_hex, const std::string& password)
{
    unsigned char out[32];
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt_hex.data()),
                      static_cast<int>(salt_hex.size()), PBKDF2_ROUNDS, EVP_sha256(), sizeof out, out);
    return hex(out, sizeof out);
}

cJSON* values_json(const std::array<uint16_t, PARAM_COUNT>& v)
{
    cJSON* a = cJSON_CreateArray();
    for (uint16_t x : v)
        cJSON_AddItemToArray(a, cJSON_CreateNumber(x));
    return a;
}

// Names and texts come from clients: whatever bytes one sent, the file stays
// UTF-8 that any JSON reader accepts.
cJSON* json_text(const std::string& s) { return cJSON_CreateString(utf8_repair(s).c_str()); }

cJSON* names_json(const std::string* names, size_t n)
{
    cJSON* a = cJSON_CreateArray();
    for (size_t i = 0; i < n; ++i)
        cJSON_AddItemToArray(a, json_text(names[i]));
    return a;
}

// A string as this program writes it: UTF-8, at most max_bytes.
bool good_text(const cJSON* j, size_t max_bytes)
{
    return cJSON_IsString(j) && std::char_traits<char>::length(j->valuestring) <= max_bytes &&
           utf8_valid(j->valuestring);
}

// Needs exactly PARAM_COUNT numbers in 0 to 65535, and any fraction is cut off (2.7 becomes 2). On
// failure out may be partly written, which load tolerates because it fills a copy.
bool read_values(const cJSON* a, std::array<uint16_t, PARAM_COUNT>& out)
{
    if (!cJSON_IsArray(a) || cJSON_GetArraySize(a) != PARAM_COUNT)
        return false;
    size_t i = 0;
    const cJSON* it = nullptr;
    cJSON_ArrayForEach(it, a)
    {
        if (!cJSON_IsNumber(it) || it->valuedouble < 0 || it->valuedouble > 65535)
            return false;
        out[i++] = static_cast<uint16_t>(it->valuedouble);
    }
    return true;
}

// Needs exactly n strings, each valid UTF-8 of at most MIXER_NAME_MAX bytes.
bool read_names(const cJSON* a, std::string* out, size_t n)
{
    if (!cJSON_IsArray(a) || static_cast<size_t>(cJSON_GetArraySize(a)) != n)
        return false;
    size_t i = 0;
    const cJSON* it = nullptr;
    cJSON_ArrayForEach(it, a)
    {
        if (!good_text(it, MIXER_NAME_MAX))
            return false;
        out[i++] = it->valuestring;
    }
    return true;
}

}  // namespace

void mixer_state_factory(mixer_state& s, const std::string& name)
{
    // Every scene starts as a copy of these default values.
    build_defaults(s.values.data(), PARAM_COUNT);
    for (int i = 0; i < MIXER_SCENES; ++i) {
        s.scenes[i].values = s.values;
        s.scenes[i].names.fill("");
        s.scenes[i].title = "";
        s.scene_names[i] = "";   // an empty name shows as the surface's own "mode n"
    }
    s.channel_names.fill("");
    s.texts = {
        {"DEVNAME", name},
        {"FW_VER", "1.0.0"},
        {"FW_BUILD", "kt40-mixer"},
        {"SCENEKEYLOCK", "0"},
        {"LAYER", "1"},
        {"ETH_DHCP", "on"},
        {"ETH_IP", "192.168.1.100"},
        {"ETH_NETMASK", "255.255.255.0"},
        {"ETH_GATEWAY", "192.168.1.1"},
        {"ETH_DNS", "8.8.8.8"},
        {"WIFI_MODE", "ap"},
        {"AP_SSID", "KT40"},
        {"AP_KEY", ""},
        {"APIP", "192.168.4.1"},
        {"DOMAIN", "kt40.local"},
        {"STA_SSID", ""},
        {"STA_KEY", ""},
        {"WIFI_DHCP", "on"},
        {"WIFI_IP", "0.0.0.0"},
        {"WIFI_NETMASK", "0.0.0.0"},
        {"WIFI_GATEWAY", "0.0.0.0"},
        {"WIFI_DNS", "8.8.8.8"},
        {"WIFI_STATE", "0"},
    };
    // Sets the empty password with a fresh salt, so two factory states carry different hashes.
    mixer_password_set(s, "");
}

bool mixer_state_save(const std::string& path, const mixer_state& s, std::string& error)
{
    json_ptr root(cJSON_CreateObject());
    cJSON_AddNumberToObject(root.get(), "version", STATE_VERSION);
    cJSON_AddItemToObject(root.get(), "values", values_json(s.values));
    cJSON* scenes = cJSON_AddArrayToObject(root.get(), "scenes");
    for (const mixer_scene& sc : s.scenes) {
        cJSON* o = cJSON_CreateObject();
        cJSON_AddItemToObject(o, "title", json_text(sc.title));
        cJSON_AddItemToObject(o, "names", names_json(sc.names.data(), sc.names.size()));
        cJSON_AddItemToObject(o, "values", values_json(sc.values));
        cJSON_AddItemToArray(scenes, o);
    }
    cJSON_AddItemToObject(root.get(), "scene_names", names_json(s.scene_names.data(), s.scene_names.size()));
    cJSON_AddItemToObject(root.get(), "channel_names",
                          names_json(s.channel_names.data(), s.channel_names.size()));
    cJSON* texts = cJSON_AddObjectToObject(root.get(), "texts");
    for (const auto& [k, v] : s.texts)
        cJSON_AddItemToObject(texts, utf8_repair(k).c_str(), json_text(v));
    cJSON_AddStringToObject(root.get(), "password", s.password_hash.c_str());
    char* text = cJSON_PrintUnformatted(root.get());
    // Printing returns null when memory runs out, and then nothing is written.
    if (!text) {
        error = "out of memory";
        return false;
    }
    const bool ok = atomic_write_file(path, text, std::char_traits<char>::length(text), &error);
    cJSON_free(text);
    return ok;
}

bool mixer_state_load(const std::string& path, mixer_state& s, std::string& error)
{
    error.clear();
    std::string content;
    bool more = false;
    // A missing file returns false with an empty error, so callers can tell "no file yet" from a
    // damaged one.
    switch (read_regular_file(path, STATE_FILE_MAX, content, &more, &error)) {
    case file_read::ok:
        break;
    case file_read::missing:
        error.clear();
        return false;
    default:
        return false;
    }
    // more is set when the file exceeds the cap, and such a file is not parsed.
    if (more) {
        error = "damaged state file: larger than " + std::to_string(STATE_FILE_MAX >> 20) + " MiB";
        return false;
    }
    // Nothing but white space may follow the object: a file with a tail was
    // not written whole by this program.
    const char* end = nullptr;
    json_ptr root(cJSON_ParseWithLengthOpts(content.data(), content.size(), &end, false));
    // Whatever follows the parsed object must be only spaces, tabs or line ends.
    const bool tail = end && std::string_view(end, static_cast<size_t>(content.data() + content.size() - end))
                                     .find_first_not_of(" \t\r\n") != std::string_view::npos;
    if (!root || !cJSON_IsObject(root.get()) || tail) {
        error = "not a state file (no JSON object, or something after it)";
        return false;
    }
    // Every part is checked before anything is taken: a damaged file is
    // reported, never half loaded.
    mixer_state n = s;
    auto damaged = [&](const std::string& what) {
        error = "damaged state file: " + what;
        return false;
    };
    const cJSON* version = cJSON_GetObjectItemCaseSensitive(root.get(), "version");
    // The version is compared as a number, so 1.0 counts as 1.
    if (!cJSON_IsNumber(version) || version->valuedouble != STATE_VERSION)
        return damaged("version is not " + std::to_string(STATE_VERSION));
    if (!read_values(cJSON_GetObjectItemCaseSensitive(root.get(), "values"), n.values))
        return damaged("values");
    if (!read_names(cJSON_GetObjectItemCaseSensitive(root.get(), "scene_names"), n.scene_names.data(),
                    n.scene_names.size()))
        return damaged("scene_names");
    if (!read_names(cJSON_GetObjectItemCaseSensitive(root.get(), "channel_names"), n.channel_names.data(),
                    n.channel_names.size()))
        return damaged("channel_names");
    const cJSON* scenes = cJSON_GetObjectItemCaseSensitive(root.get(), "scenes");
    if (!cJSON_IsArray(scenes) || cJSON_GetArraySize(scenes) != MIXER_SCENES)
        return damaged("scenes");
    for (int i = 0; i < MIXER_SCENES; ++i) {
        const cJSON* o = cJSON_GetArrayItem(scenes, i);
        const cJSON* title = cJSON_GetObjectItemCaseSensitive(o, "title");
        if (!good_text(title, MIXER_NAME_MAX) ||
            !read_names(cJSON_GetObjectItemCaseSensitive(o, "names"), n.scenes[i].names.data(),
                        n.scenes[i].names.size()) ||
            !read_values(cJSON_GetObjectItemCaseSensitive(o, "values"), n.scenes[i].values))
            return damaged("scene " + std::to_string(i + 1));
        // The title is taken only after the scene's names and values have passed.
        n.scenes[i].title = title->valuestring;
    }
    const cJSON* texts = cJSON_GetObjectItemCaseSensitive(root.get(), "texts");
    if (!cJSON_IsObject(texts))
        return damaged("texts");
    const cJSON* it = nullptr;
    // Keys read from the file overwrite matching keys in the copy. Keys the file lacks keep their
    // current values, because the copy starts from s.
    cJSON_ArrayForEach(it, texts)
    {
        // Values may be at most 255 bytes. Neither keys nor values may hold a line break or NUL.
        if (!it->string || !good_text(it, STATE_TEXT_MAX) || has_line_break_or_nul(it->valuestring) ||
            !utf8_valid(it->string) || has_line_break_or_nul(it->string))
            return damaged(std::string("text ") + (it->string ? utf8_repair(it->string) : "?"));
        n.texts[it->string] = it->valuestring;
    }
    const cJSON* pw = cJSON_GetObjectItemCaseSensitive(root.get(), "password");
    // Any string is taken as the hash; one without a colon never matches any password.
    if (!cJSON_IsString(pw))
        return damaged("password");
    n.password_hash = pw->valuestring;
    s = std::move(n);
    return true;
}

// Splits at the first colon into the salt's hex text and the stored hash, then derives from the
// given password with that salt and compares the two hex strings.
bool mixer_password_matches(const mixer_state& s, const std::string& password)
{
    const size_t colon = s.password_hash.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string salt = s.password_hash.substr(0, colon);
    return derive(salt, password) == s.password_hash.substr(colon + 1);
}

void mixer_password_set(mixer_state& s, const std::string& password)
{
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1)
        for (size_t i = 0; i < sizeof salt; ++i)
            salt[i] = static_cast<unsigned char>(std::rand());
    const std::string salt_hex = hex(salt, sizeof salt);
    // Stored as hex salt, colon, hex hash, which is the form mixer_password_matches splits.
    s.password_hash = salt_hex + ":" + derive(salt_hex, password);
}
