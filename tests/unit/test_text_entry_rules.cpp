/*
 * Checks the rules for typing into a text field: which key codes a 31-character limit swallows,
 * how committed text loses carriage returns and is cut to 255 bytes on a UTF-8 character boundary,
 * when an empty commit still reaches its callback, and how a label's line count and vertical
 * offset are worked out.
 */
#include <gtest/gtest.h>

#include "app/util/centred_text.h"
#include "app/util/text_entry_rules.h"

namespace {

TEST(EditKeyFilter, StopsTypingAt31CharactersButNotEditing)
{
    // Each row pairs a code point and the text's current length with the filter's verdict; at
    // length 31 a printable character, ASCII or not, is swallowed, while 8, 3, 26 and code 0 pass
    // even at 40.
    struct row { uint32_t ch; int length; edit_key expected; };
    const row rows[] = {
        {'a', 30, edit_key::pass},     // the 31st character
        {'a', 31, edit_key::swallow},  // the 32nd
        {0x4E2D, 31, edit_key::swallow},
        {22, 31, edit_key::swallow},   // Ctrl+V types a character too
        {8, 31, edit_key::pass},       // Backspace
        {3, 40, edit_key::pass},       // Ctrl+C
        {26, 40, edit_key::pass},      // Ctrl+Z
        {'.', 40, edit_key::pass},
        {0, 40, edit_key::pass},       // arrows, Delete: no character
        {13, 0, edit_key::commit},
        {27, 40, edit_key::cancel},
    };
    for (const row& r : rows)
        EXPECT_EQ(edit_key_filter(r.ch, r.length), r.expected) << r.ch << " at " << r.length;
}

TEST(EditCommit, RemovesCarriageReturnsAndCutsOnACharacterBoundary)
{
    EXPECT_EQ(edit_commit_text("line1\r\nline2\r"), "line1\nline2");
    // 300 ASCII bytes are cut to the 255-byte cap.
    EXPECT_EQ(edit_commit_text(std::string(300, 'x')).size(), 255u);
    // 85 three-byte characters fill exactly 255 bytes; one more is dropped whole.
    std::string chinese;
    for (int i = 0; i < 86; ++i)
        chinese += "中";
    EXPECT_EQ(edit_commit_text(chinese), chinese.substr(0, 255));
    // With 'a' in front, a cut at byte 255 would land one byte into the 85th character, so that
    // character is dropped whole: 1 + 84 × 3 = 253.
    EXPECT_EQ(edit_commit_text("a" + chinese).size(), 253u);   // 'a' + 84 characters
}

TEST(EditCommit, EmptyTextCallsOnlyWithFlagBit14)
{
    // cb and target say whether a callback and a target exist; the last two rows show that either
    // one missing stops the call even with bit 14 (0x4000) set, and 0x80FF, lacking bit 14, keeps
    // empty text from calling.
    struct row { bool cb, target; const char* text; uint16_t flags; bool calls; };
    const row rows[] = {
        {true, true, "x", 0, true},
        {true, true, "", 0, false},
        {true, true, "", 0x4000, true},
        {true, true, "", 0x8000 | 0xFF, false},
        {false, true, "x", 0x4000, false},
        {true, false, "x", 0x4000, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(edit_commit_calls(r.cb, r.target, r.text, r.flags), r.calls)
            << r.cb << r.target << "'" << r.text << "' " << r.flags;
}

TEST(CentredText, CountsLineBreaksAndCentresTheBlock)
{
    struct row { const char* text; int lines; };
    // A lone \r, a \r\n pair and a \n each count as one break, so "a\r\n\rb\n" has three breaks
    // and four lines; an empty string is still one line.
    for (const row r : {row{"", 1}, row{"a", 1}, row{"a\nb", 2}, row{"a\r\nb", 2}, row{"a\rb", 2},
                        row{"a\r", 2}, row{"a\r\n\rb\n", 4}})
        EXPECT_EQ(text_line_count(r.text), r.lines) << r.text;
    // Both expectations agree with half the spare height less the last argument: (100 − 2 × 20) /
    // 2 − 2 = 28 and (40 − 3 × 20) / 2 − 0 = −10.
    EXPECT_EQ(centred_text_offset(100, 2, 20, 2), 28);
    EXPECT_EQ(centred_text_offset(40, 3, 20, 0), -10);   // taller than the label: overflows evenly
}

}  // namespace
