/*
 * Parses values given as text (plain numbers, decibels, milliseconds, ratios, frequencies, pan
 * positions and IPv4 addresses) with a small cursor, scan, that matches anchored patterns left to
 * right without backtracking. Each value parser returns false and leaves *out untouched unless the
 * whole text fits its pattern. The parsers with units try a plain number first. Separately, a
 * fixed-size registry maps object pointers to item numbers and moves each found entry to the
 * front.
 */
#include "app/util/value_parse.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

obj_item_registry& obj_items()
{
    static obj_item_registry registry;
    return registry;
}

void obj_item_set(obj_item_registry& r, const void* obj, int32_t item)
{
    // A pointer already present only has its item replaced; the shown code never removes entries.
    for (int i = 0; i < r.count; ++i) {
        if (r.entries[i].obj == obj) {
            r.entries[i].item = item;
            return;
        }
    }
    // When the table is full, the new pair is dropped and only a message goes to r.diag.
    if (r.count >= obj_item_registry::CAPACITY) {
        std::fputs("bug: not enough space!\n", r.diag);
        return;
    }
    r.entries[r.count++] = {obj, item};
}

int32_t obj_item_get(obj_item_registry& r, const void* obj)
{
    for (int i = 0; i < r.count; ++i) {
        if (r.entries[i].obj == obj) {
            // Swapping the hit to the front makes repeated lookups of the same object stop at the
            // first entry; order carries no other meaning.
            if (i > 0)
                std::swap(r.entries[i], r.entries[0]);
            return r.entries[0].item;
        }
    }
    // An unknown object reads as item 0.
    return 0;
}

namespace {

// A cursor over the text for the small anchored patterns of the parsers.
// Every pattern is deterministic (no alternative can match a shorter
// prefix), so scanning greedily from left to right accepts exactly what a
// backtracking matcher would.
struct scan {
    std::string_view s;
    size_t i = 0;

    bool at_end() const { return i >= s.size(); }
    // Returning '\0' at the end lets every take fail there without its own bounds check.
    char peek() const { return at_end() ? '\0' : s[i]; }
    static bool blank(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    void blanks()
    {
        while (!at_end() && blank(s[i]))
            ++i;
    }
    // Trailing blanks, then the end of the text.
    bool finish()
    {
        blanks();
        return at_end();
    }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++i;
        return true;
    }
    // One character, either case of an ASCII letter.
    bool take_ci(char lower)
    {
        const char c = peek();
        // lower must be a lowercase ASCII letter; subtracting 32 gives its capital.
        if (c != lower && c != lower - ('a' - 'A'))
            return false;
        ++i;
        return true;
    }
    size_t digits()
    {
        const size_t from = i;
        while (!at_end() && digit(s[i]))
            ++i;
        return i - from;
    }
    // [-+]? (when signed) [0-9]+ \.? [0-9]* ; the matched characters, or an
    // empty view with the cursor unchanged.
    std::string_view number(bool sign_allowed)
    {
        const size_t from = i;
        if (sign_allowed && (peek() == '-' || peek() == '+'))
            ++i;
        // A sign alone or a leading point ("-", ".5") matches nothing, and the cursor goes back;
        // "12." is accepted.
        if (digits() == 0) {
            i = from;
            return {};
        }
        if (take('.'))
            digits();
        return s.substr(from, i - from);
    }
};

scan make_scan(const char* text) { return scan{std::string_view(text), 0}; }

// Ordinary decimal conversion of matched characters; too large a number
// reads as infinity, which the catalogue limits afterwards.
double to_double(std::string_view t)
{
    bool negative = false;
    // from_chars takes no leading '+', and fixed format refuses exponents, which matches what
    // number() lets through.
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range)
        v = HUGE_VAL;
    return negative ? -v : v;
}

// The number at the cursor is the rest of the text, blanks aside.
bool number_to_end(scan& c, bool sign_allowed, float* out)
{
    const std::string_view n = c.number(sign_allowed);
    if (n.empty() || !c.finish())
        return false;
    *out = static_cast<float>(to_double(n));
    return true;
}

// ^\s*(number)(suffix)\s*$ where suffix is two letters in any case, with
// optional blanks before it.
bool number_with_unit(const char* text, char u0, char u1, float* out)
{
    scan c = make_scan(text);
    c.blanks();
    const std::string_view n = c.number(true);
    if (n.empty())
        return false;
    c.blanks();
    // Example: " -6 dB " reads -6. The unit letters must be adjacent, so "-6 d b" fails.
    if (!c.take_ci(u0) || !c.take_ci(u1) || !c.finish())
        return false;
    *out = static_cast<float>(to_double(n));
    return true;
}

}  // namespace

bool text_is_int(const char* text)
{
    if (!text)
        return false;
    scan c = make_scan(text);
    c.blanks();
    // A sign alone, such as "+", fails, since at least one digit is required.
    if (c.peek() == '+' || c.peek() == '-')
        c.take(c.peek());
    return c.digits() > 0 && c.finish();
}

bool text_parse_number(const char* text, float* out)
{
    if (!text)
        return false;
    scan c = make_scan(text);
    c.blanks();
    return number_to_end(c, true, out);
}

