// Parameter ids and values in words, for people checking values without a
// mixer (the simulator's control commands and its log).
#pragma once
#include <cstdint>
#include <string>

#include "app/catalogue/value_codec.h"

// English words for diagnostics (not translated): "input", "fader level", …
const char* chan_type_word(int chan_type);
const char* value_kind_word(int kind);

// One line: the id, its channel type, channel and default name, code, value
// kind, the raw word and its text, e.g.
//   id 72: input 0 "CH1", code 8, kind 15 fader level, raw 1200 (0x04b0) "0.0dB"
std::string param_describe(param_values values, uint32_t id);

// What typed text would set id to. ok is false with a message saying why
// when the text is not a value of the id's kind or the id does not exist.
struct param_parse_result {
    bool ok;
    uint16_t raw;
    std::string message;
};
param_parse_result param_parse(param_values values, uint32_t id, const char* text);
