/*
 * Tests DCA membership: the list of channel keys a DCA can hold, setting and toggling a key's bits
 * in the DCA's membership words, and the lock that limits which channel types may be picked. A key
 * maps to one member slot, or to two for a stereo strip, a linked pair or the DIGI pair. Each slot
 * is one bit, so the tests check exactly which words are marked for sending and what they hold.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/catalogue/dca_members.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"

namespace {

struct DcaMembers : ::testing::Test {
    param_store s;

    void SetUp() override
    {
        param_desc_init();
        param_store_init(s, nullptr);
        links_connect(s);
    }
    // Every id marked for sending, with its stored value.
    std::map<int, uint16_t> written() const
    {
        std::map<int, uint16_t> out;
        for (int id = 0; id < PARAM_COUNT; ++id)
            if (s.write_set.is_pending(static_cast<size_t>(id)))
                out[id] = param_get(s, static_cast<param_id>(id));
        return out;
    }
    // Word w of DCA d is the DCA's membership code plus w, within that DCA's block.
    static int word_id(int d, int w) { return param_id_of(CHAN_DCA, d, CODE_DCA_MEMBERS + w); }
};

TEST_F(DcaMembers, KeysAreInputsOutputsEffectsOfTheLayersWithoutTheMainOutput)
{
    std::vector<int> slots;
    for (const chan_ref& k : dca_member_keys())
        slots.push_back(chan_slot_of(k.chan_type, k.channel));
    // Slots 13 and 25 are missing because keys 12 and 24 each cover a pair, as the table test
    // below shows.
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 24,   // inputs
                                       28, 29, 30, 31, 32, 33,                       // aux outputs
                                       26, 27}));                                    // effect returns
}

// The words written for one key, each as (id, value): DCA d's first member
// word is 2208 + 9 d + 4, slot s at bit s mod 16 of word s div 16.
TEST_F(DcaMembers, KeyWritesExactlyTheMembershipWordsOfItsSlots)
{
    struct row {
        const char* what;
        int d;
        chan_ref key;
        uint16_t link_mask;
        std::map<int, uint16_t> want;
    };
    // Worked example, the DIGI row: DCA 7's first word is 2208 + 63 + 4 = 2275. Slots 24 and 25
    // are bits 8 and 9 of word 1, so id 2276 holds 0x0300. Aux 1's slot 28 is bit 12 of word 1 of
    // DCA 0, so id 2213 holds 0x1000.
    const row rows[] = {
        {"display input 3 to DCA 2", 1, {CHAN_INPUT, 2}, 0, {{2221, 0x0004}}},
        {"stereo input 13/14: slots 12 and 13", 0, {CHAN_INPUT, 12}, 0, {{2212, 0x3000}}},
        {"DIGI 25/26: slots 24 and 25 in the second word", 7, {CHAN_INPUT, 24}, 0, {{2208 + 63 + 4 + 1, 0x0300}}},
        {"linked inputs 7/8 follow the link", 3, {CHAN_INPUT, 6}, 1u << 3, {{2239, 0x00C0}}},
        {"aux 1: slot 28, second word bit 12", 0, {CHAN_OUTPUT, 0}, 0, {{2213, 0x1000}}},
        {"effect 2: slot 27", 2, {CHAN_FX, 1}, 0, {{2231, 0x0800}}},
    };
    for (const row& r : rows) {
        // SetUp runs again for each row, so every row starts from a fresh store with nothing
        // pending.
        SetUp();
        s.values[ID_INPUT_LINK_MASK] = r.link_mask;
        // The toggle returns the key's new state: true after adding, false once the second call
        // removes it.
        EXPECT_TRUE(dca_key_toggle(s, r.d, r.key)) << r.what;
        EXPECT_EQ(written(), r.want) << r.what;
        EXPECT_TRUE(dca_key_checked(s, r.d, r.key)) << r.what;
        // And back: the same words, cleared.
        EXPECT_FALSE(dca_key_toggle(s, r.d, r.key)) << r.what;
        for (const auto& [id, value] : r.want)
            EXPECT_EQ(param_get(s, static_cast<param_id>(id)), 0) << r.what;
    }
}

TEST_F(DcaMembers, OtherMembersAndOtherDcasAreKept)
{
    // 0x8001 is bits 0 and 15. Setting input index 2 ORs in 0x0004, giving 0x8005, and clearing
    // index 0 then leaves 0x8004. DCA 1's word is not touched.
    s.values[word_id(1, 0)] = 0x8001;   // inputs 1 and 16 already in DCA 2
    s.values[word_id(0, 0)] = 0x0004;   // input 3 in DCA 1
    dca_key_set(s, 1, {CHAN_INPUT, 2}, true);
    EXPECT_EQ(param_get(s, word_id(1, 0)), 0x8005);
    EXPECT_EQ(param_get(s, word_id(0, 0)), 0x0004);
    dca_key_set(s, 1, {CHAN_INPUT, 0}, false);
    EXPECT_EQ(param_get(s, word_id(1, 0)), 0x8004);
}

TEST_F(DcaMembers, TypeLockOpensOnlyTheCheckedTypes)
{
    // An empty lock opens every member type. Once a type is added, only the added types are open.
    dca_type_lock none;
    EXPECT_FALSE(none.any());
    for (int t : {CHAN_INPUT, CHAN_OUTPUT, CHAN_FX})
        EXPECT_TRUE(none.open(t));
    dca_type_lock inputs;
    inputs.add(CHAN_INPUT);
    EXPECT_TRUE(inputs.open(CHAN_INPUT));
    EXPECT_FALSE(inputs.open(CHAN_OUTPUT));
    EXPECT_FALSE(inputs.open(CHAN_FX));
    inputs.add(CHAN_DCA);   // not a member type: changes nothing
    EXPECT_FALSE(inputs.open(CHAN_DCA));
    EXPECT_FALSE(inputs.open(CHAN_OUTPUT));
}

}  // namespace
