#include "app/core/cmdline.h"

#include <cstdlib>
#include <cstring>

namespace {

bool takes_value(const char* a)
{
    return std::strcmp(a, "-ps") == 0 || std::strcmp(a, "-pr") == 0 ||
           std::strcmp(a, "-log6951") == 0;
}

long decimal(const char* s)
{
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    return end == s ? 0 : v;
}

// The message for the first option the second pass refuses, or empty.
std::string refusal(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-' || std::strcmp(a, "-mkdef") == 0 || std::strcmp(a, "-wdc") == 0)
            continue;
        if (!takes_value(a))
            return std::string("unknow parameter '") + a + "'!\n";
        if (i + 1 >= argc)
            return std::string("parameter '") + a + "' needs a value!\n";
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
        if (a[0] != '-' || std::strcmp(a, "-mkdef") == 0 || std::strcmp(a, "-wdc") == 0)
            continue;
        const long v = decimal(argv[++i]);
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
