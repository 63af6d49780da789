/*
 * Turns configuration texts into numbers: number_rule reads one text as an unsigned 32-bit value,
 * which identity_from_texts applies to each identity field.
 */
#include "app/core/app_options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

uint32_t number_rule(const char* text)
{
    if (!text)
        return 0;
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (!*text)
        return 0;
    bool all_digits = true;
    for (const char* p = text; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            all_digits = false;
    // Decimal only when every remaining character is a digit: "123" is 123, while "1A" and "0x1A"
    // both read as 26.
    const int base = all_digits ? 10 : 16;
    // strtoul would accept a sign and inner white space; the rule does not.
    if (*text == '-' || *text == '+')
        return 0;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, base);
    if (errno == ERANGE || end == text || *end != '\0' || v > 0xFFFFFFFFull)
        return 0;
    return static_cast<uint32_t>(v);
}

device_identity identity_from_texts(const char* product, const char* variant, const char* revision)
{
    device_identity id;
    // The casts keep only the low bits, so a product text of 0x12345 gives 0x2345.
    id.product_id = static_cast<uint16_t>(number_rule(product));
    id.variant = static_cast<uint8_t>(number_rule(variant));
    id.revision = static_cast<uint8_t>(number_rule(revision));
    return id;
}
