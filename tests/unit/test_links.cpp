/*
 * Tests the rules that fan one parameter write out to related parameters. These cover linked input
 * and output pairs, and the fixed stereo input pairs with their per-code and send-mode split. They
 * also cover mute and phantom groups switching their members, membership bitfields that follow
 * linked partners, link mask bits and solo words. Each test writes through param_set on a store
 * wired by links_connect. It then checks the stored values, the pending-write mark and the order
 * of ids the notify hook recorded. Direct stores into values bypass the rules and only set up
 * state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"

namespace {

// A store with the link rules connected and a notify hook that records every announced id in
// order.
struct LinksTest : ::testing::Test {
    param_store s;
    std::vector<param_id> announced;

    void SetUp() override
    {
        param_store_init(s, nullptr);
        links_connect(s);
        // Only the id is kept; the value and flag arguments are ignored.
        s.hooks.notify = [this](param_id id, uint16_t, bool) { announced.push_back(id); };
    }
    static param_id id(int type, int ch, int code) { return param_id_of(type, ch, code); }
    uint16_t get(int type, int ch, int code) const { return param_get(s, id(type, ch, code)); }
    // A raw array store: no rule runs, nothing is marked and nothing is announced.
    void put(int type, int ch, int code, uint16_t v) { s.values[id(type, ch, code)] = v; }
    // True while the id waits in the store's write set.
    bool marked(int type, int ch, int code) const { return s.write_set.is_pending(id(type, ch, code)); }
    void set(int type, int ch, int code, uint16_t v)
    {
        // Cleared first so each check sees only the announcements of this one write.
        announced.clear();
        param_set(s, id(type, ch, code), v);
    }
};

TEST_F(LinksTest, LinkedInputsWriteBothLeftFirstButNotPanOrSends)
{
    // Bit n of the link mask links channels 2n and 2n+1, so bit 2 links inputs 4 and 5.
    s.values[ID_INPUT_LINK_MASK] = 1u << 2;   // inputs 4 and 5
    set(CHAN_INPUT, 4, CODE_FADER, 1000);
    EXPECT_EQ(get(CHAN_INPUT, 4, CODE_FADER), 1000);
    EXPECT_EQ(get(CHAN_INPUT, 5, CODE_FADER), 1000);
    EXPECT_TRUE(marked(CHAN_INPUT, 5, CODE_FADER));
    // Both channels are announced, the left one first.
    EXPECT_EQ(announced, (std::vector<param_id>{id(CHAN_INPUT, 4, 8), id(CHAN_INPUT, 5, 8)}));

    // Written on the right channel: still left first.
    set(CHAN_INPUT, 5, 3, 40);
    EXPECT_EQ(get(CHAN_INPUT, 4, 3), 40);
    EXPECT_EQ(announced, (std::vector<param_id>{id(CHAN_INPUT, 4, 3), id(CHAN_INPUT, 5, 3)}));

    // These codes stay on the addressed channel even when it is linked; the left partner keeps 0.
    for (int code : {7, 9, 14, 17, 18, 21, 22}) {
        set(CHAN_INPUT, 5, code, 77);
        EXPECT_EQ(get(CHAN_INPUT, 4, code), 0) << "code " << code;
        EXPECT_EQ(announced, (std::vector<param_id>{id(CHAN_INPUT, 5, code)}));
    }
    // Another pair is not touched.
    set(CHAN_INPUT, 6, CODE_FADER, 5);
    EXPECT_EQ(get(CHAN_INPUT, 7, CODE_FADER), 0);
}

// One write on the fixed pair 12/13. It holds the channel and code written, the send-mode word,
// the values both channels must end with, and the single channel announced.
struct pair_case {
    int channel, code;
    uint16_t send_mode;        // ID_STEREO_SEND_MODE word of pair 12/13
    uint16_t want_12, want_13;
    int announced_channel;
};

TEST_F(LinksTest, FixedPairSplitsSendsAndSidesByRule)
{
    // Mode word 0x4: aux send 2 (code 10) "first only"; 0x8: "second only".
    const pair_case cases[] = {
        {12, 4, 0, 900, 900, 12},      // gain: both
        {12, 18, 0, 0, 900, 13},       // main right belongs to the second channel
        {12, 17, 0, 900, 0, 12},
        {12, 20, 0, 0, 900, 13},
        {12, 19, 0, 900, 0, 12},
        {12, 21, 0, 900, 900, 12},     // effect send: both
        {12, 10, 0x4, 900, 0, 12},
        {12, 10, 0x8, 0, 900, 13},
        {12, 10, 0, 900, 900, 12},
        {13, 17, 0, 0, 900, 13},
        {13, 10, 0x4, 900, 0, 13},
        {13, 10, 0x8, 0, 900, 13},
        {13, 8, 0, 900, 900, 13},
    };
    // Each case starts from a fresh store with both channels seeded to 1, so a 0 afterwards shows
    // the rule cleared the other channel rather than skipping it.
    for (const pair_case& c : cases) {
        param_store_init(s, nullptr);
        put(CHAN_INPUT, 12, c.code, 1);
        put(CHAN_INPUT, 13, c.code, 1);
        s.values[ID_STEREO_SEND_MODE] = c.send_mode;
        set(CHAN_INPUT, c.channel, c.code, 900);
        const std::string what = "input " + std::to_string(c.channel) + " code " + std::to_string(c.code)
            + " mode " + std::to_string(c.send_mode);
        EXPECT_EQ(get(CHAN_INPUT, 12, c.code), c.want_12) << what;
        EXPECT_EQ(get(CHAN_INPUT, 13, c.code), c.want_13) << what;
        // Both channels are marked pending, even the one that was set to 0.
        EXPECT_TRUE(marked(CHAN_INPUT, 12, c.code) && marked(CHAN_INPUT, 13, c.code)) << what;
        // Writing channel 13 always announces 13. Writing 12 announces 13 only where the value
        // moved to 13 (codes 18 and 20, or code 10 under mode 0x8).
        EXPECT_EQ(announced, (std::vector<param_id>{id(CHAN_INPUT, c.announced_channel, c.code)})) << what;
    }
    // The DIGI pair reads its own mode word.
    s.values[ID_STEREO_SEND_MODE] = 0;
    // The 24/25 pair reads its own word. With 0x8 there, code 10 reaches only the second channel,
    // and channel 24 reads 0.
    s.values[ID_STEREO_SEND_MODE_DIGI] = 0x8;
    set(CHAN_INPUT, 24, 10, 700);
    EXPECT_EQ(get(CHAN_INPUT, 24, 10), 0);
    EXPECT_EQ(get(CHAN_INPUT, 25, 10), 700);
    // With the DIGI word at 0x8, send 1 of input 25 reads mode 2. An unpaired input, or send 8,
    // reads 0.
    EXPECT_EQ(stereo_send_mode(s, 25, 1), 2);
    EXPECT_EQ(stereo_send_mode(s, 11, 1), 0);
    EXPECT_EQ(stereo_send_mode(s, 24, 8), 0);
}

TEST_F(LinksTest, LinkedOutputsCrossTheirSoloWords)
{
    // Bit 0 links outputs 0 and 1. Codes 70 and 71 cross: a write to 71 on one output lands in 70
    // on the partner, and the reverse.
    s.values[ID_OUTPUT_LINK_MASK] = 1;   // outputs 0 and 1
    set(CHAN_OUTPUT, 0, 71, 1200);
    EXPECT_EQ(get(CHAN_OUTPUT, 0, 71), 1200);
    EXPECT_EQ(get(CHAN_OUTPUT, 1, 70), 1200);
    EXPECT_EQ(get(CHAN_OUTPUT, 1, 71), 0);
    // These crossing writes announce nothing.
    EXPECT_TRUE(announced.empty());

    set(CHAN_OUTPUT, 1, 70, 5);
    EXPECT_EQ(get(CHAN_OUTPUT, 0, 71), 5);
    EXPECT_TRUE(announced.empty());

    set(CHAN_OUTPUT, 1, 71, 7);
    EXPECT_EQ(get(CHAN_OUTPUT, 0, 70), 7);
    // Code 71 written on output 1 is announced, with the partner's word first.
    EXPECT_EQ(announced, (std::vector<param_id>{id(CHAN_OUTPUT, 0, 70), id(CHAN_OUTPUT, 1, 71)}));

    set(CHAN_OUTPUT, 1, CODE_FADER, 1100);
    EXPECT_EQ(get(CHAN_OUTPUT, 0, CODE_FADER), 1100);
    EXPECT_EQ(announced, (std::vector<param_id>{id(CHAN_OUTPUT, 0, 58), id(CHAN_OUTPUT, 1, 58)}));

    // Mains are a pair without a link bit; aux 3 stands alone.
    set(CHAN_OUTPUT, 9, 63, 100);
    // Mains 8 and 9 share code 63 with no mask bit set.
    EXPECT_EQ(get(CHAN_OUTPUT, 8, 63), 100);
    set(CHAN_OUTPUT, 2, CODE_FADER, 900);
    // Output 2 stands alone because mask bit 1 is clear.
    EXPECT_EQ(get(CHAN_OUTPUT, 3, CODE_FADER), 0);
    EXPECT_EQ(announced, (std::vector<param_id>{id(CHAN_OUTPUT, 2, 58)}));
}

TEST_F(LinksTest, MuteGroupSwitchActsOnChannelMembersInSlotOrder)
{
    for (int slot : {30, 3, 26, 38})   // output 2, input 3, effect 1, DCA 1
        mute_group_set_member(s, 1, slot, true);
    EXPECT_TRUE(mute_group_has_member(s, 1, 26));
    put(CHAN_INPUT, 3, CODE_ON, 1);
    put(CHAN_FX, 0, CODE_ON, 1);
    put(CHAN_OUTPUT, 2, CODE_ON, 1);
    put(CHAN_DCA, 0, CODE_ON, 1);

    set(CHAN_MUTE_GROUP, 1, CODE_MUTE_GROUP_ON, 1);
    EXPECT_EQ(get(CHAN_INPUT, 3, CODE_ON), 0);
    EXPECT_EQ(get(CHAN_FX, 0, CODE_ON), 0);
    EXPECT_EQ(get(CHAN_OUTPUT, 2, CODE_ON), 0);
    EXPECT_EQ(get(CHAN_DCA, 0, CODE_ON), 1);   // a DCA is left alone
    // The group switch is announced first, then the members in slot order: input 3 (slot 3),
    // effect 0 (26), output 2 (30). The DCA at slot 38 is neither changed nor announced.
    EXPECT_EQ(announced, (std::vector<param_id>{id(CHAN_MUTE_GROUP, 1, 161), id(CHAN_INPUT, 3, 6),
                                                id(CHAN_FX, 0, 107), id(CHAN_OUTPUT, 2, 60)}));

    set(CHAN_MUTE_GROUP, 1, CODE_MUTE_GROUP_ON, 0);
    // Switching the group off restores ON to 1 for members that no other active group holds.
    EXPECT_EQ(get(CHAN_INPUT, 3, CODE_ON), 1);
    EXPECT_EQ(get(CHAN_OUTPUT, 2, CODE_ON), 1);
}

TEST_F(LinksTest, MuteGroupOffKeepsMembersThatAnyOtherActiveGroupHolds)
{
    // Group 2 is one of the first three; group 6 lies beyond them and must
    // count all the same.
    for (int other : {2, 6}) {
        param_store_init(s, nullptr);
        mute_group_set_member(s, 1, 4, true);
        mute_group_set_member(s, 1, 5, true);
        // Input 4 is in group 1 and in the other group; input 5 is in group 1 only.
        mute_group_set_member(s, other, 4, true);
        set(CHAN_MUTE_GROUP, other, CODE_MUTE_GROUP_ON, 1);
        set(CHAN_MUTE_GROUP, 1, CODE_MUTE_GROUP_ON, 1);
        set(CHAN_MUTE_GROUP, 1, CODE_MUTE_GROUP_ON, 0);
        // Input 4 stays muted because the other group is still on. Only input 5 is switched back
        // and announced.
        EXPECT_EQ(get(CHAN_INPUT, 4, CODE_ON), 0) << "other group " << other;
        EXPECT_EQ(get(CHAN_INPUT, 5, CODE_ON), 1);
        EXPECT_EQ(announced, (std::vector<param_id>{id(CHAN_MUTE_GROUP, 1, 161), id(CHAN_INPUT, 5, 6)}));
    }
    // An inactive group holds nothing.
    set(CHAN_MUTE_GROUP, 6, CODE_MUTE_GROUP_ON, 0);
    set(CHAN_MUTE_GROUP, 1, CODE_MUTE_GROUP_ON, 1);
    set(CHAN_MUTE_GROUP, 1, CODE_MUTE_GROUP_ON, 0);
    // Group 6 was the last group switched on in the loop and is now off, so input 4 is released.
    EXPECT_EQ(get(CHAN_INPUT, 4, CODE_ON), 1);
}

TEST_F(LinksTest, PhantomGroupSwitchPowersInputMembers)
{
    set_member_bit(s, CHAN_PHANTOM_GROUP, 0, CODE_PHANTOM_MEMBERS, 1, true, false);
    set_member_bit(s, CHAN_PHANTOM_GROUP, 0, CODE_PHANTOM_MEMBERS, 2, true, false);
    // Input 2 is also in phantom group 3, which is switched on first.
    set_member_bit(s, CHAN_PHANTOM_GROUP, 3, CODE_PHANTOM_MEMBERS, 2, true, false);
    EXPECT_TRUE(phantom_group_has_member(s, 3, 2));
    set(CHAN_PHANTOM_GROUP, 3, CODE_PHANTOM_GROUP_ON, 1);
    set(CHAN_PHANTOM_GROUP, 0, CODE_PHANTOM_GROUP_ON, 1);
    EXPECT_EQ(get(CHAN_INPUT, 1, CODE_PHANTOM), 1);
    EXPECT_EQ(get(CHAN_INPUT, 2, CODE_PHANTOM), 1);
    // Group 3's announcement was cleared by the second set(). What remains is group 0, then inputs
    // 1 and 2 in order.
    EXPECT_EQ(announced, (std::vector<param_id>{id(CHAN_PHANTOM_GROUP, 0, 166), id(CHAN_INPUT, 1, 1),
                                                id(CHAN_INPUT, 2, 1)}));
    set(CHAN_PHANTOM_GROUP, 0, CODE_PHANTOM_GROUP_ON, 0);
    EXPECT_EQ(get(CHAN_INPUT, 1, CODE_PHANTOM), 0);
    EXPECT_EQ(get(CHAN_INPUT, 2, CODE_PHANTOM), 1);   // group 3 still powers it
}

TEST_F(LinksTest, MembershipFollowsLinkedPartners)
{
    s.values[ID_INPUT_LINK_MASK] = 1u << 3;    // inputs 6/7
    s.values[ID_OUTPUT_LINK_MASK] = 1u << 1;   // outputs 2/3
    // Adding input 6 adds its linked partner 7 as well. Removing 7 below removes 6 too.
    dca_set_member(s, 0, 6, true);
    EXPECT_TRUE(dca_has_member(s, 0, 6));
    EXPECT_TRUE(dca_has_member(s, 0, 7));
    EXPECT_FALSE(dca_has_member(s, 0, 5));
    mute_group_set_member(s, 2, 31, true);     // output 3 → output 2 too
    EXPECT_TRUE(mute_group_has_member(s, 2, 30));
    // Slots 30 and 31 fall on bits 14 and 15 of their sixteen-slot word (16+14, 16+15), hence
    // 0xC000.
    EXPECT_EQ(param_get(s, id(CHAN_MUTE_GROUP, 2, 163)), 0xC000);
    dca_set_member(s, 0, 7, false);
    EXPECT_FALSE(dca_has_member(s, 0, 6));
    // Slot 44 lands in the DCA's third word; slots past a field change nothing.
    dca_set_member(s, 7, 44, true);
    // 44 = 2×16 + 12: the third word, bit 12.
    EXPECT_EQ(param_get(s, id(CHAN_DCA, 7, 158)), 1u << 12);
    // A full copy of the store, so the out-of-range writes below can be shown to change no value.
    const param_store before = s;
    // Slot 64, phantom bit 32 and slot -1 all lie outside their fields.
    mute_group_set_member(s, 0, 64, true);
    set_member_bit(s, CHAN_PHANTOM_GROUP, 0, CODE_PHANTOM_MEMBERS, 32, true, true);
    dca_set_member(s, 0, -1, true);
    EXPECT_EQ(std::vector<uint16_t>(s.values, s.values + PARAM_COUNT),
              std::vector<uint16_t>(before.values, before.values + PARAM_COUNT));
}

TEST_F(LinksTest, LinkMaskBits)
{
    // Output 5 maps to mask bit 5/2 = 2, and output 4 becomes the left channel.
    set_chan_linked(s, CHAN_OUTPUT, 5, true);
    EXPECT_EQ(param_get(s, ID_OUTPUT_LINK_MASK), 1u << 2);
    EXPECT_TRUE(chan_linked(s, CHAN_OUTPUT, 4));
    EXPECT_TRUE(chan_link_is_left(s, CHAN_OUTPUT, 4));
    EXPECT_FALSE(chan_link_is_left(s, CHAN_OUTPUT, 5));
    EXPECT_EQ(announced, (std::vector<param_id>{ID_OUTPUT_LINK_MASK}));
    // Effect returns have no link bit, so nothing is recorded.
    set_chan_linked(s, CHAN_FX, 0, true);
    EXPECT_FALSE(chan_linked(s, CHAN_FX, 0));
    set_chan_linked(s, CHAN_OUTPUT, 4, false);
    EXPECT_EQ(param_get(s, ID_OUTPUT_LINK_MASK), 0);
}

TEST_F(LinksTest, ChannelSoloEndsDcaSoloAndKeepsFlags)
{
    // 0x8000 is a flag above the solo level that toggling keeps.
    put(CHAN_INPUT, 3, 19, 0x8000);
    put(CHAN_DCA, 2, CODE_SOLO, SOLO_LEVEL);
    // Toggling on writes the level into both words 19 and 20, keeps the flag, and ends DCA 2's
    // solo.
    chan_toggle_solo(s, CHAN_INPUT, 3);
    EXPECT_EQ(get(CHAN_INPUT, 3, 19), 0x8000 + SOLO_LEVEL);
    EXPECT_EQ(get(CHAN_INPUT, 3, 20), 0x8000 + SOLO_LEVEL);
    EXPECT_TRUE(chan_solo_active(s, CHAN_INPUT, 3));
    EXPECT_EQ(get(CHAN_DCA, 2, CODE_SOLO), 0);
    chan_toggle_solo(s, CHAN_INPUT, 3);
    EXPECT_EQ(get(CHAN_INPUT, 3, 19), 0x8000);
    // A suppressed word is no solo.
    put(CHAN_INPUT, 3, 19, 0x4000 + SOLO_LEVEL);
    EXPECT_FALSE(chan_solo_active(s, CHAN_INPUT, 3));
}

TEST_F(LinksTest, DcaSoloClearsEveryOtherSolo)
{
    put(CHAN_INPUT, 3, 19, 0x8000 | SOLO_LEVEL);
    put(CHAN_INPUT, 3, 20, 0x4000 | SOLO_LEVEL);   // both words end with the first word's flags
    put(CHAN_INPUT, 5, 19, SOLO_LEVEL);
    put(CHAN_INPUT, 5, 20, SOLO_LEVEL);
    put(CHAN_FX, 1, 118, SOLO_LEVEL);
    chan_set_solo(s, CHAN_OUTPUT, 8, true);
    put(CHAN_DCA, 4, CODE_SOLO, SOLO_LEVEL);

    // A DCA solo clears every channel solo and every other DCA solo. Channel words keep only the
    // first word's flags, so input 3's word 20 becomes 0x8000, not 0x4000.
    dca_set_solo(s, 2, true);
    EXPECT_EQ(get(CHAN_INPUT, 3, 19), 0x8000);
    EXPECT_EQ(get(CHAN_INPUT, 3, 20), 0x8000);
    EXPECT_EQ(get(CHAN_INPUT, 5, 19), 0);
    EXPECT_EQ(get(CHAN_INPUT, 5, 20), 0);
    EXPECT_EQ(get(CHAN_FX, 1, 118), 0);
    EXPECT_FALSE(chan_solo_active(s, CHAN_OUTPUT, 8));
    EXPECT_EQ(get(CHAN_DCA, 4, CODE_SOLO), 0);
    EXPECT_EQ(get(CHAN_DCA, 2, CODE_SOLO), SOLO_LEVEL);
    dca_set_solo(s, 2, false);
    EXPECT_EQ(get(CHAN_DCA, 2, CODE_SOLO), 0);
}

TEST_F(LinksTest, MainSoloFeedsOnlyItsOwnSide)
{
    // Word 71 of main left starts non-zero, so the test shows the solo clears it.
    put(CHAN_OUTPUT, 8, 70, 0x8000);
    put(CHAN_OUTPUT, 8, 71, 99);
    chan_set_solo(s, CHAN_OUTPUT, 8, true);
    EXPECT_EQ(get(CHAN_OUTPUT, 8, 70), 0x8000 + SOLO_LEVEL);
    // Main left solos through its first word only; the second is cleared.
    EXPECT_EQ(get(CHAN_OUTPUT, 8, 71), 0);
    // The pair crosses: main right's second word follows main left's first.
    EXPECT_EQ(get(CHAN_OUTPUT, 9, 71), 0x8000 + SOLO_LEVEL);
    EXPECT_TRUE(chan_solo_active(s, CHAN_OUTPUT, 9));
    // The cleared word is written without a page message.
    EXPECT_TRUE(marked(CHAN_OUTPUT, 8, 71));
    for (param_id a : announced)
        EXPECT_NE(a, id(CHAN_OUTPUT, 8, 71));

    // The second channel of a fixed pair reads its right-hand word.
    put(CHAN_INPUT, 13, 19, SOLO_LEVEL);
    // Channel 13 is the second of a fixed pair, so word 19 alone does not count.
    EXPECT_FALSE(chan_solo_active(s, CHAN_INPUT, 13));
    put(CHAN_INPUT, 13, 20, SOLO_LEVEL);
    EXPECT_TRUE(chan_solo_active(s, CHAN_INPUT, 13));
}

TEST_F(LinksTest, OtherIdsAreWrittenAlone)
{
    set(CHAN_DCA, 3, CODE_FADER, 1000);
    set(CHAN_FX, 0, 146, 5);
    // param_set, unlike set(), does not clear the record, so it is cleared here by hand.
    announced.clear();
    param_set(s, ID_HEADPHONE_VOLUME, 900);
    param_set(s, id(CHAN_INPUT, 12, 30), 1);   // the empty descriptor: no rule
    EXPECT_EQ(get(CHAN_INPUT, 13, 30), 0);
    EXPECT_EQ(announced, (std::vector<param_id>{ID_HEADPHONE_VOLUME, id(CHAN_INPUT, 12, 30)}));
    // The DCA fader write above is stored as written, with no partner.
    EXPECT_EQ(get(CHAN_DCA, 3, CODE_FADER), 1000);
}

}  // namespace
