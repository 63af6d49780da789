// The 32 effect types of the two effect returns (effect 1 offers 1–16,
// effect 2 offers 17–32): names, the two parameters of each type with their
// labels, texts, ranges and defaults, and the program numbers.
#pragma once
#include <cstdint>
#include <string>

#include "app/protocol/param_store.h"

constexpr int FX_TYPE_FIRST = 1;
constexpr int FX_TYPE_LAST = 32;
constexpr int FX_TYPES_PER_EFFECT = 16;
constexpr int FX_PARAM2_MAX = 100;

// How a parameter's raw value r is written.
enum fx_text_form : uint8_t {
    FX_TEXT_MS,       // r ms
    FX_TEXT_5MS,      // 5r ms
    FX_TEXT_S,        // r tenths of a second
    FX_TEXT_HZ,       // r Hz
    FX_TEXT_PLAIN,    // r
    FX_TEXT_PERCENT,  // r %
};

struct fx_type_row {
    const char* name;       // untranslated
    const char* p1_label;
    fx_text_form p1_form;
    int p1_max;
    int p1_default;
    const char* p2_label;
    fx_text_form p2_form;
    int p2_default;
};

// The row of a type 1–32; nullptr for any other value.
const fx_type_row* fx_type_row_of(int type);

// Translated name; "" outside 1–32.
std::string fx_type_name(int type);
// Translated parameter labels; "未定义" (translated) outside 1–32.
std::string fx_param1_name(int type);
std::string fx_param2_name(int type);
// Parameter texts; "" outside 1–32.
std::string fx_param1_text(int type, uint16_t raw);
std::string fx_param2_text(int type, uint16_t raw);
// Largest raw values; 0 outside 1–32.
int fx_param1_max(int type);
int fx_param2_max(int type);
// The values written when a type is chosen; false (outputs untouched) outside 1–32.
bool fx_type_defaults(int type, int* p1, int* p2);

// Knob positions in percent of travel, limited to 0–100; −1 (leave the knob
// where it is) when the type has no range.
int fx_param1_percent(int type, uint16_t raw);
int fx_param2_percent(int type, uint16_t raw);

// Chooses type t for effect return fx: type, then parameter 1 and 2
// defaults, each an ordinary write. False (nothing written) for a type
// outside 1–32 or an effect return other than 0 and 1.
bool fx_choose_type(param_store& s, int fx, int type);

// Entry 1–16 of the program list of effect return fx: "%d. %s" with the name
// of the type it stands for.
std::string fx_program_entry_text(int fx, int entry);
// The program label: "效果%d" for factory programs (up to 16), else
// "效果(用户%d)" with the user program number.
std::string fx_program_label(int program);
