/*
 * Turns parameter ids and raw words into one-line English diagnostics. id_words names an id from
 * its descriptor (channel type, channel, default name, code and kind), or from the GLOBALS ranges
 * for ids outside the channel blocks. value_words supplies the value text, and param_describe
 * joins the two. param_parse runs typed text through text_to_raw for the id's kind and renders the
 * result against a copy of the values, so the caller's values are not changed. Both entry points
 * call param_desc_init first, since the effect-return, DCA and group descriptors are filled only
 * there.
 */
#include "app/catalogue/param_describe.h"

#include <algorithm>
#include <cstdio>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_text.h"

namespace {

// An inclusive id range with one name; a single id has first equal to last.
struct global_name {
    uint32_t first;
    uint32_t last;
    const char* name;
};

// Ids outside the channel blocks that the mixer pages use.
constexpr global_name GLOBALS[] = {
    {ID_METER_FIRST, ID_METER_LAST, "meter word"},
    {ID_HEADPHONE_VOLUME, ID_HEADPHONE_VOLUME, "ID_HEADPHONE_VOLUME"},
    {ID_INPUT_LINK_MASK, ID_INPUT_LINK_MASK, "ID_INPUT_LINK_MASK"},
    {ID_OUTPUT_LINK_MASK, ID_OUTPUT_LINK_MASK, "ID_OUTPUT_LINK_MASK"},
    {ID_STEREO_SEND_MODE, ID_STEREO_SEND_MODE, "ID_STEREO_SEND_MODE (inputs 12/13)"},
    {ID_STEREO_SEND_MODE_DIGI, ID_STEREO_SEND_MODE_DIGI, "ID_STEREO_SEND_MODE (inputs 24/25)"},
    {ID_FX_PROGRAM, ID_FX_PROGRAM, "ID_FX_PROGRAM (effect 1)"},
    {ID_FX_PROGRAM + 1, ID_FX_PROGRAM + 1, "ID_FX_PROGRAM (effect 2)"},
    {ID_CHAN_COLOUR, ID_CHAN_COLOUR + 63, "ID_CHAN_COLOUR + slot"},
    {ID_CHAN_ICON, ID_CHAN_ICON + 63, "ID_CHAN_ICON + slot"},
    {ID_AUX_VOLUME_LINK, ID_AUX_VOLUME_LINK, "ID_AUX_VOLUME_LINK"},
    {PARAM_ID_NONE, PARAM_ID_NONE, "PARAM_ID_NONE"},
};

// Output longer than 255 characters is cut short by snprintf, because the buffer is a fixed 256
// bytes.
std::string printf_text(const char* fmt, auto... args)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// The value text on one line: filter tabs show family and slope.
std::string value_words(param_values values, uint32_t id)
{
    const int kind = param_kind_of(id);
    std::string text;
    // Filter-type words are shown as family and slope from filter_text; an empty family gives
    // empty text rather than a lone slope.
    if (kind == 18 || kind == 19) {
        const filter_texts f = filter_text(values[id]);
        text = f.family.empty() ? "" : f.family + " " + f.slope;
    } else {
        text = param_text(values, id);
    }
    // Newlines are dropped so the value fits on the single describe line.
    std::string one_line;
    for (char c : text)
        if (c != '\n')
            one_line += c;
    return one_line;
}

// "input 0 "CH1", code 8, kind 15 fader level" or the global's name.
std::string id_words(uint32_t id)
{
    const param_desc d = param_desc_of(id);
    const int kind = d.kind;
    // Channel-block ids are described from the descriptor: id 72 is input 0, code 8 (64 + 58 × 0 +
    // 8), kind 15.
    if (d.type != CHAN_NONE) {
        return printf_text("%s %d \"%s\", code %d, kind %d %s", chan_type_word(d.type), d.channel,
                           chan_default_name(d.type, d.channel).c_str(), d.code, kind,
                           value_kind_word(kind));
    }
    std::string s = "no channel";
    // The first range containing the id wins; an id in none keeps the words "no channel".
    for (const global_name& g : GLOBALS) {
        if (id >= g.first && id <= g.last) {
            s = g.name;
            break;
        }
    }
    return s + printf_text(", kind %d %s", kind, value_kind_word(kind));
}

}  // namespace

