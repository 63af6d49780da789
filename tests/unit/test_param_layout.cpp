/*
 * Tests the parameter layout catalogue and channel naming. param_id_of maps a channel type,
 * channel and code to a flat id in per-type blocks, with alias codes resolved per type, and
 * param_desc_of maps an id back; every other id gets an empty descriptor. Kind rows, drag steps,
 * EQ bands, channel slots and meter ids are lookups over the same layout. chan_names gives
 * default, short and display names; chan_names_connect installs optional hooks for user names,
 * display numbering and pairs, which TearDown resets.
 */
#include <gtest/gtest.h>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/util/translate.h"

namespace {

class ParamLayout : public ::testing::Test {
protected:
    void SetUp() override { param_desc_init(); }
};

// Compares all four descriptor fields; the braced rows below list them as channel, type, code,
// kind.
bool desc_eq(param_desc a, param_desc b)
{
    return a.channel == b.channel && a.type == b.type && a.code == b.code && a.kind == b.kind;
}

TEST_F(ParamLayout, IdFormulasAtFirstAndLastChannelOfEveryType)
{
    struct row { int type, channel, code; param_id id; };
    // The block formulas behind the rows: input 64 + 58n + code; output 1572 + 48n + (code - 58);
    // effect 2088 + 45n + (code - 106); DCA 2208 + 9n + (code - 152); mute group 2281 + 5n + (code
    // - 161); phantom group 2322 + 3n + (code - 166). Input 25 code 57 is 64 + 1450 + 57 = 1571,
    // and code 151 maps to the two ids 2343 and 2344 outside the effect blocks.
    const row rows[] = {
        {CHAN_INPUT, 0, 0, 64},          {CHAN_INPUT, 25, 57, 1571},
        {CHAN_OUTPUT, 0, 58, 1572},      {CHAN_OUTPUT, 9, 105, 2051},
        {CHAN_FX, 0, 106, 2088},         {CHAN_FX, 1, 150, 2177},
        {CHAN_FX, 0, 151, 2343},         {CHAN_FX, 1, 151, 2344},
        {CHAN_DCA, 0, 152, 2208},        {CHAN_DCA, 7, 160, 2279},
        {CHAN_MUTE_GROUP, 0, 161, 2281}, {CHAN_MUTE_GROUP, 7, 165, 2320},
        {CHAN_PHANTOM_GROUP, 0, 166, 2322}, {CHAN_PHANTOM_GROUP, 3, 168, 2333},
        // Aliases resolve per type.
        {CHAN_INPUT, 2, CODE_FADER, 64 + 58 * 2 + 8},
        {CHAN_INPUT, 0, CODE_ON, 70},
        {CHAN_INPUT, 1, CODE_SOLO, 64 + 58 + 19},
        {CHAN_FX, 1, CODE_SOLO, 1982 + 45 + 118},
        {CHAN_FX, 0, CODE_ON, 2089},
        {CHAN_OUTPUT, 9, CODE_SOLO, 2016},
        {CHAN_OUTPUT, 0, CODE_ON, 1574},
        {CHAN_DCA, 0, CODE_FADER, 2209},
        {CHAN_DCA, 7, CODE_SOLO, 2056 + 63 + 155},
    };
    for (const row& r : rows)
        EXPECT_EQ(param_id_of(r.type, r.channel, r.code), r.id)
            << "type " << r.type << " channel " << r.channel << " code " << r.code;
}

TEST_F(ParamLayout, UnknownTypesChannelsAndCodesGiveTheNoneId)
{
    struct row { int type, channel, code; };
    // Rejected: type 0 and other unknown types, channels out of range, codes outside the type's
    // block, and alias codes the group types do not have.
    const row rows[] = {
        {7, 0, 0}, {0, 0, 0}, {-1, 0, 0},
        {CHAN_FX, 0, 152}, {CHAN_FX, 0, 105},
        {CHAN_INPUT, 26, 0}, {CHAN_INPUT, -1, 8}, {CHAN_INPUT, 0, 58},
        {CHAN_OUTPUT, 10, 58}, {CHAN_OUTPUT, 0, 57}, {CHAN_DCA, 8, 153},
        {CHAN_MUTE_GROUP, 0, CODE_FADER}, {CHAN_PHANTOM_GROUP, 0, CODE_ON},
    };
    for (const row& r : rows)
        EXPECT_EQ(param_id_of(r.type, r.channel, r.code), PARAM_ID_NONE)
            << "type " << r.type << " channel " << r.channel << " code " << r.code;
    // fx_param_id_of accepts the effect block codes and code 151 but not alias codes: code 147 is
    // 2088 + (147 - 106).
    EXPECT_EQ(fx_param_id_of(1, 151), 2344);
    EXPECT_EQ(fx_param_id_of(0, 147), 2088 + 41);
    EXPECT_EQ(fx_param_id_of(0, CODE_FADER), PARAM_ID_NONE);
    EXPECT_EQ(fx_param_id_of(0, 105), PARAM_ID_NONE);
}

TEST_F(ParamLayout, EveryBlockDescriptorLeadsBackToItsId)
{
    int described = 0;
    for (uint32_t id = 0; id < PARAM_COUNT; ++id) {
        const param_desc d = param_desc_of(id);
        // Ids without a channel type are skipped; each remaining id must round-trip to itself.
        if (d.type == CHAN_NONE)
            continue;
        ++described;
        EXPECT_EQ(param_id_of(d.type, d.channel, d.code), id) << "id " << id;
    }
    // Every block code but input code 30.
    EXPECT_EQ(described, 26 * 57 + 10 * 48 + 2 * 45 + 8 * 9 + 8 * 5 + 4 * 3);
}

TEST_F(ParamLayout, DescriptorsOfSampleIds)
{
    struct row { uint32_t id; param_desc d; };
    const row rows[] = {
        {64, {0, CHAN_INPUT, 0, 0}},
        {64 + 4, {0, CHAN_INPUT, 4, 3}},
        {64 + 5, {0, CHAN_INPUT, 5, 40}},
        {64 + 58 * 3 + 7, {3, CHAN_INPUT, 7, 2}},
        {64 + 8, {0, CHAN_INPUT, 8, 15}},
        {64 + 20, {0, CHAN_INPUT, 20, 17}},
        {64 + 24, {0, CHAN_INPUT, 24, 4}},
        {64 + 29, {0, CHAN_INPUT, 29, 10}},
        {64 + 31, {0, CHAN_INPUT, 31, 14}},
        {64 + 35, {0, CHAN_INPUT, 35, 20}},
        {64 + 57, {0, CHAN_INPUT, 57, 24}},
        {1572 + 1, {0, CHAN_OUTPUT, 59, 40}},
        {1572 + 3, {0, CHAN_OUTPUT, 61, 41}},
        {1572 + 5, {0, CHAN_OUTPUT, 63, 39}},
        {1572 + 48 * 9 + 47, {9, CHAN_OUTPUT, 105, 24}},
        {2088, {0, CHAN_FX, 106, 15}},
        {2089, {0, CHAN_FX, 107, 0}},
        {2099, {0, CHAN_FX, 117, 16}},
        {2100, {0, CHAN_FX, 118, 17}},
        {2104, {0, CHAN_FX, 122, 18}},
        {2107, {0, CHAN_FX, 125, 21}},
        {2133 + 40, {1, CHAN_FX, 146, 28}},
        {2133 + 44, {1, CHAN_FX, 150, 32}},
        {2208 + 9 * 7 + 1, {7, CHAN_DCA, 153, 15}},
        {2208 + 3, {0, CHAN_DCA, 155, 16}},
        {2208 + 8, {0, CHAN_DCA, 160, 0}},
        {2281 + 5 * 7, {7, CHAN_MUTE_GROUP, 161, 1}},
        {2322 + 3 * 3 + 2, {3, CHAN_PHANTOM_GROUP, 168, 0}},
        // Global ids carry a kind without a channel.
        {2053, {0, 0, 0, 16}},
        {2343, {0, 0, 0, 33}},
        {2344, {0, 0, 0, 33}},
        {2488, {0, 0, 0, 1}},
        {2489, {0, 0, 0, 45}},
    };
    for (const row& r : rows)
        EXPECT_TRUE(desc_eq(param_desc_of(r.id), r.d)) << "id " << r.id;
}

TEST_F(ParamLayout, IdsOutsideTheBlocksAndTablesAreEmpty)
{
    const param_desc empty{};
    // Gaps between and around the blocks and the global ids.
    const std::pair<uint32_t, uint32_t> ranges[] = {
        {0, 63}, {2052, 2052}, {2054, 2087}, {2178, 2207}, {2280, 2280}, {2321, 2321},
        {2334, 2342}, {2345, 2487}, {2490, 2833},
    };
    for (auto [first, last] : ranges)
        for (uint32_t id = first; id <= last; ++id)
            EXPECT_TRUE(desc_eq(param_desc_of(id), empty)) << "id " << id;
    // Code 30 of every input is a hole in the input block.
    for (int n = 0; n < 26; ++n)
        EXPECT_EQ(param_type_of(64 + 58 * n + 30), 0) << "input " << n;
    EXPECT_EQ(param_type_of(94), 0);
    // Ids past the table stay empty, including 0x10000 + 72, whose low 16 bits equal a valid id.
    for (uint32_t id : {2834u, 0xFFFFu, 0x10000u + 72u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(desc_eq(param_desc_of(id), empty)) << "id " << id;
        EXPECT_EQ(param_kind_of(id), 0);
    }
}

TEST_F(ParamLayout, KindRowsAndDragSteps)
{
    const value_kind_row* rows = value_kind_table();
    // kind_row_of indexes the table directly (kind 15 is row 15); out-of-range kinds such as -1
    // and 46, and kinds without their own row such as 17, 30 and 36, fall back to row 0.
    EXPECT_EQ(&kind_row_of(17), &rows[0]);
    EXPECT_EQ(&kind_row_of(46), &rows[0]);
    EXPECT_EQ(&kind_row_of(-1), &rows[0]);
    EXPECT_EQ(&kind_row_of(30), &rows[0]);
    EXPECT_EQ(&kind_row_of(36), &rows[0]);
    EXPECT_EQ(&kind_row_of(15), &rows[15]);

    const value_kind_row& release = kind_row_of(13);
    EXPECT_EQ(release.scale, 10);
    EXPECT_EQ(release.step, 500);
    EXPECT_EQ(release.min, 100);
    EXPECT_EQ(release.max, 50000);
    EXPECT_STREQ(release.unit, "mS");
    // Units are compared exactly: mS and ms differ, and an empty unit is not the same as a null
    // one.
    EXPECT_STREQ(kind_row_of(4).unit, "ms");
    EXPECT_STREQ(kind_row_of(45).unit, "");
    EXPECT_EQ(kind_row_of(2).unit, nullptr);
    EXPECT_EQ(kind_row_of(25).max, kind_row_of(22).max);
    EXPECT_EQ(kind_row_of(27).min, kind_row_of(24).min);

    EXPECT_EQ(drag_step_of(param_id_of(CHAN_INPUT, 0, CODE_FADER)), 1);
    // Each id yields its own step: 1 for a fader, 5 for pan, 100 for a switch; an id beyond the
    // table also yields 5.
    EXPECT_EQ(drag_step_of(param_id_of(CHAN_INPUT, 0, 7)), 5);      // pan: row gives 0
    EXPECT_EQ(drag_step_of(param_id_of(CHAN_INPUT, 0, 2)), 100);    // switch
    EXPECT_EQ(drag_step_of(param_id_of(CHAN_OUTPUT, 0, 61)), 20);
    EXPECT_EQ(drag_step_of(40000), 5);
}

TEST_F(ParamLayout, EqBands)
{
    const std::pair<int, int> cases[] = {
        {53, 3}, {105, 6}, {35, -1}, {39, 0}, {57, 4}, {79, 0}, {127, 0}, {145, 4},
        {37, -1}, {149, -1}, {0, -1},
    };
    // Codes outside the EQ ranges give -1.
    for (auto [code, band] : cases)
        EXPECT_EQ(eq_band_of(code), band) << "code " << code;
}

TEST_F(ParamLayout, SlotsAndMeters)
{
    // Slots run inputs 0-25, effects 26-27, outputs 28-37 and DCAs through 45; group types and
    // out-of-range channels give 0.
    EXPECT_EQ(chan_slot_of(CHAN_INPUT, 25), 25);
    EXPECT_EQ(chan_slot_of(CHAN_FX, 1), 27);
    EXPECT_EQ(chan_slot_of(CHAN_OUTPUT, 0), 28);
    EXPECT_EQ(chan_slot_of(CHAN_OUTPUT, 9), 37);
    EXPECT_EQ(chan_slot_of(CHAN_DCA, 7), 45);
    EXPECT_EQ(chan_slot_of(CHAN_MUTE_GROUP, 3), 0);
    EXPECT_EQ(chan_slot_of(CHAN_INPUT, 26), 0);

    struct row { int type, channel, id, byte; };
    // Inputs and outputs share a meter id in pairs: input n is id 2 + n/2 at byte n%2 (13 gives 8,
    // byte 1), output n is 43 + n/2; each effect has its own id at byte 0.
    const row rows[] = {
        {CHAN_INPUT, 0, 2, 0}, {CHAN_INPUT, 25, 14, 1}, {CHAN_INPUT, 13, 8, 1},
        {CHAN_FX, 0, 41, 0}, {CHAN_FX, 1, 42, 0},
        {CHAN_OUTPUT, 0, 43, 0}, {CHAN_OUTPUT, 9, 47, 1},
        {CHAN_DCA, 0, -1, -7}, {CHAN_MUTE_GROUP, 0, -1, -7}, {CHAN_INPUT, 26, -1, -7},
    };
    for (const row& r : rows) {
        // The -7 sentinel shows the byte stays untouched when no meter exists and -1 is returned.
        int byte = -7;
        EXPECT_EQ(meter_id_of(r.type, r.channel, &byte), r.id) << r.type << "/" << r.channel;
        EXPECT_EQ(byte, r.byte) << r.type << "/" << r.channel;
    }
}

class ChanNames : public ::testing::Test {
protected:
    // Resets the hooks so later tests get the built-in names.
    void TearDown() override { chan_names_connect({}); }
};

TEST_F(ChanNames, DefaultNamesInBothLanguages)
{
    lang_startup("zh-cn");
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 0), "通道1");
    // Input 12 is named as a pair by default, while input 13 keeps its own name.
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 12), "通道13/14");
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 13), "通道14");
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 24), "DIGI");
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 25), "通道26");
    EXPECT_EQ(chan_default_name(CHAN_FX, 1), "效果器2");
    EXPECT_EQ(chan_default_name(CHAN_OUTPUT, 8), "主输出");
    EXPECT_EQ(chan_default_name(CHAN_OUTPUT, 5), "辅助输出6");
    EXPECT_EQ(chan_default_name(CHAN_DCA, 0), "群组1");
    // Group types and out-of-range channels get an empty name.
    EXPECT_EQ(chan_default_name(CHAN_MUTE_GROUP, 0), "");
    EXPECT_EQ(chan_default_name(CHAN_DCA, 8), "");

    lang_startup("en");
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 12), "CH13/14");
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 3), "CH4");
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 24), "DIGI");
    EXPECT_EQ(chan_default_name(CHAN_FX, 0), "FX1");
    EXPECT_EQ(chan_default_name(CHAN_OUTPUT, 9), "MAIN");
    EXPECT_EQ(chan_default_name(CHAN_OUTPUT, 0), "AUX1");
    EXPECT_EQ(chan_default_name(CHAN_DCA, 7), "DCA8");
}

