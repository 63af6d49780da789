// The two command-line passes. Arguments not beginning with "-" are ignored;
// an option that takes a value consumes the next argument.
#pragma once
#include <cstdio>
#include <string>

#include "app/core/app_options.h"

struct cmdline_first {
    bool mkdef = false;   // "-mkdef": check the default scene file, exit 0
    bool wdc = false;     // "-wdc": wait for the local data center
    bool help = false;    // "--help": print the usage, exit 0
    bool version = false; // "--version": print the version, exit 0
    // What the second pass would refuse (an unknown option, a missing value),
    // as it would print it; empty when the command line is sound. "-mkdef"
    // ends before the second pass and refuses the same command lines.
    std::string error;
};

constexpr int CMDLINE_CONTINUE = -1;

// First pass: "-mkdef", "-wdc", "--help" and "--version" act; everything
// else waits for the second pass.
cmdline_first cmdline_first_pass(int argc, char** argv);

// What "--help" prints.
const char* cmdline_usage();

// Ends a start that cannot open its window (no display).
constexpr int EXIT_NO_DISPLAY = 3;

// Why the window cannot open, or empty: unless a platform is forced
// (QT_QPA_PLATFORM, or Qt's own "-platform" option), the window needs an X
// display (DISPLAY, or Qt's "-display" option) or a Wayland one. The
// variables are given by value, null when unset.
std::string display_problem(int argc, char** argv, const char* qpa_platform, const char* display,
                            const char* wayland_display);

// Second pass: "-ps", "-pr", "-log6951". Prints "parsing cmdline..." and
// "parse cmdline finished!". Returns CMDLINE_CONTINUE, or the exit code when
// the program must end (unknown option, missing value).
int cmdline_second_pass(int argc, char** argv, app_options& opts, FILE* out);