bool text_parse_pan(const char* text, float* out)
{
    if (!text)
        return false;
    // Plain integers keep their own sign: "-20" gives -20. A decimal such as "1.5" fits none of
    // the three forms and is refused.
    if (text_is_int(text)) {
        scan c = make_scan(text);
        c.blanks();
        *out = static_cast<float>(to_double(c.number(true)));
        return true;
    }
    // L = R: the centre.
    {
        scan c = make_scan(text);
        c.blanks();
        // One or more L, then '=', then one or more R, in any case, with blanks allowed around
        // '=', as in "LL = R".
        bool ok = c.take_ci('l');
        while (c.take_ci('l')) {}
        c.blanks();
        ok = ok && c.take('=');
        c.blanks();
        ok = ok && c.take_ci('r');
        while (c.take_ci('r')) {}
        if (ok && c.finish()) {
            *out = 0.0f;
            return true;
        }
    }
    // A run of L/R letters, an integer, an optional percent sign.
    scan c = make_scan(text);
    c.blanks();
    // Only the first letter sets the sign: "L30%" gives -30 and "RL30" gives 30.
    const char first = c.peek();
    size_t run = 0;
    while (c.take_ci('l') || c.take_ci('r'))
        ++run;
    if (run == 0)
        return false;
    c.blanks();
    const size_t from = c.i;
    // Only whole numbers are taken after the letters.
    if (c.digits() == 0)
        return false;
    const std::string_view n = c.s.substr(from, c.i - from);
    c.blanks();
    c.take('%');
    if (!c.finish())
        return false;
    const double v = to_double(n);
    *out = static_cast<float>(first == 'l' || first == 'L' ? -v : v);
    return true;
}

bool text_parse_db(const char* text, float* out)
{
    return text_parse_number(text, out) || (text && number_with_unit(text, 'd', 'b', out));
}

bool text_parse_ms(const char* text, float* out)
{
    return text_parse_number(text, out) || (text && number_with_unit(text, 'm', 's', out));
}

bool text_parse_ratio(const char* text, float* out)
{
    if (text_parse_number(text, out))
        return true;
    if (!text)
        return false;
    scan c = make_scan(text);
    c.blanks();
    if (!c.take('1'))
        return false;
    c.blanks();
    if (!c.take(':'))
        return false;
    c.blanks();
    return number_to_end(c, false, out);
}

bool text_parse_freq(const char* text, float* out)
{
    if (text_parse_number(text, out))
        return true;
    if (!text)
        return false;
    {
        scan c = make_scan(text);
        c.blanks();
        // "off" in any case means 0.
        if (c.take_ci('o') && c.take_ci('f') && c.take_ci('f') && c.finish()) {
            *out = 0.0f;
            return true;
        }
    }
    scan c = make_scan(text);
    c.blanks();
    const std::string_view n = c.number(false);
    if (n.empty())
        return false;
    double multiplier = 1.0;
    // Only a lowercase k scales, and the Hz after it is optional and may be in any case. Examples:
    // "1.5k" and "1.5kHz" give 1500, and "440hz" gives 440. "1 kHz" fails, because no blank may
    // come before the unit.
    if (c.take('k')) {
        multiplier = 1000.0;
        const size_t before_unit = c.i;
        if (!(c.take_ci('h') && c.take_ci('z')))
            c.i = before_unit;
    } else if (!(c.take_ci('h') && c.take_ci('z'))) {
        return false;
    }
    if (!c.finish())
        return false;
    *out = static_cast<float>(to_double(n) * multiplier);
    return true;
}

bool text_is_ipv4(const char* text)
{
    if (!text)
        return false;
    scan c = make_scan(text);
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0 && !c.take('.'))
            return false;
        const size_t from = c.i;
        const size_t n = c.digits();
        // Allowing at most three digits keeps the value below 1000 before the 255 check.
        if (n == 0 || n > 3)
            return false;
        // A leading zero reads as octal to some address parsers: refuse it.
        if (n > 1 && c.s[from] == '0')
            return false;
        int value = 0;
        for (size_t k = from; k < c.i; ++k)
            value = value * 10 + (c.s[k] - '0');
        if (value > 255)
            return false;
    }
    return c.at_end();
}

bool text_is_ipv4_loose(const char* text)
{
    if (!text || !*text)
        return false;
    char copy[16];
    std::strncpy(copy, text, 15);
    copy[15] = '\0';
    int pieces = 0;
    for (const char* p = copy; *p;) {
        // Empty pieces are skipped, so "1..2.3.4" counts as four pieces.
        if (*p == '.') {
            ++p;
            continue;
        }
        const char* end = std::strchr(p, '.');
        const std::string_view piece(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
        p += piece.size();
        // What "%d" reads: blanks, a sign, digits; anything after is ignored.
        scan c{piece, 0};
        c.blanks();
        bool negative = false;
        if (c.peek() == '+' || c.peek() == '-')
            negative = c.s[c.i++] == '-';
        const size_t from = c.i;
        if (c.digits() == 0)
            return false;
        long long v = 0;
        // Stops adding digits once the value passes 255, so a long run of digits cannot overflow
        // and still fails. Non-digits after a piece's digits are ignored: "1a.2.3.4" passes.
        for (size_t k = from; k < c.i && v <= 255; ++k)
            v = v * 10 + (c.s[k] - '0');
        // Taken as unsigned, any negative number is far above 255.
        if (negative ? v != 0 : v > 255)
            return false;
        // A fifth piece fails at once; fewer than four pieces fail after the loop.
        if (++pieces > 4)
            return false;
    }
    return pieces == 4;
}
