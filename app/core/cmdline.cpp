/*
 * Parses the command line in two passes and checks whether a window can open. The first pass sets
 * flags for the options that act at once and steps over the value of each value-taking option; the
 * second pass stores those values into app_options. Both passes ask refusal for the same verdict,
 * so the first pass already knows the message the second would print. display_problem looks at the
 * display variables first, then at Qt's own options.
 */
#include "app/core/cmdline.h"

#include <cstdlib>
#include <cstring>

namespace {

// Options of the first pass alone: the second pass skips them.
bool first_pass_only(const char* a)
{
    return std::strcmp(a, "-mkdef") == 0 || std::strcmp(a, "-wdc") == 0 || std::strcmp(a, "--help") == 0 ||
           std::strcmp(a, "--version") == 0;
}

bool takes_value(const char* a)
{
    return std::strcmp(a, "-ps") == 0 || std::strcmp(a, "-pr") == 0 ||
           std::strcmp(a, "-log6951") == 0;
}

long decimal(const char* s)
{
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // No digits at all gives 0; text after the digits is ignored, so "3x" reads as 3.
    return end == s ? 0 : v;
}

// The message for the first option the second pass refuses, or empty.
std::string refusal(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Plain arguments and the four first-pass options are skipped without looking at what
        // follows them.
        if (a[0] != '-' || first_pass_only(a))
            continue;
        if (!takes_value(a))
            return std::string("unknow parameter '") + a + "'!\n";
        if (i + 1 >= argc)
            return std::string("parameter '") + a + "' needs a value!\n";
        // The value is taken as it stands, even when it begins with a dash: in "-ps -pr" the "-pr"
        // is the value of "-ps".
        ++i;
    }
    return {};
}

}  // namespace

cmdline_first cmdline_first_pass(int argc, char** argv)
{
    cmdline_first r;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-')
            continue;
        if (std::strcmp(a, "-mkdef") == 0)
            r.mkdef = true;
        else if (std::strcmp(a, "-wdc") == 0)
            r.wdc = true;
        else if (std::strcmp(a, "--help") == 0)
            r.help = true;
        else if (std::strcmp(a, "--version") == 0)
            r.version = true;
        else if (takes_value(a) && i + 1 < argc)
            ++i;
    }
    r.error = refusal(argc, argv);
    return r;
}

int cmdline_second_pass(int argc, char** argv, app_options& opts, FILE* out)
{
    std::fputs("parsing cmdline...\n", out);
    if (const std::string error = refusal(argc, argv); !error.empty()) {
        std::fputs(error.c_str(), out);
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-' || first_pass_only(a))
            continue;
        // In range: refusal has passed, so every remaining dash argument takes a value and has one
        // after it.
        const long v = decimal(argv[++i]);
        // After refusal only the three value-taking options reach here, so the final else is
        // "-log6951".
        if (std::strcmp(a, "-ps") == 0)
            opts.print_sent = v != 0;
        else if (std::strcmp(a, "-pr") == 0)
            opts.print_received = v != 0;
        else
            opts.media_log_level = static_cast<int>(v);
    }
    std::fputs("parse cmdline finished!\n", out);
    return CMDLINE_CONTINUE;
}

const char* cmdline_usage()
{
    return "Usage: kt40 [OPTION]...\n"
           "The KT40 mixer's control surface. Its settings are read from nativecfg.ini in the\n"
           "working directory, else from ~/.config/kt40/nativecfg.ini.\n"
           "\n"
           "  -mkdef        make sure the default scene file preset.bin is there, then exit\n"
           "  -wdc          wait until the local relay answers before starting\n"
           "  -ps N         print every frame sent when N is not 0\n"
           "  -pr N         print every chunk received when N is not 0\n"
           "  -log6951 N    log level of the media client\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n"
           "\n"
           "Exit status: 0 closed normally, 1 a bad command line, 2 -mkdef could not write\n"
           "preset.bin, 3 no display to open the window on.\n";
}

std::string display_problem(int argc, char** argv, const char* qpa_platform, const char* display,
                            const char* wayland_display)
{
    const auto set = [](const char* v) { return v && *v; };
    if (set(qpa_platform) || set(display) || set(wayland_display))
        return {};
    // Qt takes its options with one dash or two, each followed by its value.
    for (int i = 1; i + 1 < argc; ++i) {
        const char* a = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (std::strcmp(a, "-platform") == 0 || std::strcmp(a, "-display") == 0)
            return {};
    }
    return "kt40: no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
           "(QT_QPA_PLATFORM=offscreen runs without a screen)";
}
