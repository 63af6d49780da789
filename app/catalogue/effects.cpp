/*
 * Answers effect-type questions from one constant table of 32 rows indexed by type − 1. It turns
 * raw parameter values into texts and knob percentages, and writes a chosen type with its defaults
 * into an effect return. Every lookup goes through fx_type_row_of, so all type-based functions
 * share one range check and give their empty answer outside 1–32.
 */
#include "app/catalogue/effects.h"

#include <algorithm>

#include "app/catalogue/param_layout.h"
#include "app/util/translate.h"

namespace {

constexpr const char* PRE_DELAY = "混响预延时";
constexpr const char* REVERB_TIME = "混响时间";
constexpr const char* ECHO_DELAY = "回声延时";
constexpr const char* ECHO_REPEAT = "回声次数";
constexpr const char* REVERB_DELAY = "混响延时";
constexpr const char* SLOPE = "斜率";
constexpr const char* FREQ = "频率";
constexpr const char* DEPTH = "深度";
constexpr const char* MIX = "混合比例";

// Rows 1–16 serve effect 1 and rows 17–32 effect 2. Each row gives parameter 1 a label, text form,
// maximum and default, but gives parameter 2 only a label, text form and default; its maximum is
// FX_PARAM2_MAX.
constexpr fx_type_row TYPES[FX_TYPE_LAST] = {
    {"大厅混响", PRE_DELAY, FX_TEXT_MS, 30, 0, REVERB_TIME, FX_TEXT_S, 78},
    {"房间混响", PRE_DELAY, FX_TEXT_MS, 30, 0, REVERB_TIME, FX_TEXT_S, 78},
    {"板式混响", PRE_DELAY, FX_TEXT_MS, 30, 8, REVERB_TIME, FX_TEXT_S, 80},
    {"人声混响1", PRE_DELAY, FX_TEXT_MS, 30, 0, REVERB_TIME, FX_TEXT_S, 78},
    {"人声混响2", PRE_DELAY, FX_TEXT_MS, 30, 0, REVERB_TIME, FX_TEXT_S, 78},
    {"人声回声1", ECHO_DELAY, FX_TEXT_5MS, 68, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"人声回声2", ECHO_DELAY, FX_TEXT_5MS, 68, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"延时1", ECHO_DELAY, FX_TEXT_5MS, 135, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"延时2", ECHO_DELAY, FX_TEXT_5MS, 135, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"调制延迟", ECHO_DELAY, FX_TEXT_5MS, 135, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"门限混响", REVERB_DELAY, FX_TEXT_S, 100, 78, ECHO_DELAY, FX_TEXT_PERCENT, 50},
    {"音高变化", SLOPE, FX_TEXT_PLAIN, 63, 35, DEPTH, FX_TEXT_PERCENT, 50},
    {"合唱", FREQ, FX_TEXT_HZ, 42, 25, DEPTH, FX_TEXT_PERCENT, 50},
    {"移相", FREQ, FX_TEXT_HZ, 63, 35, DEPTH, FX_TEXT_PERCENT, 50},
    {"镶边", FREQ, FX_TEXT_HZ, 63, 35, DEPTH, FX_TEXT_PERCENT, 50},
    {"颤音", FREQ, FX_TEXT_HZ, 127, 35, DEPTH, FX_TEXT_PERCENT, 50},
    {"大厅混响", PRE_DELAY, FX_TEXT_MS, 30, 0, REVERB_TIME, FX_TEXT_S, 78},
    {"房间混响", PRE_DELAY, FX_TEXT_MS, 30, 0, REVERB_TIME, FX_TEXT_S, 78},
    {"板式混响", PRE_DELAY, FX_TEXT_MS, 30, 8, REVERB_TIME, FX_TEXT_S, 80},
    {"人声混响1", PRE_DELAY, FX_TEXT_MS, 30, 0, REVERB_TIME, FX_TEXT_S, 78},
    {"人声混响2", PRE_DELAY, FX_TEXT_MS, 30, 0, REVERB_TIME, FX_TEXT_S, 78},
    {"人声回声1", ECHO_DELAY, FX_TEXT_5MS, 68, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"人声回声2", ECHO_DELAY, FX_TEXT_5MS, 68, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"延时1", ECHO_DELAY, FX_TEXT_5MS, 135, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"延时2", ECHO_DELAY, FX_TEXT_5MS, 135, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"早期反射", REVERB_DELAY, FX_TEXT_S, 100, 70, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"门限混响", REVERB_DELAY, FX_TEXT_S, 100, 78, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"人声增强", FREQ, FX_TEXT_HZ, 42, 25, MIX, FX_TEXT_PERCENT, 50},
    {"镶边", FREQ, FX_TEXT_HZ, 63, 35, MIX, FX_TEXT_PERCENT, 50},
    {"交响乐", ECHO_DELAY, FX_TEXT_5MS, 42, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
    {"失真", FREQ, FX_TEXT_HZ, 63, 35, DEPTH, FX_TEXT_PERCENT, 50},
    {"节拍延时", ECHO_DELAY, FX_TEXT_5MS, 135, 30, ECHO_REPEAT, FX_TEXT_PERCENT, 50},
};

std::string form_text(fx_text_form form, uint16_t r)
{
    switch (form) {
    case FX_TEXT_MS: return std::to_string(r) + "ms";
    // Raw 68 gives 340ms.
    case FX_TEXT_5MS: return std::to_string(5 * r) + "ms";
    // Tenths of a second: raw 78 gives 7.8s, raw 5 gives 0.5s.
    case FX_TEXT_S: return std::to_string(r / 10) + "." + std::to_string(r % 10) + "s";
    case FX_TEXT_HZ: return std::to_string(r) + "Hz";
    case FX_TEXT_PLAIN: return std::to_string(r);
    case FX_TEXT_PERCENT: return std::to_string(r) + "%";
    }
    return {};
}

std::string label_or_undefined(const char* label)
{
    // Only a missing row leads here with nullptr, since every table row has both labels.
    return lang_lookup(label ? label : "未定义");
}

int percent_of(int raw, int max)
{
    if (max <= 0)
        return -1;
    // Raw values above max count as max, and integer division rounds down, so raw 50 of max 135
    // gives 37.
    return std::min(raw, max) * 100 / max;
}

}  // namespace

const fx_type_row* fx_type_row_of(int type)
{
    if (type < FX_TYPE_FIRST || type > FX_TYPE_LAST)
        return nullptr;
    // Type 1 is row 0.
    return &TYPES[type - FX_TYPE_FIRST];
}

std::string fx_type_name(int type)
{
    const fx_type_row* row = fx_type_row_of(type);
    return row ? lang_lookup(row->name) : "";
}

std::string fx_param1_name(int type)
{
    const fx_type_row* row = fx_type_row_of(type);
    return label_or_undefined(row ? row->p1_label : nullptr);
}

std::string fx_param2_name(int type)
{
    const fx_type_row* row = fx_type_row_of(type);
    return label_or_undefined(row ? row->p2_label : nullptr);
}

std::string fx_param1_text(int type, uint16_t raw)
{
    const fx_type_row* row = fx_type_row_of(type);
    return row ? form_text(row->p1_form, raw) : "";
}

std::string fx_param2_text(int type, uint16_t raw)
{
    const fx_type_row* row = fx_type_row_of(type);
    return row ? form_text(row->p2_form, raw) : "";
}

int fx_param1_max(int type)
{
    const fx_type_row* row = fx_type_row_of(type);
    return row ? row->p1_max : 0;
}

int fx_param2_max(int type)
{
    // Parameter 2 has the one range 0–100 for every valid type.
    return fx_type_row_of(type) ? FX_PARAM2_MAX : 0;
}

bool fx_type_defaults(int type, int* p1, int* p2)
{
    const fx_type_row* row = fx_type_row_of(type);
    if (!row)
        return false;
    // Either output pointer may be null; that value is then skipped.
    if (p1)
        *p1 = row->p1_default;
    if (p2)
        *p2 = row->p2_default;
    return true;
}

int fx_param1_percent(int type, uint16_t raw) { return percent_of(raw, fx_param1_max(type)); }
int fx_param2_percent(int type, uint16_t raw) { return percent_of(raw, fx_param2_max(type)); }

bool fx_choose_type(param_store& s, int fx, int type)
{
    int p1 = 0;
    int p2 = 0;
    // The defaults are read before anything is written, so an invalid type or effect return leaves
    // the store untouched.
    if (!chan_valid(CHAN_FX, fx) || !fx_type_defaults(type, &p1, &p2))
        return false;
    // The type is written first, then the two defaults, each with param_set.
    param_set(s, param_id_of(CHAN_FX, fx, CODE_FX_TYPE), static_cast<uint16_t>(type));
    param_set(s, param_id_of(CHAN_FX, fx, CODE_FX_PARAM1), static_cast<uint16_t>(p1));
    param_set(s, param_id_of(CHAN_FX, fx, CODE_FX_PARAM2), static_cast<uint16_t>(p2));
    return true;
}

std::string fx_program_entry_text(int fx, int entry)
{
    // Effect 1 maps entries straight to types; effect 2 adds 16, so its entry 1 names type 17. An
    // entry whose type falls outside 1–32 leaves only the number and ". ".
    const int type = entry + (fx == 1 ? FX_TYPES_PER_EFFECT : 0);
    return std::to_string(entry) + ". " + fx_type_name(type);
}

std::string fx_program_label(int program)
{
    // Program 17 shows as user program 1, program 18 as user program 2, and so on.
    if (program <= FX_TYPES_PER_EFFECT)
        return tr_format("效果%d", program);
    return tr_format("效果(用户%d)", program - FX_TYPES_PER_EFFECT);
}
