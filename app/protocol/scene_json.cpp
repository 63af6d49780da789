/*
 * Converts one scene between the engine's transfer buffers and scene-file JSON using cJSON.
 * Building writes the device identity as hex texts with a CRC of their concatenation, then one
 * scene holding the title, CHAN_NAME_COUNT channel names, and a data string of id/value hex groups
 * with its own CRC. Reading checks, in order: presence, device identity, identity CRC and data
 * CRC, returning the first failure. Only after all checks pass does it clear and refill the
 * buffers.
 */
#include "app/protocol/scene_json.h"

#include <algorithm>
#include <cJSON.h>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/protocol/crc16.h"
#include "app/util/text_util.h"

namespace {

using json_ptr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The CRC covers the raw bytes of the text, without any terminator.
uint16_t crc_of(std::string_view s)
{
    return crc16_modbus(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string code_text(const device_identity& id)
{
    // "0x" plus four digits plus the terminator needs 7 bytes.
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", static_cast<unsigned>(id.product_id));
    return b;
}

std::string type_text(const device_identity& id)
{
    // "0x" plus two digits plus the terminator needs 5 bytes.
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", static_cast<unsigned>(id.variant));
    return b;
}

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

// A hex number as scanf's "%x" reads it: blanks, an optional "0x", digits up
// to the first other character; none reads as 0. A number too large for any
// identity field stays too large (it never wraps onto a valid one).
uint32_t scan_hex(const cJSON* item)
{
    // A non-string scans as 0; should that match the identity, the string test in scene_json_read
    // still rejects it.
    if (!cJSON_IsString(item))
        return 0;
    const char* s = item->valuestring;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f')
        ++s;
    // "0x" is skipped only when a digit follows: "0x1A" reads 26, while "0xZ" reads the leading
    // '0' and gives 0.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hex_digit(s[2]) >= 0)
        s += 2;
    uint64_t v = 0;
    // The clamp at UINT32_MAX keeps a long digit run from wrapping onto a smaller value.
    for (int d; (d = hex_digit(*s)) >= 0; ++s)
        v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(d), UINT32_MAX);
    return static_cast<uint32_t>(v);
}

bool number_is(const cJSON* item, uint16_t value)
{
    // The stored magic must be a JSON number exactly equal to the CRC; a string holding the same
    // digits fails.
    return cJSON_IsNumber(item) && item->valuedouble == static_cast<double>(value);
}

const cJSON* member(const cJSON* o, const char* key) { return cJSON_GetObjectItemCaseSensitive(o, key); }

// Four hex digits; -1 when any is not one.
long hex4(const char* p)
{
    // The NUL terminator is not a hex digit, so a short tail returns -1 at the terminator and is
    // never read past.
    long v = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = hex_digit(p[k]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

scene_buffers scene_buffers_of(sync_engine& e) { return {e.xfer_values, e.xfer_names, e.xfer_title}; }

std::string scene_json_build(const device_identity& id, int num, const scene_buffers& in)
{
    const std::string code = code_text(id), type = type_text(id);
    std::string data;
    data.reserve(SCENE_DATA_CHARS + 1);
    char group[SCENE_DATA_GROUP + 1];
    for (unsigned i = 0; i < PARAM_COUNT; ++i) {
        // Each group is 8 characters: the id and the value, four hex digits each; ids below 2834
        // always fit in four digits.
        std::snprintf(group, sizeof group, "%04X%04X", i, static_cast<unsigned>(in.values[i]));
        data += group;
    }

    json_ptr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddStringToObject(root.get(), "code", code.c_str());
    cJSON_AddStringToObject(root.get(), "type", type.c_str());
    // The identity magic is the CRC of the two hex texts joined, for example "0x1234" followed by
    // the type text.
    cJSON_AddNumberToObject(root.get(), "magic", crc_of(code + type));
    cJSON* scenes = cJSON_AddArrayToObject(root.get(), "scenes");
    cJSON* scene = cJSON_CreateObject();
    cJSON_AddItemToArray(scenes, scene);
    cJSON_AddNumberToObject(scene, "num", num);
    cJSON_AddStringToObject(scene, "name", in.title.c_str());
    cJSON* text = cJSON_AddArrayToObject(scene, "text");
    for (int i = 0; i < CHAN_NAME_COUNT; ++i)
        cJSON_AddItemToArray(text, cJSON_CreateString(in.names[i].c_str()));
    cJSON_AddStringToObject(scene, "data", data.c_str());
    cJSON_AddNumberToObject(scene, "magic", crc_of(data));

    // If printing fails, the result is an empty string.
    char* printed = cJSON_PrintUnformatted(root.get());
    std::string out = printed ? printed : "";
    cJSON_free(printed);
    return out;
}

scene_json_check scene_json_read(std::string_view text, const device_identity& id, const scene_buffers& out)
{
    // ParseWithLength parses only the given length, so the text needs no terminator.
    json_ptr root(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
    if (!root)
        return scene_json_check::not_json;
    const cJSON* code = member(root.get(), "code");
    const cJSON* type = member(root.get(), "type");
    const cJSON* magic = member(root.get(), "magic");
    const cJSON* scenes = member(root.get(), "scenes");
    if (!code || !type || !magic || !scenes)
        return scene_json_check::incomplete;

    // The device match comes before the string-type test, so a mismatched device reports
    // wrong_device whatever the field types.
    if (scan_hex(code) != id.product_id || scan_hex(type) != id.variant)
        return scene_json_check::wrong_device;
    if (!cJSON_IsString(code) || !cJSON_IsString(type))
        return scene_json_check::bad_identity;
    const std::string both = std::string(code->valuestring) + type->valuestring;
    if (both.size() > SCENE_IDENTITY_MAX || !number_is(magic, crc_of(both)))
        return scene_json_check::bad_identity;

    // Only the first scene is read; its "num" is ignored, and the caller's scene number decides
    // the target.
    const cJSON* scene = cJSON_IsArray(scenes) ? cJSON_GetArrayItem(scenes, 0) : nullptr;
    if (!scene)
        return scene_json_check::bad_scene;
    const cJSON* name = member(scene, "name");
    const cJSON* names = member(scene, "text");
    const cJSON* data = member(scene, "data");
    const cJSON* data_magic = member(scene, "magic");
    // name and text only need to exist; a wrong type leaves the title or names empty below.
    if (!name || !names || !cJSON_IsString(data) || !number_is(data_magic, crc_of(data->valuestring)))
        return scene_json_check::bad_scene;

    // Clearing only after every check keeps the buffers unchanged when a file is rejected.
    std::fill(std::begin(out.values), std::end(out.values), uint16_t{0});
    for (std::string& n : out.names)
        n.clear();
    out.title.clear();
    if (cJSON_IsString(name))
        out.title = utf8_cut(name->valuestring, NAME_MAX_BYTES);
    if (cJSON_IsArray(names)) {
        int i = 0;
        // Names beyond CHAN_NAME_COUNT are ignored, and slots without a string stay empty.
        for (const cJSON* n = names->child; n && i < CHAN_NAME_COUNT; n = n->next, ++i)
            if (cJSON_IsString(n))
                out.names[i] = utf8_cut(n->valuestring, NAME_MAX_BYTES);
    }
    const char* d = data->valuestring;
    const size_t len = std::strlen(d);
    // A trailing group shorter than 8 characters is ignored. A group with a non-hex character or
    // an id of 2834 or more is skipped. Ids with no group stay 0, and a repeated id keeps its last
    // value.
    for (size_t at = 0; at + SCENE_DATA_GROUP <= len; at += SCENE_DATA_GROUP) {
        const long pid = hex4(d + at), value = hex4(d + at + 4);
        if (pid >= 0 && value >= 0 && pid < static_cast<long>(PARAM_COUNT))
            out.values[pid] = static_cast<uint16_t>(value);
    }
    return scene_json_check::ok;
}
