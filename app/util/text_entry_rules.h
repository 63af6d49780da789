// The rules of text entry that need no window: which typed characters the
// edit box takes, and what a commit hands to the callback.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The edit box holds at most this many characters typed one by one.
constexpr int EDIT_TYPED_MAX = 31;
// A commit reads at most this many bytes of UTF-8 (a 256-byte buffer).
constexpr size_t EDIT_COMMIT_MAX_BYTES = 255;

// Flags of edit_text: bit 14 lets an empty text through to the callback,
// bit 15 makes a click outside the box commit instead of cancel, bit 13
// masks the text. The callback receives only the low byte.
constexpr uint16_t EDIT_ALLOW_EMPTY = 0x4000;
constexpr uint16_t EDIT_COMMIT_ON_CLICK_OUTSIDE = 0x8000;
// Bit 13 masks what is typed (passwords): the box shows one mark per character.
constexpr uint16_t EDIT_MASKED = 0x2000;

enum class edit_key { pass, swallow, commit, cancel };

// What the edit box does with character `ch` (0: a key that types nothing,
// such as an arrow) while it holds `length` characters.
edit_key edit_key_filter(uint32_t ch, int length);

// The text a commit hands over: at most 255 bytes, never ending inside a
// UTF-8 character, with every carriage return removed.
std::string edit_commit_text(std::string_view raw);

// True when a commit calls its callback.
bool edit_commit_calls(bool has_callback, bool has_target, const std::string& text,
                       uint16_t flags);
