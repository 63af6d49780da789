/*
 * Tests the text parsers behind numeric entry and a small pointer-keyed registry. Each parser
 * takes a C string and a float out-parameter and returns whether the whole text parsed; a unit
 * suffix (dB, ms, ratio, frequency, pan) is accepted only by its own parser. Two IPv4 checks are
 * compared, a strict one and a looser one. obj_item_registry maps object pointers to integers in
 * fixed capacity, moves each found entry to the front, and reports overflow once to its diag
 * stream; the last test uses the process-wide instance.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/util/value_parse.h"

namespace {

using parser_fn = bool (*)(const char*, float*);

// out is seeded with -999 so that a parser reporting success without writing shows up as a wrong
// value.
std::optional<float> run(parser_fn p, const char* text)
{
    float out = -999.0f;
    if (!p(text, &out))
        return std::nullopt;
    return out;
}

struct parse_case {
    const char* text;
    std::optional<float> result;
};

// Presence is compared first and the value only when both sides have one, so a wrong success or
// failure gives one failure line rather than also a float mismatch.
void expect_cases(const char* name, parser_fn p, std::initializer_list<parse_case> cases)
{
    for (const parse_case& c : cases) {
        const std::optional<float> got = run(p, c.text);
        EXPECT_EQ(got.has_value(), c.result.has_value()) << name << " \"" << c.text << "\"";
        if (got && c.result) {
            EXPECT_FLOAT_EQ(*got, *c.result) << name << " \"" << c.text << "\"";
        }
    }
}

TEST(ValueParse, PlainNumbersWithEveryNumberParser)
{
    const parser_fn parsers[] = {text_parse_number, text_parse_db, text_parse_ms, text_parse_ratio,
                                 text_parse_freq};
    for (parser_fn p : parsers) {
        // Every number parser takes a signed decimal with a trailing point and surrounding
        // whitespace, but refuses a leading point, commas, exponents, doubled signs and inner
        // spaces.
        expect_cases("number", p, {
            {"  -12.5  ", -12.5f}, {"5.", 5.0f}, {"+7", 7.0f}, {"0", 0.0f}, {"\t42\n", 42.0f},
            {"12,5", std::nullopt}, {".5", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
            {"1.2.3", std::nullopt}, {"--1", std::nullopt}, {"1 2", std::nullopt}, {"1e3", std::nullopt},
        });
        // A null pointer must fail like empty text.
        EXPECT_FALSE(run(p, nullptr));
    }
}

TEST(ValueParse, NumbersWithUnits)
{
    // The dB suffix is case-insensitive and may follow one space, but must be exactly those two
    // letters; an ms suffix does not count.
    expect_cases("db", text_parse_db, {
        {"-12.5dB", -12.5f}, {"-3dB", -3.0f}, {"-3 db", -3.0f}, {"+6 DB", 6.0f}, {" 4.dB ", 4.0f},
        {"3 d b", std::nullopt}, {"3dBm", std::nullopt}, {"dB", std::nullopt}, {"10ms", std::nullopt},
    });
    expect_cases("ms", text_parse_ms, {
        {"10ms", 10.0f}, {"10 MS", 10.0f}, {"-2.5mS", -2.5f}, {"-12.5dB", std::nullopt}, {"10 s", std::nullopt},
    });
    // The plain number and frequency parsers refuse a dB suffix.
    EXPECT_FALSE(run(text_parse_number, "-12.5dB"));
    EXPECT_FALSE(run(text_parse_freq, "-12.5dB"));
}

TEST(ValueParse, Ratios)
{
    // Ratio text is 1:x or a bare x, with spaces allowed around the colon; the first side must be
    // 1, x must not be negative, and the result is x alone.
    expect_cases("ratio", text_parse_ratio, {
        {"1:4", 4.0f}, {"1 : 4.5", 4.5f}, {" 1:20 ", 20.0f}, {"4", 4.0f},
        {"2:4", std::nullopt}, {"1:-4", std::nullopt}, {"1:", std::nullopt}, {"1::4", std::nullopt},
    });
}

TEST(ValueParse, Frequencies)
{
    // Frequency suffixes k, kHz and Hz must touch the number; k must be lowercase while hz may
    // take any case, and k multiplies by 1000 (2.5k → 2500). OFF in any case, padded or not, reads
    // 0, and a negative value parses only without a suffix.
    expect_cases("freq", text_parse_freq, {
        {"1k", 1000.0f}, {"1.5kHz", 1500.0f}, {"1.5khz", 1500.0f}, {"20Hz", 20.0f}, {"20hZ  ", 20.0f},
        {"20 Hz", std::nullopt}, {"1K", std::nullopt}, {"1 k", std::nullopt}, {"1KHz", std::nullopt},
        {"OFF", 0.0f}, {" off ", 0.0f}, {"oFf", 0.0f}, {"of", std::nullopt},
        {"-20", -20.0f}, {"-20Hz", std::nullopt}, {"2.5k", 2500.0f}, {"1kHzz", std::nullopt},
    });
}

TEST(ValueParse, Pan)
{
    // Left reads negative and right positive: a run of L/R letters takes its side from the first
    // letter (LR30 is left, rl30 right), a space and a % may follow the integer, and "L = R" in
    // any case or repetition is centre; a side needs a number, and decimals are refused.
    expect_cases("pan", text_parse_pan, {
        {"L = R", 0.0f}, {"l=r", 0.0f}, {"LL=RR", 0.0f}, {"lr", std::nullopt},
        {"L30", -30.0f}, {"l 30%", -30.0f}, {"l 30 %", -30.0f}, {"R30", 30.0f}, {"R 100 %", 100.0f},
        {"LR30", -30.0f}, {"rl30", 30.0f}, {"-30", -30.0f}, {"+5", 5.0f},
        {"C", std::nullopt}, {"L", std::nullopt}, {"L-30", std::nullopt}, {"L30%%", std::nullopt},
        {"30%", std::nullopt}, {"L3.5", std::nullopt},
    });
}

TEST(ValueParse, Integers)
{
    // Integers allow surrounding whitespace and one sign, but no space after the sign, decimal
    // point, exponent or hex prefix.
    for (const char* yes : {"0", " -12 ", "+7", "65535"})
        EXPECT_TRUE(text_is_int(yes)) << yes;
    for (const char* no : {"", " ", "1.0", "1e3", "- 1", "0x10", "12a"})
        EXPECT_FALSE(text_is_int(no)) << no;
    EXPECT_FALSE(text_is_int(nullptr));
}

TEST(ValueParse, Ipv4ForAddressesThatAreSent)
{
    // The strict form wants exactly four dot-separated decimal parts from 0 to 255, each without a
    // sign, a leading zero or surrounding space, and nothing after the last.
    for (const char* yes : {"192.168.1.10", "0.0.0.0", "255.255.255.0", "10.0.0.1"})
        EXPECT_TRUE(text_is_ipv4(yes)) << yes;
    for (const char* no : {"192.168.1", "1.2.3.4.5", "256.1.1.1", "-1.2.3.4", "1..2.3.4",
                           "192.168.100.2000", " 1.2.3.4", "1.2.3.4 ", "1.2.3.04", "1.2.3.", ".1.2.3.4",
                           "a.b.c.d", "1.2.3.4x", "", "+1.2.3.4"})
        EXPECT_FALSE(text_is_ipv4(no)) << no;
    EXPECT_FALSE(text_is_ipv4(nullptr));
}

TEST(ValueParse, Ipv4LooseReading)
{
    // The loose reading accepts rows the strict one refuses, such as empty parts, padding zeros, a
    // leading space or +, "-0" and trailing characters, but still refuses three parts, five
    // numbers, 256, -1 and text without digits.
    for (const char* yes : {"192.168.1.10", "1..2.3.4", "192.168.100.2000", ".1.2.3.4.", "1.2.3.4x",
                            " 1.2.3.4", "+1.2.3.4", "-0.1.2.3", "001.002.003.004"})
        EXPECT_TRUE(text_is_ipv4_loose(yes)) << yes;
    for (const char* no : {"192.168.1", "1.2.3.4.5", "256.1.1.1", "-1.2.3.4", "", "...", "a.1.2.3"})
        EXPECT_FALSE(text_is_ipv4_loose(no)) << no;
    EXPECT_FALSE(text_is_ipv4_loose(nullptr));
}

TEST(ObjItemRegistry, BindsLooksUpAndMovesTheFoundEntryToTheFront)
{
    // A fresh registry starts empty; obj_item_set adds a pointer or rebinds one already present.
    obj_item_registry r;
    int a = 0, b = 0, c = 0;
    obj_item_set(r, &a, 10);
    obj_item_set(r, &b, 20);
    obj_item_set(r, &c, 30);
    obj_item_set(r, &a, 11);   // rebinding keeps one entry
    EXPECT_EQ(r.count, 3);

    int never = 0;
    // An unknown pointer reads 0 and leaves the order alone.
    EXPECT_EQ(obj_item_get(r, &never), 0);
    EXPECT_EQ(r.entries[0].obj, &a);   // order unchanged

    // A hit swaps the found entry with entry 0 rather than shifting: a, b, c becomes c, b, a after
    // finding c, then b, c, a after finding b.
    EXPECT_EQ(obj_item_get(r, &c), 30);
    EXPECT_EQ(r.entries[0].obj, &c);
    EXPECT_EQ(r.entries[2].obj, &a);   // the former front takes the found place
    EXPECT_EQ(obj_item_get(r, &b), 20);
    EXPECT_EQ(r.entries[0].obj, &b);
    EXPECT_EQ(r.entries[1].obj, &c);
    EXPECT_EQ(obj_item_get(r, &a), 11);
}

TEST(ObjItemRegistry, OverflowIsReportedAndNotStored)
{
    obj_item_registry r;
    std::FILE* diag = std::tmpfile();
    ASSERT_NE(diag, nullptr);
    r.diag = diag;
    // A static char array gives CAPACITY + 1 distinct addresses, one more than the registry holds.
    static char objects[obj_item_registry::CAPACITY + 1];
    for (int i = 0; i < obj_item_registry::CAPACITY; ++i)
        obj_item_set(r, &objects[i], i + 1);
    EXPECT_EQ(r.count, obj_item_registry::CAPACITY);

    // Rebinding a known object still works when the registry is full.
    obj_item_set(r, &objects[5], 500);   // known object: no new entry needed
    // This new object finds no room: it is not stored and one diagnostic line goes to diag.
    obj_item_set(r, &objects[obj_item_registry::CAPACITY], 7);
    EXPECT_EQ(r.count, obj_item_registry::CAPACITY);
    EXPECT_EQ(obj_item_get(r, &objects[5]), 500);
    EXPECT_EQ(obj_item_get(r, &objects[obj_item_registry::CAPACITY]), 0);

    // Rewinding reads back what the registry wrote to the temporary file.
    std::rewind(diag);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, diag), nullptr);
    EXPECT_STREQ(line, "bug: not enough space!\n");
    EXPECT_EQ(std::fgets(line, sizeof line, diag), nullptr);   // only once
    std::fclose(diag);
}

TEST(ObjItemRegistry, ProcessWideRegistry)
{
    int control = 0;
    // The pointer-only overloads use the shared registry from obj_items(), so the set leaves this
    // object at its front.
    obj_item_set(&control, 42);
    EXPECT_EQ(obj_item_get(&control), 42);
    EXPECT_EQ(obj_items().entries[0].obj, &control);
}

}  // namespace
