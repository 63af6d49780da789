/*
 * Checks scene_json_build and scene_json_read against the scene file format: a top-level code,
 * type and magic, then a scenes array whose entry carries num, name, text (the channel names) and
 * data (the values) with its own magic. The helpers assemble hand-made files whose magics are
 * CRC-16/MODBUS sums, computed correctly unless a test passes a wrong one. Tests cover a full
 * round trip, the order in which import checks fail and leave the buffers untouched, and how a
 * partial or loosely written file fills values and names.
 */
#include <gtest/gtest.h>

#include <cJSON.h>
#include <memory>
#include <string>

#include "app/protocol/crc16.h"
#include "app/protocol/scene_json.h"

namespace {

// Owns the storage for one scene; values start zeroed, and buffers() hands the reader or builder
// views of these fields, so the object must outlive the returned value.
struct scene_content {
    uint16_t values[PARAM_COUNT] = {};
    std::string names[CHAN_NAME_COUNT];
    std::string title;
    scene_buffers buffers() { return {values, names, title}; }
};

// The CRC is taken over the raw bytes of the text, so UTF-8 characters count byte by byte.
uint16_t crc_of(const std::string& s)
{
    return crc16_modbus(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// A scene file text with the members given; the magics are computed unless given.
std::string file_text(const std::string& code, const std::string& type, const std::string& scene_members,
                      long magic = -1)
{
    // The identity magic is the CRC of the code text followed directly by the type text, e.g. of
    // "0xE0020x36".
    if (magic < 0)
        magic = crc_of(code + type);
    return "{\"code\":\"" + code + "\",\"type\":\"" + type + "\",\"magic\":" + std::to_string(magic) +
           ",\"scenes\":[{" + scene_members + "}]}";
}

std::string scene_members(const std::string& data, const std::string& text = "[]", long magic = -1)
{
    // The scene's own magic covers only its data string; num is fixed at 3 and name "Show" is what
    // import uses as the title.
    if (magic < 0)
        magic = crc_of(data);
    return "\"num\":3,\"name\":\"Show\",\"text\":" + text + ",\"data\":\"" + data +
           "\",\"magic\":" + std::to_string(magic);
}

TEST(SceneJson, ExportStartsWithCodeAndTypeAndCarriesEveryValueNameAndTitle)
{
    scene_content in;
    for (uint32_t i = 0; i < PARAM_COUNT; ++i)
        in.values[i] = static_cast<uint16_t>(i * 23 + 7);
    // The largest value, to check that every bit of it survives.
    in.values[PARAM_COUNT - 1] = 0xFFFF;
    in.names[0] = "Kick";
    in.names[63] = "人声";
    // A title with quotes, to check escaping in the output.
    in.title = "Sunday \"service\"";
    const std::string text = scene_json_build(device_identity{}, 3, in.buffers());

    // rfind at position 0 tests that the text starts with the identity.
    EXPECT_EQ(text.rfind("{\"code\":\"0xE002\",\"type\":\"0x36\",\"magic\":", 0), 0u) << text.substr(0, 60);
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(text.c_str()), cJSON_Delete);
    ASSERT_TRUE(root);
    EXPECT_EQ(cJSON_GetObjectItem(root.get(), "magic")->valuedouble, crc_of("0xE0020x36"));
    const cJSON* scenes = cJSON_GetObjectItem(root.get(), "scenes");
    ASSERT_EQ(cJSON_GetArraySize(scenes), 1);
    const cJSON* scene = cJSON_GetArrayItem(scenes, 0);
    EXPECT_EQ(cJSON_GetObjectItem(scene, "num")->valueint, 3);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(scene, "text")), 64);
    const std::string data = cJSON_GetObjectItem(scene, "data")->valuestring;
    // 2834 values of 8 hex digits each: 4 for the id, 4 for the value; "0001001E" is id 1 with
    // 1*23+7 = 30, and "0B11FFFF" is id 2833 with 0xFFFF.
    ASSERT_EQ(data.size(), 22672u);
    EXPECT_EQ(data.substr(0, 16), "000000070001001E");
    EXPECT_EQ(data.substr(data.size() - 8), "0B11FFFF");
    EXPECT_EQ(cJSON_GetObjectItem(scene, "magic")->valuedouble, crc_of(data));
    // The first whitespace in the text is the space inside the escaped title, so the builder adds
    // none of its own.
    EXPECT_EQ(text.find_first_of(" \n\t"), text.find(" \\\"service"));   // no whitespace of its own

    scene_content back;
    ASSERT_EQ(scene_json_read(text, device_identity{}, back.buffers()), scene_json_check::ok);
    EXPECT_TRUE(std::equal(std::begin(in.values), std::end(in.values), std::begin(back.values)));
    EXPECT_TRUE(std::equal(std::begin(in.names), std::end(in.names), std::begin(back.names)));
    EXPECT_EQ(back.title, in.title);
}

