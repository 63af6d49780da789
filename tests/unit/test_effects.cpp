/*
 * Tests for the effect catalogue: how each effect type's two parameters are shown, named, ranged
 * and defaulted, and how choosing a type or stepping a parameter writes to a param_store. Every
 * test starts in zh-cn; some switch to English partway with lang_startup("en"). Type numbers
 * outside the catalogue, such as 0 and 33, are expected to give empty text, zero limits or a
 * refusal.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/catalogue/effects.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/util/translate.h"

namespace {

class Effects : public ::testing::Test {
protected:
    // The order matters: descriptors first, then the store, then the hook, so that every write
    // made after SetUp is recorded. The language is set here because some tests switch it.
    void SetUp() override
    {
        param_desc_init();
        param_store_init(store, nullptr);
        // The third argument is ignored. Ids and values are kept in call order so that the order
        // of a type's writes can be checked.
        store.hooks.notify = [this](param_id id, uint16_t value, bool) { writes.push_back({id, value}); };
        lang_startup("zh-cn");
    }
    param_store store;
    std::vector<std::pair<param_id, uint16_t>> writes;
};

// The same raw value reads differently per type: 78 is 7.8s for type 11's first parameter, while
// 12 is 12ms for type 1's.
TEST_F(Effects, ParameterTexts)
{
    EXPECT_EQ(fx_param1_text(6, 30), "150ms");
    EXPECT_EQ(fx_param1_text(11, 78), "7.8s");
    EXPECT_EQ(fx_param2_text(1, 78), "7.8s");
    EXPECT_EQ(fx_param2_text(12, 50), "50%");
    EXPECT_EQ(fx_param1_text(12, 35), "35");
    EXPECT_EQ(fx_param1_text(1, 12), "12ms");
    EXPECT_EQ(fx_param1_text(16, 127), "127Hz");
    EXPECT_EQ(fx_param2_text(26, 0), "0%");     // type 26's second parameter is a percentage
    EXPECT_EQ(fx_param1_text(26, 70), "7.0s");
    EXPECT_EQ(fx_param1_text(0, 30), "");
    EXPECT_EQ(fx_param2_text(33, 30), "");
}

// Types 1 and 17 share a name. Parameter-name lookups out of range, such as -5 and 40, give the
// undefined label rather than an empty string.
TEST_F(Effects, NamesAndLabelsAreTranslated)
{
    EXPECT_EQ(fx_type_name(0), "");
    EXPECT_EQ(fx_type_name(33), "");
    EXPECT_EQ(fx_type_name(1), "大厅混响");
    EXPECT_EQ(fx_type_name(17), "大厅混响");
    EXPECT_EQ(fx_param1_name(0), "未定义");
    EXPECT_EQ(fx_param2_name(11), "回声延时");
    lang_startup("en");
    EXPECT_EQ(fx_type_name(26), "EARLY REF.");
    EXPECT_EQ(fx_type_name(32), "TAP DELAY");
    EXPECT_EQ(fx_param1_name(1), "Rvb PreDly");
    EXPECT_EQ(fx_param2_name(28), "Rvb Ratio");
    EXPECT_EQ(fx_param1_name(-5), "undef");
    EXPECT_EQ(fx_param2_name(40), "undef");
}

TEST_F(Effects, RangesDefaultsAndKnobPositions)
{
    EXPECT_EQ(fx_param1_max(6), 68);
    EXPECT_EQ(fx_param1_max(16), 127);
    EXPECT_EQ(fx_param1_max(30), 42);
    EXPECT_EQ(fx_param1_max(0), 0);
    EXPECT_EQ(fx_param2_max(32), 100);
    EXPECT_EQ(fx_param2_max(33), 0);

    int p1 = -1;
    int p2 = -1;
    EXPECT_TRUE(fx_type_defaults(3, &p1, &p2));
    EXPECT_EQ(p1, 8);
    EXPECT_EQ(p2, 80);
    EXPECT_TRUE(fx_type_defaults(26, &p1, &p2));
    EXPECT_EQ(p1, 70);
    EXPECT_EQ(p2, 50);
    p1 = p2 = -1;
    EXPECT_FALSE(fx_type_defaults(0, &p1, &p2));
    EXPECT_EQ(p1, -1);
    EXPECT_EQ(p2, -1);

    // Type 6's first parameter tops out at 68, so 34 is half travel.
    EXPECT_EQ(fx_param1_percent(6, 34), 50);
    EXPECT_EQ(fx_param1_percent(6, 200), 100);   // beyond the type's range: end of travel
    EXPECT_EQ(fx_param1_percent(0, 10), -1);     // no range: knob stays
    EXPECT_EQ(fx_param2_percent(1, 78), 78);
}

// Type 19 on effect 1 gives three writes in order: the type word (146), then the first and second
// parameter defaults (147, 148). The last write is still pending in the write set. Refused choices
// write nothing.
TEST_F(Effects, ChoosingATypeWritesTypeThenDefaults)
{
    EXPECT_TRUE(fx_choose_type(store, 1, 19));
    const std::vector<std::pair<param_id, uint16_t>> expected = {
        {param_id_of(CHAN_FX, 1, 146), 19}, {param_id_of(CHAN_FX, 1, 147), 8},
        {param_id_of(CHAN_FX, 1, 148), 80}};
    EXPECT_EQ(writes, expected);
    EXPECT_TRUE(store.write_set.is_pending(param_id_of(CHAN_FX, 1, 148)));

    writes.clear();
    EXPECT_TRUE(fx_choose_type(store, 1, 17));
    EXPECT_EQ(writes[1].second, 0);
    EXPECT_EQ(writes[2].second, 78);

    writes.clear();
    EXPECT_FALSE(fx_choose_type(store, 0, 33));
    EXPECT_FALSE(fx_choose_type(store, 2, 1));
    EXPECT_TRUE(writes.empty());
}

// Limits come from the type now stored in the type word. The value is clamped after the step is
// added, so 200 becomes 68 whichever way it steps, and 68 − 5 gives 63. Type 0 has both limits at
// 0, so every value becomes 0.
TEST_F(Effects, StepsStayInsideTheTypesRange)
{
    const param_id type = param_id_of(CHAN_FX, 0, 146);
    const param_id p1 = param_id_of(CHAN_FX, 0, 147);
    const param_id p2 = param_id_of(CHAN_FX, 0, 148);
    store.values[type] = 6;
    store.values[p1] = 200;
    EXPECT_EQ(param_step(store, p1, -1, 0), 68);
    store.values[p1] = 200;
    EXPECT_EQ(param_step(store, p1, 1, 0), 68);   // the limit applies after the step
    EXPECT_EQ(param_step(store, p1, -5, 0), 63);  // the whole direction counts
    EXPECT_EQ(store.values[p1], 63);
    store.values[p2] = 99;
    EXPECT_EQ(param_step(store, p2, 4, 0), 100);
    store.values[p2] = 0;
    EXPECT_EQ(param_step(store, p2, -1, 0), 0);
    store.values[type] = 0;   // no type: both limits are 0
    store.values[p1] = 10;
    EXPECT_EQ(param_step(store, p1, 1, 0), 0);
}

// Programs above 16 are user slots numbered from 1: program 20 is user 4 and program 32 is user
// 16.
TEST_F(Effects, ProgramTexts)
{
    EXPECT_EQ(fx_program_entry_text(0, 1), "1. 大厅混响");
    EXPECT_EQ(fx_program_entry_text(1, 10), "10. 早期反射");
    EXPECT_EQ(fx_program_label(16), "效果16");
    EXPECT_EQ(fx_program_label(20), "效果(用户4)");
    lang_startup("en");
    EXPECT_EQ(fx_program_entry_text(1, 16), "16. TAP DELAY");
    EXPECT_EQ(fx_program_label(1), "EFF1");
    EXPECT_EQ(fx_program_label(32), "EFF(USER16)");
}

}  // namespace
