// The process-wide start-up options, filled during start-up and read everywhere.
#pragma once
#include <cstdint>

#include "app/protocol/link_options.h"

constexpr const char* MODEL_TEXT = "KT40";
constexpr const char* IDENTITY_PRODUCT_TEXT = "0xE002";
constexpr const char* IDENTITY_VARIANT_TEXT = "0x36";
constexpr const char* IDENTITY_REVISION_TEXT = "0x01";
constexpr const char* SPLASH_SWITCH_TEXT = "0";

struct app_options : link_options {
    bool spectrum_disabled = false;
    bool english_ui = false;
    int media_log_level = -1;           // -1: the media client's own default
};

// Skip leading white space; all decimal digits → base 10, otherwise base 16
// ("0x" accepted). Empty text, trailing garbage or out of range → 0.
uint32_t number_rule(const char* text);

// Converts the three identity texts into `device_identity`.
device_identity identity_from_texts(const char* product, const char* variant, const char* revision);
