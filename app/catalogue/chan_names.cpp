/*
 * Builds channel names from a wording chosen per channel by form_of, with numbers from
 * chan_display_number. User names, display positions and the pair test come from replaceable
 * hooks. The hooks start at built-in defaults, so every function works before chan_names_connect
 * is called. The display name tries the user name first and falls back to the default name.
 */
#include "app/catalogue/chan_names.h"

#include "app/catalogue/param_layout.h"
#include "app/util/text_util.h"
#include "app/util/translate.h"

namespace {

constexpr int USER_NAME_SLOTS = 64;
constexpr size_t USER_NAME_MAX = 31;   // bytes, without the terminator
// Input 24 is named DIGI: form_of tests for it before the pair test, so the built-in pair 24/25
// never gets the pair wording.
constexpr int DIGI_INPUT = 24;

std::string no_user_name(int) { return {}; }
int no_display_index(int, int) { return -1; }

bool builtin_first_of_pair(int chan_type, int channel)
{
    return (chan_type == CHAN_INPUT && (channel == 12 || channel == 24))
        || (chan_type == CHAN_OUTPUT && channel == 8);
}

// Starts at the defaults, so naming works before chan_names_connect runs.
chan_name_hooks hooks = {no_user_name, no_display_index, builtin_first_of_pair};

// Which wording a channel's names take.
enum class name_form { none, digi, input_pair, input, fx, main_left, main_right, aux, dca };

name_form form_of(int chan_type, int channel)
{
    if (!chan_valid(chan_type, channel))
        return name_form::none;
    switch (chan_type) {
    case CHAN_INPUT:
        if (channel == DIGI_INPUT)
            return name_form::digi;
        return hooks.first_of_pair(chan_type, channel) ? name_form::input_pair : name_form::input;
    case CHAN_FX: return name_form::fx;
    case CHAN_OUTPUT:
        // Outputs 8 and 9 are main left and right; every other valid output is an aux.
        return channel == 8 ? name_form::main_left : channel == 9 ? name_form::main_right : name_form::aux;
    case CHAN_DCA: return name_form::dca;
    default: return name_form::none;
    }
}

}  // namespace

void chan_names_connect(chan_name_hooks h)
{
    // An empty std::function tests false, so passing an empty member restores that default rather
    // than keeping the previous hook.
    hooks.user_name = h.user_name ? std::move(h.user_name) : no_user_name;
    hooks.display_index = h.display_index ? std::move(h.display_index) : no_display_index;
    hooks.first_of_pair = h.first_of_pair ? std::move(h.first_of_pair) : builtin_first_of_pair;
}

int chan_display_number(int chan_type, int channel)
{
    // Only these channels ask the display_index hook. For example, a hook answer of 3 shows 4,
    // while −1, or any other channel, shows channel + 1.
    const bool numbered = (chan_type == CHAN_INPUT && channel >= 0 && channel <= 13)
        || (chan_type == CHAN_OUTPUT && channel >= 0 && channel <= 5);
    if (numbered) {
        const int index = hooks.display_index(chan_type, channel);
        if (index >= 0)
            return index + 1;
    }
    return channel + 1;
}

std::string chan_default_name(int chan_type, int channel)
{
    const int d = chan_display_number(chan_type, channel);
    switch (form_of(chan_type, channel)) {
    case name_form::digi: return "DIGI";
    // The pair wording uses d and d + 1: with the default hooks input 12 shows 13/14.
    case name_form::input_pair: return tr_format("通道%d/%d", d, d + 1);
    case name_form::input: return tr_format("通道%d", d);
    // Effect returns and DCAs are numbered channel + 1, not by the display number.
    case name_form::fx: return tr_format("效果器%d", channel + 1);
    case name_form::main_left:
    case name_form::main_right: return lang_lookup("主输出");
    case name_form::aux: return tr_format("辅助输出%d", d);
    case name_form::dca: return tr_format("群组%d", channel + 1);
    case name_form::none: break;
    }
    return {};
}

std::string chan_short_name(int chan_type, int channel)
{
    const int d = chan_display_number(chan_type, channel);
    switch (form_of(chan_type, channel)) {
    case name_form::digi: return "DIGI";
    case name_form::input_pair: return std::to_string(d) + "/" + std::to_string(d + 1);
    case name_form::input: return std::to_string(d);
    case name_form::fx: return "FX" + std::to_string(channel + 1);
    case name_form::main_left: return "L";
    case name_form::main_right: return "R";
    case name_form::aux: return "A" + std::to_string(d);
    case name_form::dca: return "D" + std::to_string(channel + 1);
    case name_form::none: break;
    }
    return {};
}

std::string chan_display_name(int chan_type, int channel)
{
    if (!chan_valid(chan_type, channel))
        return {};
    const int slot = chan_slot_of(chan_type, channel);
    // Only channel types up to CHAN_DCA with a slot below 64 are offered a user name. A name that
    // is empty after the cut falls through to the default.
    if (chan_type <= CHAN_DCA && slot < USER_NAME_SLOTS) {
        std::string user = utf8_cut(hooks.user_name(slot), USER_NAME_MAX);
        if (!user.empty())
            return user;
    }
    return chan_default_name(chan_type, channel);
}