TEST_F(ChanNames, ShortNames)
{
    const std::tuple<int, int, const char*> cases[] = {
        {CHAN_INPUT, 0, "1"}, {CHAN_INPUT, 12, "13/14"}, {CHAN_INPUT, 24, "DIGI"},
        {CHAN_FX, 1, "FX2"}, {CHAN_OUTPUT, 8, "L"}, {CHAN_OUTPUT, 9, "R"},
        {CHAN_OUTPUT, 2, "A3"}, {CHAN_DCA, 3, "D4"}, {CHAN_PHANTOM_GROUP, 0, ""},
    };
    for (auto [type, channel, text] : cases)
        EXPECT_EQ(chan_short_name(type, channel), text) << type << "/" << channel;
}

TEST_F(ChanNames, DisplayNameUsesTheUserNameOfTheSlot)
{
    lang_startup("en");
    // The hooks are, in order, a user name by slot, a display number by type and channel, and a
    // pair-head test.
    chan_names_connect({
        [](int slot) -> std::string {
            if (slot == 28)
                return "Monitor Wedge";
            // Output 0 is slot 28, so it takes the user name Monitor Wedge.
            if (slot == 3)   // longer than a name may be: 31 bytes kept
                return std::string(40, 'x');
            return "";
        },
        nullptr, nullptr});
    EXPECT_EQ(chan_display_name(CHAN_OUTPUT, 0), "Monitor Wedge");
    EXPECT_EQ(chan_display_name(CHAN_INPUT, 3), std::string(31, 'x'));
    EXPECT_EQ(chan_display_name(CHAN_OUTPUT, 1), "AUX2");   // empty: the default
    EXPECT_EQ(chan_display_name(CHAN_MUTE_GROUP, 0), "");
}

TEST_F(ChanNames, DisplayNumberingAndPairsComeFromTheLayerTables)
{
    lang_startup("en");
    // A layout where input 1 is hidden: inputs after it move up by one; no
    // output is numbered, and input 10 heads a pair.
    chan_names_connect({
        nullptr,
        [](int type, int channel) {
            if (type == CHAN_INPUT)
                return channel == 1 ? -1 : channel < 1 ? channel : channel - 1;
            return -1;
        },
        [](int type, int channel) { return type == CHAN_INPUT && channel == 10; }});
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 0), "CH1");
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 1), "CH2");    // no entry: n + 1
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 2), "CH2");
    // Input 10 is number 9 in this layout, so its pair reads 10/11; input 12 is no longer a pair
    // head and reads CH12.
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 10), "CH10/11");
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 12), "CH12");
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 14), "CH15"); // beyond the numbered inputs
    EXPECT_EQ(chan_short_name(CHAN_INPUT, 10), "10/11");
    // The numbering hook gives -1 for outputs, so AUX4 comes from n + 1.
    EXPECT_EQ(chan_default_name(CHAN_OUTPUT, 3), "AUX4");
}

}  // namespace
