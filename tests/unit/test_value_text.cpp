/*
 * Tests the mapping between 16-bit parameter words, numeric values and display text for each value
 * kind. value_decode and value_encode convert a word to a double and back, value_limit holds a
 * value to its kind's range, value_text and value_text_bare render with and without units, and
 * text_to_value parses typed text against a stored word. The fixture sets up parameter
 * descriptions, a fresh param_store and Chinese before each test. param_id_of(channel type,
 * channel, code) yields the index into store.values that the text and value functions read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_text.h"
#include "app/util/translate.h"

namespace {

class ValueText : public ::testing::Test {
protected:
    void SetUp() override
    {
        param_desc_init();
        param_store_init(store, nullptr);
        // Every test starts in zh-cn, so Chinese source texts come back unchanged and English must
        // be selected explicitly.
        lang_startup("zh-cn");
    }
    param_store store;
};

// Every kind that has an id, plus the kinds that share its encodings.
constexpr int KINDS[] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                         22, 23, 24, 25, 26, 27, 28, 29, 30, 33, 39, 40, 41, 45};

TEST_F(ValueText, NoValueDriftsThroughEncodeAndDecode)
{
    for (int kind : KINDS) {
        // All 65536 words are tried for each kind, including words outside its range, so encode
        // must land every decoded value on a stable word.
        for (int r = 0; r <= 0xFFFF; ++r) {
            const uint16_t raw = static_cast<uint16_t>(r);
            const double x = value_decode(kind, raw);
            // One trip settles every word: a second changes nothing.
            const uint16_t once = value_encode(kind, x);
            ASSERT_EQ(value_encode(kind, value_decode(kind, once)), once) << "kind " << kind << " raw " << raw;
            // A value inside the kind comes back as itself, except tenths of
            // a hertz from 100 Hz up, which the encoding holds in whole hertz.
            const bool tenths_above_100 = (kind == 20 || kind == 21 || kind == 22 || kind == 25)
                && (raw & 0x8000) && (raw & 0x7FFF) >= 1000;
            // value_limit returning x unchanged is what marks a value as inside the kind.
            if (value_limit(kind, x) == x && !tenths_above_100) {
                ASSERT_EQ(value_decode(kind, once), x) << "kind " << kind << " raw " << raw;
            }
        }
    }
}

TEST_F(ValueText, CanonicalWordsEncodeBackToThemselves)
{
    struct span { int kind, first, last; };
    // Each span lists words a kind produces itself; kinds 20 to 22 have two forms, words with bit
    // 15 set that hold tenths of a hertz (0x80C5 = 0x8000 | 197 → 19.7 Hz) and plain words in
    // whole hertz.
    const span spans[] = {
        {0, 0, 0xFFFF}, {1, 0, 1}, {2, 0, 200}, {3, 0, 60}, {4, 0, 100}, {5, 0, 80},
        {10, 0, 0}, {10, 0x8001, 0x8320}, {11, 30, 10000}, {12, 10, 410}, {13, 100, 50000},
        {14, 1200, 1400}, {15, 0, 1300}, {16, 0, 1300},
        {20, 0x80C4, 0x83E7}, {20, 100, 20000}, {21, 0x80C5, 0x83E7}, {21, 100, 20600},
        {22, 0x80C5, 0x83E7}, {22, 100, 20000}, {23, 380, 620}, {24, 60, 2808},
        {28, 1, 32}, {33, 1, 32}, {39, 0, 400}, {40, 0, 1}, {41, 0, 3}, {45, 0, 15},
    };
    for (const span& s : spans)
        for (int raw = s.first; raw <= s.last; ++raw)
            ASSERT_EQ(value_encode(s.kind, value_decode(s.kind, static_cast<uint16_t>(raw))), raw)
                << "kind " << s.kind;
}

TEST_F(ValueText, EncodingsOfKnownValues)
{
    // Kind 10 keeps the size of a negative value in tenths under bit 15: 20.5 → 205 = 0xCD, so
    // 0x80CD.
    EXPECT_EQ(value_encode(10, -20.5), 0x80CD);
    EXPECT_DOUBLE_EQ(value_decode(10, 0x80CD), -20.5);
    EXPECT_EQ(value_encode(20, 19.6), 0x80C4);
    EXPECT_EQ(value_encode(22, 1000), 1000);
    // 50 Hz is under 100, so it is held as 500 tenths under bit 15: 0x8000 | 0x1F4 = 0x81F4.
    EXPECT_EQ(value_encode(22, 50), 0x81F4);
    EXPECT_EQ(value_encode(23, -12.0), 380);
    // Kind 15 puts 0 dB at word 1200 with 0.1 dB steps: 0 → −120, 1300 → +10.
    EXPECT_EQ(value_encode(15, 0.0), 1200);
    EXPECT_DOUBLE_EQ(value_decode(15, 0), -120.0);
    EXPECT_DOUBLE_EQ(value_decode(15, 1300), 10.0);
    EXPECT_DOUBLE_EQ(value_decode(15, 0xC000 | 1300), 10.0);   // flags are not the value
    // Kind 2 has its zero at word 100; −30.001 encodes to 70, 30 words below that.
    EXPECT_DOUBLE_EQ(value_decode(2, 0), -100.001);
    EXPECT_DOUBLE_EQ(value_decode(2, 100), 0.0);
    // Kind 39 reads the word as signed, so 0xFFF6 is −10 steps of 0.1.
    EXPECT_DOUBLE_EQ(value_decode(39, 0xFFF6), -1.0);           // signed word
    EXPECT_EQ(value_encode(2, -30.001), 70);
    EXPECT_EQ(value_encode(12, 4.5), 45);
    EXPECT_EQ(value_encode(24, 1.0), 100);
}

TEST_F(ValueText, EncodeLimitsValuesToTheirKind)
{
    // Out-of-range values clamp to the kind's end word instead of wrapping into bits 14 and 15;
    // NaN goes to the minimum (10 for kind 12).
    EXPECT_EQ(value_encode(15, -500), 0);          // not a wrapped word with flag bits
    EXPECT_EQ(value_encode(15, 50), 1300);
    EXPECT_EQ(value_encode(20, -5), 0x80C4);
    EXPECT_EQ(value_encode(21, 1e9), 20600);
    EXPECT_EQ(value_encode(5, 10), 0);
    EXPECT_EQ(value_encode(1, 7), 1);
    EXPECT_EQ(value_encode(0, -3), 0);
    EXPECT_EQ(value_encode(12, NAN), 10);

    // Values used in maths never leave the kind's range, whatever the mixer sent.
    const param_id q = param_id_of(CHAN_INPUT, 0, 41);
    const param_id ratio = param_id_of(CHAN_OUTPUT, 2, 65);
    const param_id freq = param_id_of(CHAN_INPUT, 0, 39);
    // Zero words lie below these kinds' minimums, so param_value yields each minimum instead.
    store.values[q] = 0;
    store.values[ratio] = 0;
    store.values[freq] = 0;
    EXPECT_DOUBLE_EQ(param_value(store.values, q), 0.6);
    EXPECT_DOUBLE_EQ(param_value(store.values, ratio), 1.0);
    EXPECT_DOUBLE_EQ(param_value(store.values, freq), 19.7);
    store.values[q] = 150;
    // 150 is in range and reads 1.5, so this code's word is in hundredths.
    EXPECT_DOUBLE_EQ(param_value(store.values, q), 1.5);
    EXPECT_DOUBLE_EQ(param_value(store.values, 5000), 0.0);
}

TEST_F(ValueText, TextsOfEveryFormat)
{
    struct row { int kind; uint16_t raw; const char* text; const char* bare; };
    // text carries units and bare drops them, but pan, ratio and kinds 23 and 24 keep the same
    // text in both; kind 15 shows −∞ at word 0 whatever its top flag bits.
    const row rows[] = {
        {15, 0, "-∞", "-∞"}, {15, 0xC000, "-∞", "-∞"}, {15, 1200, "0.0dB", "0.0"},
        {15, 1300, "10.0dB", "10.0"}, {15, 1195, "-0.5dB", "-0.5"}, {16, 0x8000 | 900, "-30.0dB", "-30.0"},
        {14, 1400, "20.0dB", "20.0"},
        {2, 100, "L = R", "L = R"}, {2, 99, "L 1%", "L 1%"}, {2, 200, "R 100%", "R 100%"},
        {2, 0, "L 100%", "L 100%"}, {2, 130, "R 30%", "R 30%"},
        {12, 25, "1 : 2.5", "1 : 2.5"}, {12, 10, "1 : 1", "1 : 1"}, {12, 410, "1 : 41", "1 : 41"},
        {23, 380, "-12.0dB", "-12.0dB"}, {23, 505, "0.5dB", "0.5dB"},
        {24, 60, "0.60", "0.60"}, {24, 2808, "28.08", "28.08"},
        {3, 42, "42", "42"}, {4, 55, "5.5ms", "5.5"}, {5, 20, "-20dB", "-20"},
        {10, 0x80CD, "-20.5dB", "-20.5"}, {10, 0x8000, "0.0dB", "0.0"},
        {11, 30, "3.0mS", "3.0"}, {13, 50000, "5000.0mS", "5000.0"}, {39, 400, "40.0mS", "40.0"},
        {45, 3, "3", "3"}, {17, 1200, "1200", "1200"}, {0, 65535, "65535", "65535"},
        {28, 1, "大厅混响", "大厅混响"}, {28, 0, "", ""}, {28, 33, "", ""},
        {40, 0, "反相", "反相"}, {40, 1, "正相", "正相"}, {41, 0, "关", "关"}, {41, 2, "2", "2"},
        {18, 20, "巴特沃斯", "巴特沃斯"},
        {22, 1000, "1kHz", "1k"}, {20, 0x80C4, "OFF", "OFF"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(value_text(r.kind, r.raw), r.text) << "kind " << r.kind << " raw " << r.raw;
        EXPECT_EQ(value_text_bare(r.kind, r.raw), r.bare) << "kind " << r.kind << " raw " << r.raw;
    }
    // English replaces the Chinese names of phase, switch and effect values; SetUp switches back
    // to zh-cn for the next test.
    lang_startup("en");
    EXPECT_EQ(value_text(40, 0), "180");
    EXPECT_EQ(value_text(40, 1), "0");
    EXPECT_EQ(value_text(41, 0), "OFF");
    EXPECT_EQ(value_text(28, 17), "REVERB HALL");
}

TEST_F(ValueText, FrequencyTexts)
{
    // From 1000 Hz up, text uses k rounded to three significant digits without trailing zeros
    // (1050 → 1.05k, 9999 → 10k); 0x80C4, zero and any word above 20000 read OFF.
    const std::pair<uint16_t, const char*> cases[] = {
        {0x80C4, "OFF"}, {0x80C5, "19.7Hz"}, {0x80C8, "20Hz"}, {0x8000 | 995, "99.5Hz"},
        {99, "99Hz"}, {999, "999Hz"}, {1000, "1kHz"}, {1050, "1.05kHz"}, {9999, "10kHz"},
        {12210, "12.2kHz"}, {19593, "19.6kHz"}, {20000, "20kHz"}, {20001, "OFF"},
        {20600, "OFF"}, {0, "OFF"}, {0x8000, "OFF"},
    };
    for (auto [raw, text] : cases)
        EXPECT_EQ(freq_text(raw), text) << "raw " << raw;
    EXPECT_EQ(freq_text_bare(0x80C5), "19.7");
    EXPECT_EQ(freq_text_bare(12210), "12.2k");
    EXPECT_EQ(freq_text_bare(20600), "OFF");
}

TEST_F(ValueText, FilterTypeTexts)
{
    // filter_text splits a filter code into a family name and a slope; code 0 gives two empty
    // strings.
    filter_texts t = filter_text(20);
    EXPECT_EQ(t.family, "巴特沃斯");
    EXPECT_EQ(t.slope, "24dB");
    t = filter_text(13);
    EXPECT_EQ(t.family, "林克-瑞尔");
    EXPECT_EQ(t.slope, "12dB");
    t = filter_text(0);
    EXPECT_EQ(t.family, "");
    EXPECT_EQ(t.slope, "");
    lang_startup("en");
    t = filter_text(31);
    EXPECT_EQ(t.family, "LINKWITZ\n-RILEY");
    EXPECT_EQ(t.slope, "48dB");

    int family = -1;
    int slope = -1;
    // filter_code_find looks a code up in the named table and writes the family and slope indices;
    // a code absent from that table returns false.
    EXPECT_TRUE(filter_code_find(27, FILTER_TABLE_LOW_PASS, &family, &slope));
    EXPECT_EQ(family, FILTER_BUTTERWORTH);
    EXPECT_EQ(slope, 6);
    EXPECT_TRUE(filter_code_find(48, FILTER_TABLE_HIGH_PASS, &family, &slope));
    EXPECT_EQ(family, FILTER_BESSEL);
    EXPECT_EQ(slope, 3);
    EXPECT_FALSE(filter_code_find(27, FILTER_TABLE_HIGH_PASS, &family, &slope));
    EXPECT_FALSE(filter_code_find(8, 2, &family, &slope));
}

TEST_F(ValueText, EffectParameterTextsFollowTheTypeOfTheirReturn)
{
    // Effect parameters take their meaning from the type word of the same return, so one raw value
    // renders differently under each type: type 22 gives 30 × 5 = 150 ms, and type 19 gives 80
    // tenths = 8.0 s.
    const param_id type2 = param_id_of(CHAN_FX, 1, CODE_FX_TYPE);
    const param_id p1 = param_id_of(CHAN_FX, 1, CODE_FX_PARAM1);
    const param_id p2 = param_id_of(CHAN_FX, 1, CODE_FX_PARAM2);
    store.values[type2] = 22;   // vocal echo: 5 ms units
    store.values[p1] = 30;
    store.values[p2] = 50;
    EXPECT_EQ(param_text(store.values, p1), "150ms");
    EXPECT_EQ(param_text(store.values, p2), "50%");
    store.values[type2] = 19;   // plate reverb: tenths of a second
    store.values[p2] = 80;
    EXPECT_EQ(param_text(store.values, p2), "8.0s");
    store.values[type2] = 0;
    EXPECT_EQ(param_text(store.values, p1), "");
    // Another kind goes through value_text.
    store.values[param_id_of(CHAN_INPUT, 0, CODE_FADER)] = 1195;
    EXPECT_EQ(param_text_bare(store.values, param_id_of(CHAN_INPUT, 0, CODE_FADER)), "-0.5");
    EXPECT_EQ(param_text(store.values, 9000), "0");
}

TEST_F(ValueText, MeterSegments)
{
    // Readings are cast to uint8_t, so negatives arrive as two's-complement bytes and 0x80 (−128)
    // is the lowest; the cases give each band's two ends, e.g. −30 to −21 lights one segment and
    // 14 and above lights all 12.
    const std::pair<int, int> cases[] = {
        {0x80, 0}, {-31, 0}, {-30, 1}, {-21, 1}, {-20, 2}, {-11, 2}, {-10, 3}, {-8, 3},
        {-7, 4}, {-5, 4}, {-4, 5}, {-3, 5}, {-2, 6}, {-1, 6}, {0, 7}, {1, 7}, {2, 8},
        {3, 8}, {4, 9}, {6, 9}, {7, 10}, {9, 10}, {10, 11}, {13, 11}, {14, 12}, {127, 12},
    };
    for (auto [v, segments] : cases)
        EXPECT_EQ(meter_segments(static_cast<uint8_t>(v)), segments) << "reading " << v;
    // 0xFF and 0x0E are −1 and 14 written as raw bytes.
    EXPECT_EQ(meter_segments(0xFF), 6);
    EXPECT_EQ(meter_segments(0x0E), 12);
}

TEST_F(ValueText, TypedTextByKind)
{
    // Each row stores current in the parameter, types text and expects the resulting word; refused
    // text leaves the current word, as "C" for pan, "2:4" for ratio and "12,5" show.
    struct row { int type, channel, code; const char* text; uint16_t current; uint16_t raw; };
    const row rows[] = {
        {CHAN_INPUT, 0, 39, "3k", 1000, 3000},
        {CHAN_INPUT, 0, 39, "50", 1000, 0x81F4},
        {CHAN_INPUT, 0, 39, "1.5kHz", 1000, 1500},
        {CHAN_INPUT, 0, 39, "off", 1000, 0x80C5},              // the kind's minimum
        {CHAN_INPUT, 0, 39, "30k", 1000, 20000},
        {CHAN_INPUT, 0, 35, "OFF", 1000, 0x80C4},              // high-pass off
        {CHAN_INPUT, 0, 37, "OFF", 1000, 0x80C5},              // low-pass: 19.7 Hz
        {CHAN_INPUT, 0, 37, "25k", 1000, 20600},
        {CHAN_INPUT, 3, CODE_FADER, "-3 db", 0xC000 | 1200, 0xC000 | 1170},
        {CHAN_INPUT, 3, CODE_FADER, "+20dB", 0x8000, 0x8000 | 1300},
        {CHAN_INPUT, 3, CODE_FADER, "-200", 1200, 0},
        {CHAN_INPUT, 0, 7, "L30", 100, 70},
        {CHAN_INPUT, 0, 7, "R 100 %", 100, 200},
        {CHAN_INPUT, 0, 7, "l=r", 0, 100},
        {CHAN_INPUT, 0, 7, "-30", 100, 70},
        {CHAN_INPUT, 0, 7, "500", 100, 200},
        {CHAN_INPUT, 0, 7, "C", 130, 130},
        {CHAN_INPUT, 0, 26, "1:4", 10, 40},
        {CHAN_INPUT, 0, 26, "1 : 4.5", 10, 45},
        {CHAN_INPUT, 0, 26, "4", 10, 40},
        {CHAN_INPUT, 0, 26, "50", 10, 410},
        {CHAN_INPUT, 0, 26, "2:4", 33, 33},
        {CHAN_INPUT, 0, 3, "-20dB", 0, 20},
        {CHAN_INPUT, 0, 3, "20", 5, 0},
        {CHAN_INPUT, 0, 29, "-20.5", 0, 0x80CD},
        {CHAN_INPUT, 0, 29, "-90 DB", 0, 0x8320},
        {CHAN_INPUT, 0, 27, "10ms", 30, 100},
        {CHAN_INPUT, 0, 27, "1", 100, 30},
        {CHAN_INPUT, 0, 28, "12345678901234567890", 100, 50000},
        {CHAN_OUTPUT, 0, 63, "12.34 MS", 0, 123},
        {CHAN_INPUT, 0, 41, "0.7", 100, 70},
        {CHAN_INPUT, 0, 41, "100", 100, 2808},
        {CHAN_INPUT, 0, 40, "-3dB", 500, 470},
        {CHAN_INPUT, 0, 4, "70", 5, 60},
        {CHAN_INPUT, 0, 4, "12,5", 5, 5},
        {CHAN_INPUT, 0, 31, "15", 0, 1350},                     // compressor gain in dB
        // Kinds without a parser take a plain integer as the raw word, limited.
        {CHAN_INPUT, 0, 2, "5", 0, 1},
        {CHAN_INPUT, 0, 2, " 1 ", 0, 1},
        {CHAN_INPUT, 0, 2, "on", 0, 0},
        {CHAN_INPUT, 0, 0, "70000", 7, 65535},
        {CHAN_INPUT, 0, 0, "-4", 7, 0},
        {CHAN_INPUT, 0, 24, "55", 0, 55},
        {CHAN_OUTPUT, 0, 61, "9", 0, 3},
        {CHAN_FX, 0, CODE_FX_TYPE, "40", 1, 32},
        {CHAN_FX, 0, CODE_FX_TYPE, "0", 1, 1},
        {CHAN_INPUT, 0, 34, "21", 8, 21},
    };
    for (const row& r : rows) {
        const param_id id = param_id_of(r.type, r.channel, r.code);
        ASSERT_NE(id, PARAM_ID_NONE);
        store.values[id] = r.current;
        // For the fader the top flag bits of the current word survive a typed level: 0xC000 | 1200
        // with −3 dB becomes 0xC000 | 1170, and +20 dB clamps to 1300; the last argument 0 is
        // normal mode.
        EXPECT_EQ(text_to_value(r.text, store.values, id, 0), r.raw)
            << "\"" << r.text << "\" for code " << r.code;
    }
}

TEST_F(ValueText, TypedTextInSlopeModeAndForEffects)
{
    // In slope mode a level takes no dB text, only the raw word.
    const param_id fader = param_id_of(CHAN_INPUT, 0, CODE_FADER);
    store.values[fader] = 0xC000 | 1200;
    // A plain number replaces the whole word, so 1170 drops the 0xC000 flags the fader held.
    EXPECT_EQ(text_to_value("-3dB", store.values, fader, 1), 0xC000 | 1200);
    EXPECT_EQ(text_to_value("1170", store.values, fader, 1), 1170);

    // Effect parameters are limited by the effect type of their return.
    const param_id p1 = param_id_of(CHAN_FX, 0, CODE_FX_PARAM1);
    store.values[param_id_of(CHAN_FX, 0, CODE_FX_TYPE)] = 6;
    // Under type 6 the first parameter tops out at 68, so 200 is limited to it.
    EXPECT_EQ(text_to_value("200", store.values, p1, 0), 68);
    EXPECT_EQ(text_to_value("12", store.values, p1, 0), 12);

    EXPECT_EQ(text_to_value("5", store.values, 2834, 0), 0);
    // A null text leaves the stored word as it was.
    EXPECT_EQ(text_to_value(nullptr, store.values, fader, 0), 0xC000 | 1200);

    // text_to_raw takes the kind and current word directly; unrecognised text comes back flagged
    // as such with the current word unchanged.
    const typed_value v = text_to_raw("nonsense", 15, 1234, 0, 0);
    EXPECT_FALSE(v.recognised);
    EXPECT_EQ(v.raw, 1234);
}

}  // namespace
