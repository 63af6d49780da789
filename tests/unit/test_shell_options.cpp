/*
 * Covers the startup helpers: number_rule's reading of numeric texts, building a device identity
 * from texts, the two command-line passes and their printed output, the check for a display to
 * open a window on, the version text made from a build date, and parsing of the parameter id
 * header into names. argv_builder makes a writable, null-terminated argv with "kt40" as program
 * name, and captured collects what a pass prints into a temporary file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/app_options.h"
#include "app/core/cmdline.h"
#include "app/protocol/id_names.h"
#include "app/core/version_text.h"

namespace {

// ptrs is filled only after every string is in args, so no reallocation moves the characters it
// points to.
struct argv_builder {
    std::vector<std::string> args;
    std::vector<char*> ptrs;
    argv_builder(std::initializer_list<const char*> a)
    {
        args.emplace_back("kt40");
        for (const char* s : a)
            args.emplace_back(s);
        for (auto& s : args)
            ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(args.size()); }
    char** argv() { return ptrs.data(); }
};

struct captured {
    FILE* f = std::tmpfile();
    ~captured() { std::fclose(f); }
    // Flushes and rewinds before reading, so everything written so far is returned.
    std::string text()
    {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        return s;
    }
};

TEST(NumberRule, Cases)
{
    struct row { const char* text; uint32_t value; };
    // Hex with or without 0x, decimal and leading spaces are read; empty, blank, trailing junk, a
    // bare 0x, a sign, inner spaces and values past 32 bits all give 0.
    const row rows[] = {
        {"0xE002", 0xE002}, {"0x36", 0x36}, {"0x01", 1}, {"E002", 0xE002}, {"123", 123},
        {"  42", 42}, {"0", 0}, {"", 0}, {"   ", 0}, {"12z", 0}, {"0x", 0}, {"-5", 0},
        {"1 2", 0}, {"99999999999", 0}, {"FFFFFFFF", 0xFFFFFFFF},
    };
    for (const row& r : rows)
        EXPECT_EQ(number_rule(r.text), r.value) << r.text;
}

TEST(NumberRule, IdentityTexts)
{
    const device_identity id = identity_from_texts("0xE002", "0x36", "0x01");
    EXPECT_EQ(id.product_id, 0xE002);
    EXPECT_EQ(id.variant, 0x36);
    EXPECT_EQ(id.revision, 0x01);
}

TEST(Cmdline, FirstPassFindsMkdefAndWdcOnly)
{
    argv_builder a{"-ps", "1", "-mkdef", "file", "-wdc", "-x"};
    const cmdline_first f = cmdline_first_pass(a.argc(), a.argv());
    EXPECT_TRUE(f.mkdef);
    EXPECT_TRUE(f.wdc);
    argv_builder b{"-ps", "-mkdef"};   // "-mkdef" is the value of "-ps" here
    EXPECT_FALSE(cmdline_first_pass(b.argc(), b.argv()).mkdef);
}

TEST(Cmdline, HelpAndVersionAreFirstPassOptionsTheSecondPassSkips)
{
    argv_builder a{"--help", "-ps", "1", "--version"};
    const cmdline_first f = cmdline_first_pass(a.argc(), a.argv());
    EXPECT_TRUE(f.help);
    EXPECT_TRUE(f.version);
    EXPECT_TRUE(f.error.empty()) << f.error;
    app_options o;
    captured out;
    // The second pass skips --help and --version but still applies -ps 1.
    EXPECT_EQ(cmdline_second_pass(a.argc(), a.argv(), o, out.f), CMDLINE_CONTINUE);
    EXPECT_TRUE(o.print_sent);
    // Single-dash spellings are not these options.
    argv_builder b{"-help"};
    // A single dash makes -help an unknown parameter.
    EXPECT_EQ(cmdline_first_pass(b.argc(), b.argv()).error, "unknow parameter '-help'!\n");
}

TEST(Cmdline, WithoutADisplayOrAForcedPlatformTheWindowCannotOpen)
{
    struct row { const char* platform; const char* display; const char* wayland; bool problem; };
    // No platform and no display value, or all of them empty, is a problem; a display, a Wayland
    // display or a forced platform is enough.
    const row rows[] = {{nullptr, nullptr, nullptr, true}, {"", "", "", true},
                        {nullptr, ":0", nullptr, false}, {nullptr, nullptr, "wayland-0", false},
                        {"offscreen", nullptr, nullptr, false}};
    argv_builder none{"-ps", "1"};
    for (const row& r : rows) {
        const std::string p = display_problem(none.argc(), none.argv(), r.platform, r.display, r.wayland);
        EXPECT_EQ(!p.empty(), r.problem) << p;
        // The message is one line.
        EXPECT_EQ(p.find('\n'), std::string::npos);
    }
    // Qt's own options on the command line count as well; a last one without its value does not.
    argv_builder platform{"-platform", "offscreen"}, display{"--display", ":1"}, bare{"-platform"};
    EXPECT_EQ(display_problem(platform.argc(), platform.argv(), nullptr, nullptr, nullptr), "");
    EXPECT_EQ(display_problem(display.argc(), display.argv(), nullptr, nullptr, nullptr), "");
    EXPECT_NE(display_problem(bare.argc(), bare.argv(), nullptr, nullptr, nullptr), "");
}

TEST(Cmdline, PrintOptionsFollowTheirValue)
{
    struct row { const char* opt; const char* val; bool sent; bool recv; };
    // A non-zero value switches printing on, 0 leaves it off.
    const row rows[] = {{"-ps", "1", true, false}, {"-ps", "0", false, false},
                        {"-pr", "7", false, true}, {"-pr", "0", false, false}};
    for (const row& r : rows) {
        argv_builder a{r.opt, r.val};
        app_options o;
        captured out;
        EXPECT_EQ(cmdline_second_pass(a.argc(), a.argv(), o, out.f), CMDLINE_CONTINUE);
        EXPECT_EQ(o.print_sent, r.sent) << r.opt << " " << r.val;
        EXPECT_EQ(o.print_received, r.recv) << r.opt << " " << r.val;
        EXPECT_EQ(out.text(), "parsing cmdline...\nparse cmdline finished!\n");
    }
    // -log6951 takes the value 3; a plain argument and the first-pass options are passed over
    // without error.
    argv_builder a{"-log6951", "3", "plain-arg", "-mkdef", "-wdc"};
    app_options o;
    captured out;
    EXPECT_EQ(cmdline_second_pass(a.argc(), a.argv(), o, out.f), CMDLINE_CONTINUE);
    EXPECT_EQ(o.media_log_level, 3);
}

TEST(Cmdline, UnknownOptionEndsWithCodeOne)
{
    argv_builder a{"-x"};
    app_options o;
    captured out;
    EXPECT_EQ(cmdline_second_pass(a.argc(), a.argv(), o, out.f), 1);
    EXPECT_EQ(out.text(), "parsing cmdline...\nunknow parameter '-x'!\n");
}

TEST(Cmdline, MissingValueEndsWithCodeOne)
{
    argv_builder a{"-pr"};
    app_options o;
    captured out;
    EXPECT_EQ(cmdline_second_pass(a.argc(), a.argv(), o, out.f), 1);
    EXPECT_NE(out.text().find("'-pr' needs a value"), std::string::npos);
}

TEST(VersionText, FromBuildDate)
{
    // From __DATE__-style text: two-digit year, then month and day, a space-padded day becoming
    // 05; an unknown month gives 01.
    EXPECT_EQ(version_text("May 23 2026"), "v1.0.26.0523");
    EXPECT_EQ(version_text("Dec  5 2027"), "v1.0.27.1205");
    EXPECT_EQ(version_text("Xyz 10 2026"), "v1.0.26.0110");
}

// A typedef enum of count entries with comments around them and last as the final name.
std::string enum_text(size_t count, const char* last)
{
    std::string s = "// header\ntypedef enum {\n  /* block */ FIRST, // note\n";
    for (size_t i = 1; i + 1 < count; ++i)
        s += "  N" + std::to_string(i) + ",\n";
    s += std::string("  ") + last + "\n} x_t;\n";
    return s;
}

