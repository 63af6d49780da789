#include "app/catalogue/chan_names.h"

#include "app/catalogue/param_layout.h"
#include "app/text_util.h"
#include "app/ui/translate.h"

namespace {

constexpr int USER_NAME_SLOTS = 64;
constexpr size_t USER_NAME_MAX = 31;   // bytes, without the terminator
constexpr int DIGI_INPUT = 24;

std::string no_user_name(int) { return {}; }
int no_display_index(int, int) { return -1; }

bool builtin_first_of_pair(int chan_type, int channel)
{
    return (chan_type == CHAN_INPUT && (channel == 12 || channel == 24))
        || (chan_type == CHAN_OUTPUT && channel == 8);
}

chan_name_hooks hooks = {no_user_name, no_display_index, builtin_first_of_pair};

bool is_main_output(int chan_type, int channel)
{
    return chan_type == CHAN_OUTPUT && (channel == 8 || channel == 9);
}

bool first_input_of_pair(int chan_type, int channel)
{
    return chan_type == CHAN_INPUT && hooks.first_of_pair(chan_type, channel);
}

}  // namespace

void chan_names_connect(chan_name_hooks h)
{
    hooks.user_name = h.user_name ? std::move(h.user_name) : no_user_name;
    hooks.display_index = h.display_index ? std::move(h.display_index) : no_display_index;
    hooks.first_of_pair = h.first_of_pair ? std::move(h.first_of_pair) : builtin_first_of_pair;
}

int chan_display_number(int chan_type, int channel)
{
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
    if (!chan_valid(chan_type, channel))
        return {};
    const int d = chan_display_number(chan_type, channel);
    switch (chan_type) {
    case CHAN_INPUT:
        if (channel == DIGI_INPUT)
            return "DIGI";
        if (first_input_of_pair(chan_type, channel))
            return tr_format("通道%d/%d", d, d + 1);
        return tr_format("通道%d", d);
    case CHAN_FX:
        return tr_format("效果器%d", channel + 1);
    case CHAN_OUTPUT:
        if (is_main_output(chan_type, channel))
            return lang_lookup("主输出");
        return tr_format("辅助输出%d", d);
    case CHAN_DCA:
        return tr_format("群组%d", channel + 1);
    default:
        return {};
    }
}

std::string chan_short_name(int chan_type, int channel)
{
    if (!chan_valid(chan_type, channel))
        return {};
    const int d = chan_display_number(chan_type, channel);
    switch (chan_type) {
    case CHAN_INPUT:
        if (channel == DIGI_INPUT)
            return "DIGI";
        if (first_input_of_pair(chan_type, channel))
            return std::to_string(d) + "/" + std::to_string(d + 1);
        return std::to_string(d);
    case CHAN_FX:
        return "FX" + std::to_string(channel + 1);
    case CHAN_OUTPUT:
        if (channel == 8)
            return "L";
        if (channel == 9)
            return "R";
        return "A" + std::to_string(d);
    case CHAN_DCA:
        return "D" + std::to_string(channel + 1);
    default:
        return {};
    }
}

std::string chan_display_name(int chan_type, int channel)
{
    if (!chan_valid(chan_type, channel))
        return {};
    const int slot = chan_slot_of(chan_type, channel);
    if (chan_type <= CHAN_DCA && slot < USER_NAME_SLOTS) {
        std::string user = utf8_cut(hooks.user_name(slot), USER_NAME_MAX);
        if (!user.empty())
            return user;
    }
    return chan_default_name(chan_type, channel);
}
