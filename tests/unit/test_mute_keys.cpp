/*
 * Checks the mute-key layer on a parameter store: which channel slots the five key sections cover,
 * how input and output link masks hide the second channel of a linked pair, how setting a key's
 * membership writes slot bits into a group's member words (both slots for a pair), and how
 * switching a group on or off changes the members' on parameters. Each test gets a new store from
 * the fixture, and the tests write link masks straight into the store's values before calling the
 * mute-key functions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/catalogue/links.h"
#include "app/catalogue/mute_keys.h"
#include "app/catalogue/param_layout.h"

namespace {

// The store is initialised, then links are connected, before each test; the group-switching test
// depends on param_set reaching the members' on parameters.
struct MuteKeys : ::testing::Test {
    param_store s;

    void SetUp() override
    {
        param_store_init(s, nullptr);
        links_connect(s);
    }
    // Each member word holds 16 slots, low bit first: slots 4 and 5 give 0x0030 in word 0, slots
    // 24 and 25 give 0x0300 in word 1, and slots 36 and 37 give 0x0030 in word 2.
    uint16_t word(int group, int w) const { return param_get(s, param_id_of(CHAN_MUTE_GROUP, group, CODE_MUTE_MEMBERS + w)); }
    uint16_t on(int type, int ch) const { return param_get(s, param_id_of(type, ch, CODE_ON)); }
};

TEST_F(MuteKeys, KeysCoverTheFiveSectionsAndPairsHideTheirSecondChannel)
{
    std::vector<int> slots;
    for (int sec = 0; sec < MUTE_KEY_SECTIONS; ++sec)
        for (const chan_key& k : mute_key_section(sec))
            slots.push_back(chan_slot_of(k.chan_type, k.channel));
    // Slots 13 to 23, 25, 34 and 35 have no key in any section.
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 24, 26, 27, 28, 29, 30, 31, 32, 33, 36, 37}));

    // Link mask bit k pairs channels 2k and 2k+1, so input bit 2 links 4/5 and output bit 1 links
    // 2/3; only the odd channel of a pair is hidden.
    s.values[ID_INPUT_LINK_MASK] = 1u << 2;    // inputs 4/5
    s.values[ID_OUTPUT_LINK_MASK] = 1u << 1;   // outputs 2/3
    EXPECT_TRUE(mute_key_hidden(s, CHAN_INPUT, 5));
    EXPECT_FALSE(mute_key_hidden(s, CHAN_INPUT, 4));
    EXPECT_FALSE(mute_key_hidden(s, CHAN_INPUT, 7));
    EXPECT_TRUE(mute_key_hidden(s, CHAN_OUTPUT, 3));
    EXPECT_TRUE(mute_key_hidden(s, CHAN_OUTPUT, 9)) << "main right goes with main left";
    EXPECT_FALSE(mute_key_hidden(s, CHAN_OUTPUT, 8));
    EXPECT_FALSE(mute_key_hidden(s, CHAN_FX, 1)) << "effect returns are never linked";
}

TEST_F(MuteKeys, MembershipWordsFollowTheSlotsAndPairs)
{
    mute_key_set_member(s, 0, CHAN_INPUT, 1, true);
    mute_key_set_member(s, 0, CHAN_INPUT, 2, true);
    EXPECT_EQ(word(0, 0), 0x0006);

    // With 4/5 linked, one call on channel 4 sets both slots, and clearing channel 4 later clears
    // both.
    s.values[ID_INPUT_LINK_MASK] = 1u << 2;   // inputs 4/5: slots 4 and 5
    mute_key_set_member(s, 1, CHAN_INPUT, 4, true);
    EXPECT_EQ(word(1, 0), 0x0030);
    mute_key_set_member(s, 1, CHAN_INPUT, 24, true);    // fixed pair 24/25: slots 24, 25 (word 1)
    EXPECT_EQ(word(1, 1), 0x0300);
    mute_key_set_member(s, 1, CHAN_OUTPUT, 8, true);    // main pair: slots 36, 37 (word 2)
    EXPECT_EQ(word(1, 2), 0x0030);
    mute_key_set_member(s, 1, CHAN_INPUT, 4, false);
    EXPECT_EQ(word(1, 0), 0x0000);
    EXPECT_EQ(word(0, 0), 0x0006) << "other groups untouched";
}

TEST_F(MuteKeys, SwitchingAGroupMutesItsMembersUnlessAnotherActiveGroupHoldsThem)
{
    for (int ch : {1, 2, 3})
        s.values[param_id_of(CHAN_INPUT, ch, CODE_ON)] = 1;
    mute_key_set_member(s, 0, CHAN_INPUT, 1, true);
    mute_key_set_member(s, 0, CHAN_INPUT, 2, true);
    mute_key_set_member(s, 2, CHAN_INPUT, 2, true);
    mute_key_set_member(s, 2, CHAN_INPUT, 3, true);

    // Group 0 holds inputs 1 and 2 and group 2 holds inputs 2 and 3; turning group 0 on mutes only
    // its own members.
    param_set(s, param_id_of(CHAN_MUTE_GROUP, 0, CODE_MUTE_GROUP_ON), 1);
    EXPECT_EQ(on(CHAN_INPUT, 1), 0);
    EXPECT_EQ(on(CHAN_INPUT, 2), 0);
    EXPECT_EQ(on(CHAN_INPUT, 3), 1);
    param_set(s, param_id_of(CHAN_MUTE_GROUP, 2, CODE_MUTE_GROUP_ON), 1);
    // Turning group 0 off restores input 1 but not input 2, because the still-active group 2 holds
    // it.
    param_set(s, param_id_of(CHAN_MUTE_GROUP, 0, CODE_MUTE_GROUP_ON), 0);
    EXPECT_EQ(on(CHAN_INPUT, 1), 1);
    EXPECT_EQ(on(CHAN_INPUT, 2), 0) << "the third group also holds it";
    EXPECT_EQ(on(CHAN_INPUT, 3), 0);
}

}  // namespace
