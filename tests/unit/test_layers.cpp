/*
 * Checks the strip layout against fixed expectations. It covers the per-slot table built from the
 * two panel layers and the main output pair, and the queries that map slots, channels, layers and
 * panel positions onto one another. It also checks that rebuilding a table keeps marks already
 * made on it, and that the name code reads display numbers through hooks. The tests read the
 * shared table that layers() returns and compare whole chan_slot_info records, so a change to any
 * one field of the layout shows up here.
 */
#include <gtest/gtest.h>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/protocol/layers.h"
#include "app/util/translate.h"

namespace {

// One expected row: a slot and the whole record by_slot must hold for it. A value-initialised
// record ({}) stands for a slot on no strip.
struct slot_case {
    int slot;
    chan_slot_info want;
};

TEST(Layers, SlotTableFromTheTwoLayersAndTheMainPair)
{
    // Fields in order: kind, channel, pair role, layer, layer position, panel position, hide mark.
    // Slot 26 shows the two positions differing: effect 0 sits at layer position 13 but has
    // POSITION_NONE on the panel. Slot 28 (output 0) has 7 for both.
    const slot_case cases[] = {
        {0, {CHAN_INPUT, 0, PAIR_NONE, 0, 0, 0, 0}},
        {12, {CHAN_INPUT, 12, PAIR_FIRST, 0, 12, 12, 0}},
        {13, {CHAN_INPUT, 13, PAIR_SECOND, 0, 12, 12, 0}},   // first layer, position 12
        {14, {}},                                            // inputs 14–23 are on no strip
        {23, {}},
        {24, {CHAN_INPUT, 24, PAIR_FIRST, 1, 0, 0, 0}},
        {25, {CHAN_INPUT, 25, PAIR_SECOND, 1, 0, 0, 0}},
        {26, {CHAN_FX, 0, PAIR_NONE, 1, 13, POSITION_NONE, 0}},
        {27, {CHAN_FX, 1, PAIR_NONE, 1, 14, POSITION_NONE, 0}},
        {28, {CHAN_OUTPUT, 0, PAIR_NONE, 1, 7, 7, 0}},
        {33, {CHAN_OUTPUT, 5, PAIR_NONE, 1, 12, 12, 0}},
        {34, {}},
        {35, {}},
        {36, {CHAN_OUTPUT, 8, PAIR_FIRST, LAYER_NONE, POSITION_NONE, POSITION_NONE, 0}},
        {37, {CHAN_OUTPUT, 9, PAIR_SECOND, LAYER_NONE, POSITION_NONE, POSITION_NONE, 0}},
        {38, {CHAN_DCA, 0, PAIR_NONE, 1, 1, 1, 0}},
        {39, {CHAN_DCA, 1, PAIR_NONE, 1, 2, 2, 0}},
        {40, {}},
        {45, {}},
    };
    // by_slot is indexed directly, so every slot listed must lie inside the table. The streamed
    // slot number names the failing row.
    for (const slot_case& c : cases)
        EXPECT_EQ(layers().by_slot[c.slot], c.want) << "slot " << c.slot;
}

TEST(Layers, QueriesMapSlotsChannelsAndStrips)
{
    EXPECT_EQ(channel_of_slot(37), (chan_ref{CHAN_OUTPUT, 9}));
    EXPECT_FALSE(channel_of_slot(34));   // output 6: unmapped
    EXPECT_FALSE(channel_of_slot(46));
    EXPECT_FALSE(channel_of_slot(-1));

    // Seeded with -2 so the checks below show that layer_of_slot wrote the position out.
    int panel = -2;
    EXPECT_EQ(layer_of_slot(13, &panel), 0);
    EXPECT_EQ(panel, 12);
    // Slot 26 is on layer 1 but has no panel position, so panel is overwritten with POSITION_NONE
    // rather than left at 12.
    EXPECT_EQ(layer_of_slot(26, &panel), 1);
    EXPECT_EQ(panel, POSITION_NONE);
    EXPECT_EQ(layer_of_slot(36, nullptr), -1);   // main left: paired, on no layer
    EXPECT_EQ(layer_of_slot(20, nullptr), -1);
    EXPECT_EQ(layer_of_slot(46, nullptr), -1);

    // Outputs 6–9 have no layer; 8 and 9 are still a pair.
    int side = -1;
    // The side output is 1 for the first channel of a pair (output 8) and 0 for the second (output
    // 9).
    EXPECT_TRUE(chan_in_pair(CHAN_OUTPUT, 8, &side));
    EXPECT_EQ(side, 1);
    EXPECT_TRUE(chan_in_pair(CHAN_OUTPUT, 9, &side));
    EXPECT_EQ(side, 0);
    EXPECT_TRUE(chan_first_of_pair(CHAN_OUTPUT, 8));
    EXPECT_TRUE(chan_second_of_pair(CHAN_OUTPUT, 9));
    EXPECT_FALSE(chan_in_pair(CHAN_OUTPUT, 6, &side));
    EXPECT_FALSE(chan_in_pair(CHAN_INPUT, 11, &side));
    // Groups have no slot: never read as input 0's slot.
    EXPECT_FALSE(chan_first_of_pair(CHAN_MUTE_GROUP, 12));
    EXPECT_FALSE(chan_is_hidden(CHAN_INPUT, 3));

    // Layer 1's entry at position 13 is effect return 0, although that strip has no panel
    // position.
    EXPECT_EQ(layer_entry_at(1, 13), (chan_ref{CHAN_FX, 0}));
    EXPECT_EQ(layer_entry_at(0, 12), (chan_ref{CHAN_INPUT, 12}));
    EXPECT_FALSE(layer_entry_at(1, 3));    // an empty position
    EXPECT_FALSE(layer_entry_at(0, 13));   // past the first layer's 13 strips
    EXPECT_FALSE(layer_entry_at(2, 0));

    // Effect return 0 sits at position 13 only through its layer entry.
    EXPECT_FALSE(strip_at_panel_position(1, 13));
    EXPECT_EQ(strip_at_panel_position(1, 7), (chan_ref{CHAN_OUTPUT, 0}));
    EXPECT_EQ(strip_at_panel_position(0, 12), (chan_ref{CHAN_INPUT, 12}));
    EXPECT_FALSE(strip_at_panel_position(1, 4));

    // Thirteen visible strips, matching positions 0 to 12 of the first layer.
    EXPECT_EQ(visible_strips(), 13);
    EXPECT_STREQ(layer_of(0).name, "CH1-13");
    EXPECT_STREQ(layer_of(1).name, "IN-FX-AUX");
    // Fifteen entries because the effect returns take layer positions 13 and 14, past the 13
    // visible strips.
    EXPECT_EQ(layer_of(1).entries.size(), 15u);
}

TEST(Layers, BuildingAgainChangesNothing)
{
    // A fresh build into a local object must equal the shared table.
    layer_tables t;
    layer_tables_build(t);
    EXPECT_EQ(t, layers());
    // A second build must not start over: a mark made in between survives.
    t.by_slot[0].hide = 1;
    // Snapshot taken after the mark; the second build is compared with this, not with layers().
    const layer_tables marked = t;
    layer_tables_build(t);
    EXPECT_EQ(t, marked);
}

TEST(Layers, DisplayNumbersCountInputsAndOutputsFromTheirOwnSlots)
{
    // Inputs and outputs each count from zero in their own sequence. Input 14, output 6 and any
    // effect return get -1.
    for (int k = 0; k < DISPLAY_INPUTS; ++k)
        EXPECT_EQ(layer_display_index(CHAN_INPUT, k), k);
    for (int k = 0; k < DISPLAY_OUTPUTS; ++k)
        EXPECT_EQ(layer_display_index(CHAN_OUTPUT, k), k);
    EXPECT_EQ(layer_display_index(CHAN_INPUT, 14), -1);
    EXPECT_EQ(layer_display_index(CHAN_OUTPUT, 6), -1);
    EXPECT_EQ(layer_display_index(CHAN_FX, 0), -1);

    // Names read the numbering and the pairs through the hooks.
    lang_startup("zh-cn");
    // Both hooks are wired to the layout functions tested above.
    chan_name_hooks h;
    h.display_index = layer_display_index;
    h.first_of_pair = chan_first_of_pair;
    chan_names_connect(h);
    // Display index 3 appears as the number 4 in the default name.
    EXPECT_EQ(chan_default_name(CHAN_OUTPUT, 3), "辅助输出4");
    // Input 12 is the first of the 12/13 pair, so its default name spans both numbers.
    EXPECT_EQ(chan_default_name(CHAN_INPUT, 12), "通道13/14");
    EXPECT_EQ(chan_short_name(CHAN_INPUT, 0), "1");
    // An empty hook set disconnects the layout, so later tests don't read it through the name
    // code.
    chan_names_connect({});
}

}  // namespace
