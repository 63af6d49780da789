/*
 * Tests chan_copy, which copies one channel's whole parameter block onto a list of target channels
 * of the same type. Each test starts from a store where every id holds a different value. A copy
 * that strays into a neighbouring channel's block, or into another type's block, therefore changes
 * a value the test checks. The count it returns is the number of targets actually written. The
 * source itself is not counted, and neither is its linked partner while the link is set.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/catalogue/chan_copy.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"

namespace {

struct ChanCopy : ::testing::Test {
    param_store s;

    void SetUp() override
    {
        param_store_init(s, nullptr);
        links_connect(s);
        // Every id of the store a different value: a copy that reads or
        // writes the wrong block shows.
        for (uint32_t id = 0; id < PARAM_COUNT; ++id)
            s.values[id] = static_cast<uint16_t>(id * 7 + 3);
        // Both link masks start cleared so no channel begins linked. Only the mask a test sets
        // itself then decides which targets are skipped.
        s.values[ID_INPUT_LINK_MASK] = 0;
        s.values[ID_OUTPUT_LINK_MASK] = 0;
        // Clearing the write set after the fill means any id found pending later was marked by the
        // copy.
        s.write_set.clear_all();
    }
    // The whole block of a channel, in code order.
    std::vector<uint16_t> block(int type, int ch) const
    {
        // The type's block gives the first code and the number of codes. Reading through
        // param_id_of makes the comparison independent of where each block sits in the store.
        const chan_block* b = chan_block_of(type);
        std::vector<uint16_t> v;
        for (int k = 0; k < b->codes; ++k)
            v.push_back(param_get(s, param_id_of(type, ch, b->first_code + k)));
        return v;
    }
};

TEST_F(ChanCopy, InputBlockGoesToEveryTargetAndNothingElseChanges)
{
    const uint16_t before_output0 = param_get(s, param_id_of(CHAN_OUTPUT, 0, 58));
    const std::vector<uint16_t> src = block(CHAN_INPUT, 0), untouched = block(CHAN_INPUT, 6);
    const int targets[] = {0, 4, 5};
    // Target 0 is the source and is skipped, so two channels are written. Input 6, a neighbour,
    // and output 0's code 58 must keep their values.
    EXPECT_EQ(chan_copy(s, CHAN_INPUT, 0, targets), 2);
    EXPECT_EQ(block(CHAN_INPUT, 4), src);
    EXPECT_EQ(block(CHAN_INPUT, 5), src);
    EXPECT_EQ(block(CHAN_INPUT, 6), untouched);
    EXPECT_EQ(param_get(s, param_id_of(CHAN_OUTPUT, 0, 58)), before_output0);
    // The targets' ids are marked for sending, while the source's own ids stay unmarked.
    EXPECT_TRUE(s.write_set.is_pending(param_id_of(CHAN_INPUT, 5, 57)));
    EXPECT_FALSE(s.write_set.is_pending(param_id_of(CHAN_INPUT, 0, 0)));
}

TEST_F(ChanCopy, OutputBlockIsTheOutputsOwn)
{
    // Input 25 is the block just before the outputs. It is compared to catch an output copy that
    // starts one block too early.
    const std::vector<uint16_t> src = block(CHAN_OUTPUT, 1), last_input = block(CHAN_INPUT, 25);
    const int targets[] = {3};
    EXPECT_EQ(chan_copy(s, CHAN_OUTPUT, 1, targets), 1);
    EXPECT_EQ(block(CHAN_OUTPUT, 3), src);
    EXPECT_EQ(block(CHAN_INPUT, 25), last_input) << "the block before the outputs stays as it was";
}

TEST_F(ChanCopy, LinkedPartnerOfTheSourceIsSkippedAndSourceAloneDoesNothing)
{
    s.values[ID_INPUT_LINK_MASK] = 1u << 1;   // inputs 2 and 3
    const std::vector<uint16_t> src = block(CHAN_INPUT, 2), partner = block(CHAN_INPUT, 3);
    const int targets[] = {3, 5};
    EXPECT_EQ(chan_copy(s, CHAN_INPUT, 2, targets), 1);
    EXPECT_EQ(block(CHAN_INPUT, 3), partner);
    EXPECT_EQ(block(CHAN_INPUT, 5), src);

    // Unlinked, the partner is an ordinary target.
    s.values[ID_INPUT_LINK_MASK] = 0;
    const int partner_only[] = {3};
    EXPECT_EQ(chan_copy(s, CHAN_INPUT, 2, partner_only), 1);
    EXPECT_EQ(block(CHAN_INPUT, 3), src);

    s.write_set.clear_all();
    const int self[] = {1};
    // A list holding only the source returns 0 and leaves nothing pending in the write set.
    EXPECT_EQ(chan_copy(s, CHAN_OUTPUT, 1, self), 0);
    EXPECT_FALSE(s.write_set.pending);
}

}  // namespace