// Each check in its order; a failure leaves the buffers as they were.
TEST(SceneJson, ImportChecksInOrderAndFailuresChangeNothing)
{
    // One data group: id 0 with value 10.
    const std::string good_scene = scene_members("0000000A");
    // Each case fails one check after passing every earlier one: "identity too long" has a correct
    // magic and a code equal in value to 0xE002, so only its length rejects it.
    const struct {
        const char* what;
        std::string text;
        scene_json_check expected;
    } cases[] = {
        {"not JSON", "{\"code\":\"0xE002\",", scene_json_check::not_json},
        {"noise", std::string("\x8f\x12\xff\x00\x41", 5), scene_json_check::not_json},
        {"no scenes", "{\"code\":\"0xE002\",\"type\":\"0x36\",\"magic\":1}", scene_json_check::incomplete},
        {"an array", "[1,2,3]", scene_json_check::incomplete},
        {"variant 0x37", file_text("0xE002", "0x37", good_scene), scene_json_check::wrong_device},
        {"product 0xE003", file_text("0xE003", "0x36", good_scene), scene_json_check::wrong_device},
        {"code as a number",
         "{\"code\":57346,\"type\":\"0x36\",\"magic\":0,\"scenes\":[{" + good_scene + "}]}",
         scene_json_check::wrong_device},
        {"magic off by one", file_text("0xE002", "0x36", good_scene, crc_of("0xE0020x36") + 1),
         scene_json_check::bad_identity},
        {"identity too long", file_text("0x000000E002", "0x36", good_scene), scene_json_check::bad_identity},
        {"empty scenes", "{\"code\":\"0xE002\",\"type\":\"0x36\",\"magic\":" +
                             std::to_string(crc_of("0xE0020x36")) + ",\"scenes\":[]}",
         scene_json_check::bad_scene},
        {"data magic wrong", file_text("0xE002", "0x36", scene_members("0000000A", "[]", 1)),
         scene_json_check::bad_scene},
        {"no text", file_text("0xE002", "0x36", "\"name\":\"x\",\"data\":\"\",\"magic\":65535"),
         scene_json_check::bad_scene},
        {"data not a string", file_text("0xE002", "0x36", "\"name\":\"x\",\"text\":[],\"data\":5,\"magic\":65535"),
         scene_json_check::bad_scene},
    };
    for (const auto& c : cases) {
        scene_content out;
        // Values that any partial write on a failed read would overwrite.
        out.values[5] = 55;
        out.names[2] = "keep";
        out.title = "keep";
        EXPECT_EQ(scene_json_read(c.text, device_identity{}, out.buffers()), c.expected) << c.what;
        EXPECT_EQ(out.values[5], 55) << c.what;
        EXPECT_EQ(out.names[2], "keep") << c.what;
        EXPECT_EQ(out.title, "keep") << c.what;
    }
}

TEST(SceneJson, ImportFillsWhatTheFileHoldsAndClearsTheRest)
{
    scene_content out;
    // The old contents show which values and names a successful read clears.
    std::fill(std::begin(out.values), std::end(out.values), uint16_t{9});
    for (std::string& n : out.names)
        n = "old";

    // Empty data (magic 65535): every value 0; three names, the rest empty.
    const std::string empty = file_text("0xE002", "0x36",
                                        scene_members("", "[\"Kick\",\"Snare\",\"Hat\"]", 65535));
    // An empty string's CRC-16/MODBUS is the initial value 0xFFFF, here 65535.
    ASSERT_EQ(scene_json_read(empty, device_identity{}, out.buffers()), scene_json_check::ok);
    EXPECT_EQ(std::count(std::begin(out.values), std::end(out.values), 0), static_cast<long>(PARAM_COUNT));
    EXPECT_EQ(out.names[0], "Kick");
    EXPECT_EQ(out.names[2], "Hat");
    for (int i = 3; i < CHAN_NAME_COUNT; ++i)
        EXPECT_EQ(out.names[i], "") << i;
    EXPECT_EQ(out.title, "Show");

    // Groups in any order, an id above 2833 skipped, a group with a bad digit
    // skipped, a short rest ignored; names cut to 31 bytes on a character
    // boundary, a slot that is no string left empty, elements past 64 unread.
    std::string names = "[\"" + std::string(30, 'a') + "é\",7";
    for (int i = 2; i < 70; ++i)
        names += ",\"n" + std::to_string(i) + "\"";
    names += "]";
    // Groups: id 2833 = 5, id 0 = 0xFFFF, id 2834 out of range, id 1 with the bad digit G, id 3 =
    // 4, then the short rest "01".
    const std::string data = "0B1100050000FFFF0B1200010001000G0003000401";
    // A lower-case code and a type with a leading space still match the default identity.
    ASSERT_EQ(scene_json_read(file_text("0xe002", " 0x36", scene_members(data, names)), device_identity{},
                              out.buffers()),
              scene_json_check::ok);
    EXPECT_EQ(out.values[2833], 5);
    EXPECT_EQ(out.values[0], 0xFFFF);
    EXPECT_EQ(out.values[1], 0);
    EXPECT_EQ(out.values[3], 4);
    EXPECT_EQ(out.names[0], std::string(30, 'a'));
    EXPECT_EQ(out.names[1], "");
    EXPECT_EQ(out.names[63], "n63");
}

}  // namespace