TEST(IdNames, AcceptanceRule)
{
    std::string good = "typedef enum {\n";
    // 2206 names plus ID_M0_END make the 2207 accepted; any id past them reads as ID_UNDEF.
    for (size_t i = 0; i < 2206; ++i)
        good += "  ID_" + std::to_string(i) + ", /* c */\n";
    good += "  ID_M0_END\n} t;";
    const id_names t = id_names_parse(good);
    ASSERT_EQ(t.names.size(), 2207u);
    EXPECT_STREQ(id_name(t, 5), "ID_5");
    EXPECT_STREQ(id_name(t, 2206), "ID_M0_END");
    EXPECT_STREQ(id_name(t, 2207), "ID_UNDEF");

    // Accepted only with exactly 2207 names ending in ID_M0_END, inside a closed typedef enum;
    // anything else yields no names.
    EXPECT_TRUE(id_names_parse(enum_text(2206, "ID_M0_END")).names.empty());   // one short
    EXPECT_TRUE(id_names_parse(enum_text(2207, "ID_OTHER")).names.empty());    // wrong end
    EXPECT_TRUE(id_names_parse("enum { A, B }").names.empty());                // no typedef
    EXPECT_TRUE(id_names_parse("typedef enum { A, B").names.empty());          // unclosed
    EXPECT_STREQ(id_name(id_names{}, 0), "ID_UNDEF");
}

TEST(IdNames, ProjectHeaderIsAccepted)
{
    bool found = false;
    // found reports whether the file could be read.
    const id_names t = id_names_load_file(std::string(KT40_SOURCE_DIR) + "/app/protocol/id_24ch.h", &found);
    ASSERT_TRUE(found);
    ASSERT_EQ(t.names.size(), 2207u);
    // Id 72 is the first input fader.
    EXPECT_STREQ(id_name(t, 64 + 8), "ID_IN01_FADER");
    EXPECT_STREQ(id_name(t, 1572), "ID_OUT01_FADER");
    EXPECT_STREQ(id_name(t, 2053), "ID_HEADPHONE_VOLUME");
    bool missing_found = true;
    EXPECT_TRUE(id_names_load_file("/nonexistent/id_24ch.h", &missing_found).names.empty());
    EXPECT_FALSE(missing_found);
}

}  // namespace
