// Parameter values as the operator reads and types them: the text of a raw
// word of any kind, and typed text turned back into a raw word. Texts are at
// most 23 bytes (they fill a 24-byte label buffer) and never split a character.
#pragma once
#include <cstdint>
#include <string>

#include "app/catalogue/value_codec.h"

// Text of a raw word, with its unit; the bare form leaves the unit out (for
// labels that print the unit themselves and as the start of typed entry).
std::string value_text(int kind, uint16_t raw);
std::string value_text_bare(int kind, uint16_t raw);

// Text of id's current value; effect parameters 1 and 2 are written as the
// effect type of the same effect return shows them.
std::string param_text(param_values values, uint32_t id);
std::string param_text_bare(param_values values, uint32_t id);

// A frequency word: "OFF" outside 19.7 Hz–20 kHz, tenths below 100 Hz when
// not whole, "k" from 10 kHz.
std::string freq_text(uint16_t raw);
std::string freq_text_bare(uint16_t raw);

// The two lines of a filter tab: family (translated) and slope. Codes that
// are in neither filter table give two empty texts.
struct filter_texts {
    std::string family;
    std::string slope;
};
filter_texts filter_text(uint16_t raw);

// Typed text for a value of the given kind. recognised is false (and raw the
// current word) when no parser of the kind and no plain integer reads it.
// fx_type is the effect type that bounds effect parameters (kinds 29, 30).
struct typed_value {
    bool recognised;
    uint16_t raw;
};
typed_value text_to_raw(const char* text, int kind, uint16_t current, int alt, int fx_type);

// The raw word that typed text sets for id; id's current word when the text
// is not understood. alt is non-zero only for a filter tab in slope mode.
uint16_t text_to_value(const char* text, param_values values, uint32_t id, int alt);
