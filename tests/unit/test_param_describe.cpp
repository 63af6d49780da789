/*
 * Tests that param_describe renders a parameter id as text and that param_parse turns typed text
 * into a raw word. A description gives the id, then channel type, number, name and code for block
 * ids, then the value kind, the raw word in decimal and hex, and the formatted value. A parse
 * returns a success flag, the raw word and a message, and never writes the store. SetUp starts an
 * empty store and English so names and units match the expected strings.
 */
#include <gtest/gtest.h>

#include "app/catalogue/param_describe.h"
#include "app/catalogue/param_layout.h"
#include "app/util/translate.h"

namespace {

class ParamDescribe : public ::testing::Test {
protected:
    void SetUp() override
    {
        param_store_init(store, nullptr);
        lang_startup("en");
    }
    param_store store;
};

TEST_F(ParamDescribe, DescribesIdsInWords)
{
    // Fader raw 1200 reads 0.0dB; the examples below show 10 raw units per dB near it: 1100 reads
    // -10.0dB and 1170 -3.0dB.
    store.values[72] = 1200;
    EXPECT_EQ(param_describe(store.values, 72),
              "id 72: input 0 \"CH1\", code 8, kind 15 fader level, raw 1200 (0x04b0) \"0.0dB\"");

    const param_id send = param_id_of(CHAN_FX, 1, 110);   // effect 2 to aux 3
    // The high bit stays in the raw word (33868 = 0x844c) but not in the formatted level.
    store.values[send] = 0x8000 | 1100;
    EXPECT_EQ(param_describe(store.values, send),
              "id 2137: effect return 1 \"FX2\", code 110, kind 16 send level, raw 33868 (0x844c) \"-10.0dB\"");

    const param_id freq = param_id_of(CHAN_OUTPUT, 9, 79);
    // Frequencies are stored in hertz, so 1050 reads 1.05kHz, and parsing 2.5k gives 2500.
    store.values[freq] = 1050;
    EXPECT_EQ(param_describe(store.values, freq),
              "id 2025: output 9 \"MAIN\", code 79, kind 22 EQ frequency, raw 1050 (0x041a) \"1.05kHz\"");

    const param_id ratio = param_id_of(CHAN_OUTPUT, 2, 65);
    // Ratios are tenths: 45 reads 1 : 4.5, and 1:3.5 parses to 35.
    store.values[ratio] = 45;
    EXPECT_NE(param_describe(store.values, ratio).find("kind 12 ratio, raw 45 (0x002d) \"1 : 4.5\""),
              std::string::npos);

    const param_id pan = param_id_of(CHAN_INPUT, 5, 7);
    // Pan is centred on 100: 70 reads L 30%, and R20 parses to 120.
    store.values[pan] = 70;
    EXPECT_NE(param_describe(store.values, pan).find("input 5 \"CH6\", code 7, kind 2 pan, raw 70 (0x0046) \"L 30%\""),
              std::string::npos);

    const param_id p1 = param_id_of(CHAN_FX, 0, 147);
    // Effect parameter 1's format depends on the effect type word at code 146 of the same effect.
    store.values[param_id_of(CHAN_FX, 0, 146)] = 8;
    store.values[p1] = 40;
    EXPECT_NE(param_describe(store.values, p1).find("kind 29 effect parameter 1, raw 40 (0x0028) \"200ms\""),
              std::string::npos);

    const param_id filter = param_id_of(CHAN_INPUT, 0, 36);
    store.values[filter] = 13;
    EXPECT_NE(param_describe(store.values, filter).find("\"LINKWITZ-RILEY 12dB\""), std::string::npos);

    // The other kinds of id: a global id without a channel, a low id, input code 30 with no
    // channel, and the first id past the table.
    EXPECT_EQ(param_describe(store.values, 2053).substr(0, 40), "id 2053: ID_HEADPHONE_VOLUME, kind 16 se");
    EXPECT_EQ(param_describe(store.values, 5), "id 5: meter word, kind 0 raw word, raw 0 (0x0000) \"0\"");
    EXPECT_EQ(param_describe(store.values, 94).substr(0, 20), "id 94: no channel, k");
    EXPECT_EQ(param_describe(store.values, 2834), "id 2834: not a parameter (ids are 0-2833)");
}

TEST_F(ParamDescribe, ParsesTypedTextOrRefusesClearly)
{
    const param_id fader = param_id_of(CHAN_INPUT, 0, CODE_FADER);
    // Flag bits above the value are carried into the result: -3dB gives 0x4000 | 1170.
    store.values[fader] = 0x4000 | 1200;
    param_parse_result r = param_parse(store.values, fader, "-3dB");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.raw, 0x4000 | 1170);
    EXPECT_EQ(r.message, "id 72: \"-3dB\" sets raw 17554 (0x4492) \"-3.0dB\"");
    EXPECT_EQ(store.values[fader], 0x4000 | 1200);   // nothing is written

    r = param_parse(store.values, fader, "loud");
    EXPECT_FALSE(r.ok);
    // On failure raw is the current word unchanged, and the message says so.
    EXPECT_EQ(r.raw, 0x4000 | 1200);
    EXPECT_EQ(r.message, "id 72: \"loud\" is not a fader level value; the value stays raw 17584");

    r = param_parse(store.values, param_id_of(CHAN_INPUT, 0, 39), "2.5k");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.raw, 2500);

    r = param_parse(store.values, param_id_of(CHAN_INPUT, 0, 26), "1:3.5");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.raw, 35);

    r = param_parse(store.values, param_id_of(CHAN_INPUT, 0, 7), "R20");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.raw, 120);

    store.values[param_id_of(CHAN_FX, 1, 146)] = 31;   // distortion: P1 up to 63
    // The value is clamped to the effect's parameter range: 99 becomes 63.
    r = param_parse(store.values, param_id_of(CHAN_FX, 1, 147), "99");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.raw, 63);
    EXPECT_NE(r.message.find("\"63Hz\""), std::string::npos);

    r = param_parse(store.values, 3000, "1");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "id 3000: not a parameter (ids are 0-2833)");
    // Null text is refused like any unparseable text.
    EXPECT_FALSE(param_parse(store.values, fader, nullptr).ok);
}

}  // namespace
