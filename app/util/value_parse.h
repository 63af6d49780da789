// Typed value entry: the object–item registry that tells a page which
// parameter item a control stands for, the widget tags that mark controls
// accepting typed values, and the parsers that read typed numbers with units.
#pragma once
#include <cstdint>
#include <cstdio>

// Widget tag, kept on a control as property 4094; a control without one reads as 0.
constexpr int WIDGET_TAG_PROP = 4094;
constexpr int WIDGET_TAG_VALUE_BOX = 100;    // popup starts from the box's own text
constexpr int WIDGET_TAG_OPTION_BOX = 101;   // popup starts from the selected option's text

// Binds controls to item numbers. Lookups move the found entry to the front,
// since a page looks up the same control again and again while it stays selected.
struct obj_item_registry {
    static constexpr int CAPACITY = 1024;
    struct entry {
        const void* obj;
        int32_t item;
    };
    entry entries[CAPACITY] = {};
    int count = 0;
    FILE* diag = stdout;   // where the overflow line goes
};

// The process-wide registry.
obj_item_registry& obj_items();

// Binds item to obj, replacing the item of an existing binding. A new object
// when the table is full prints "bug: not enough space!" and is not stored.
void obj_item_set(obj_item_registry& r, const void* obj, int32_t item);
// The bound item (moving its entry to the front), or 0 when obj was never bound.
int32_t obj_item_get(obj_item_registry& r, const void* obj);

inline void obj_item_set(const void* obj, int32_t item) { obj_item_set(obj_items(), obj, item); }
inline int32_t obj_item_get(const void* obj) { return obj_item_get(obj_items(), obj); }

// Parsers: each returns whether it recognised the text and, when it did,
// writes the number to out. A null text is not recognised. None modifies text.

// Optional sign and digits, blanks around.
bool text_is_int(const char* text);
// Optional sign, at least one digit, optional point and digits, blanks around.
bool text_parse_number(const char* text, float* out);
// A number, "L = R" (0), or a run of L/R letters with an integer and an
// optional "%": negative when the run starts with L.
bool text_parse_pan(const char* text, float* out);
// A number, optionally followed by "dB" in any case.
bool text_parse_db(const char* text, float* out);
// A number, optionally followed by "ms" in any case.
bool text_parse_ms(const char* text, float* out);
// A number, or "1:x" with x unsigned.
bool text_parse_ratio(const char* text, float* out);
// A number; "off" (0); an unsigned number directly followed by "Hz", by a
// lower-case "k" (× 1000) or by "k" and "Hz".
bool text_parse_freq(const char* text, float* out);

// An address that may be sent to the mixer: exactly four decimal octets
// 0–255 separated by single dots, nothing else (no blanks, signs, empty
// octets or leading zeros).
bool text_is_ipv4(const char* text);
// The tolerant reading used only to judge texts that are merely shown: only
// the first 15 characters count, runs of dots are one separator, each piece
// need only begin with a number up to 255. Never use it to accept an address.
bool text_is_ipv4_loose(const char* text);
