// libFuzzer target: nativecfg.ini. Any bytes are read as the settings file,
// every key the surface reads is taken out of it and handed to the parser
// that uses it (link kind, serial port, baud rate, mixer address, discovery
// targets, scene key), and a key is saved into it as the language page does.
//
// Besides the sanitizers' checks it traps when a value read is longer than
// asked for, holds a zero byte or (from a file of UTF-8) is cut inside a
// character, when a link setting that is refused
// changes the options anyway, when saving a key does not read back, or when
// saving it changes what another key reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/protocol/discovery.h"
#include "app/util/text_util.h"
#include "platform/ini.h"
#include "platform/link_settings.h"
#include "platform/scene_file.h"

namespace {

const char* const KEYS[] = {"DEBUG", "LANG", "LINK", "COMPORT", "BAUD", "MIXER", "DISCOVER", "SCNKEY"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FILE* devnull = std::fopen("/dev/null", "w");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // In a file that is all UTF-8, a cut never splits a character.
    const bool valid = utf8_valid(text);
    std::string values[std::size(KEYS)];
    for (size_t k = 0; k < std::size(KEYS); ++k) {
        values[k] = ini_read_text(text, "app", KEYS[k], 255);
        if (values[k].size() > 255 || values[k].find('\0') != std::string::npos ||
            (valid && !utf8_valid(values[k])))
            __builtin_trap();
    }

    link_options o;
    const link_options before = o;
    const link_settings_text t{values[2], values[3], values[4], values[5]};
    const int refused = link_settings_apply(o, t, devnull);
    if (refused == 4 && (o.transport != before.transport || o.serial_port != before.serial_port ||
                         o.serial_baud != before.serial_baud || o.udp_peer != before.udp_peer))
        __builtin_trap();
    std::vector<std::string> pieces;
    if (discovery_parse_targets(values[6], pieces).size() > DISCOVERY_TARGETS_MAX)
        __builtin_trap();
    scene_key key;
    scene_key_parse(values[7], key);

    // Save LANG as the language page does: it reads back, and nothing else moves.
    const std::string lang = size % 2 ? "en" : "zh-cn";
    std::string saved;
    if (!ini_write_text(text, "app", "LANG", lang, saved))
        __builtin_trap();
    if (ini_read_text(saved, "app", "LANG", 255) != lang)
        __builtin_trap();
    for (size_t k = 0; k < std::size(KEYS); ++k)
        if (k != 1 && ini_read_text(saved, "app", KEYS[k], 255) != values[k])
            __builtin_trap();
    return 0;
}