const char* chan_type_word(int chan_type)
{
    switch (chan_type) {
    case CHAN_INPUT: return "input";
    case CHAN_FX: return "effect return";
    case CHAN_OUTPUT: return "output";
    case CHAN_DCA: return "DCA";
    case CHAN_MUTE_GROUP: return "mute group";
    case CHAN_PHANTOM_GROUP: return "phantom group";
    default: return "none";
    }
}

const char* value_kind_word(int kind)
{
    switch (kind) {
    case 0: return "raw word";
    case 1: return "switch";
    case 2: return "pan";
    case 3: return "preamp gain";
    case 4: return "time";
    case 5: return "gate threshold";
    case 10: return "compressor threshold";
    case 11: return "attack";
    case 12: return "ratio";
    case 13: return "release";
    case 14: return "compressor gain";
    case 15: return "fader level";
    case 16: return "send level";
    case 17: return "solo word";
    case 18: return "high-pass type";
    case 19: return "low-pass type";
    case 20: return "high-pass frequency";
    case 21: return "low-pass frequency";
    case 22: case 25: return "EQ frequency";
    case 23: case 26: return "EQ gain";
    case 24: case 27: return "EQ Q";
    case 28: return "effect type";
    case 29: return "effect parameter 1";
    case 30: return "effect parameter 2";
    case 31: return "effect parameter 3";
    case 32: return "effect parameter 4";
    case 33: return "effect program";
    case 39: return "output delay";
    case 40: return "phase";
    case 41: return "feedback suppressor";
    case 45: return "index 0-15";
    default: return "unused kind";
    }
}

std::string param_describe(param_values values, uint32_t id)
{
    param_desc_init();   // harmless when done; a tool may call this first
    // Ids from PARAM_COUNT up have neither a descriptor nor a value, so they are reported instead
    // of read.
    if (id >= PARAM_COUNT)
        return printf_text("id %u: not a parameter (ids are 0-%u)", id, unsigned(PARAM_LAST));
    const unsigned raw = values[id];
    return printf_text("id %u: %s, raw %u (0x%04x) \"%s\"", id, id_words(id).c_str(), raw, raw,
                       value_words(values, id).c_str());
}

param_parse_result param_parse(param_values values, uint32_t id, const char* text)
{
    param_desc_init();
    if (id >= PARAM_COUNT)
        return {false, 0, printf_text("id %u: not a parameter (ids are 0-%u)", id, unsigned(PARAM_LAST))};
    const uint16_t current = values[id];
    // A null text is treated as empty and goes through the parser like any other text.
    if (!text)
        text = "";
    const int kind = param_kind_of(id);
    int fx_type = 0;
    // Effect parameters 1 and 2 are interpreted according to the effect type stored in the same
    // effect return's type parameter.
    if (kind == 29 || kind == 30)
        fx_type = values[param_id_of(CHAN_FX, param_chan_of(id), CODE_FX_TYPE)];
    const typed_value v = text_to_raw(text, kind, current, 0, fx_type);
    // Unrecognised text reports the current value as the raw result.
    if (!v.recognised) {
        return {false, current,
                printf_text("id %u: \"%s\" is not a %s value; the value stays raw %u", id, text,
                            value_kind_word(kind), unsigned(current))};
    }
    // The new raw goes into a full copy so that value_words can render it with the same
    // neighbouring values, while the caller's values stay as they were.
    uint16_t after[PARAM_COUNT];
    std::copy(values.begin(), values.end(), after);
    after[id] = v.raw;
    return {true, v.raw,
            printf_text("id %u: \"%s\" sets raw %u (0x%04x) \"%s\"", id, text, unsigned(v.raw), unsigned(v.raw),
                        value_words(after, id).c_str())};
}
