/*
 * Checks where settings_locate looks for the settings file, running in a scratch folder with HOME
 * pointed into it. A file in the working directory wins; otherwise the path is under an absolute
 * XDG_CONFIG_HOME, else under HOME/.config, whether or not a file exists there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/settings_file.h"

namespace {

namespace fs = std::filesystem;

// Runs in a scratch folder with HOME and XDG_CONFIG_HOME under it; puts
// everything back afterwards.
struct SettingsFile : ::testing::Test {
    fs::path old_dir = fs::current_path();
    fs::path dir;
    // getenv may return null, which must not be used to build a string.
    std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    void SetUp() override
    {
        // The process id keeps concurrent test runs from sharing one folder.
        dir = fs::temp_directory_path() / ("kt40_settings_" + std::to_string(::getpid()));
        // Clears anything left over by an earlier run with the same id.
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
        fs::create_directories(dir / "home");
        fs::current_path(dir / "work");
        setenv("HOME", (dir / "home").c_str(), 1);
        // Unset, so the HOME fallback applies first.
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        fs::current_path(old_dir);
        setenv("HOME", old_home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(dir);
    }
    static void touch(const fs::path& p)
    {
        fs::create_directories(p.parent_path());
        // Any content will do; only the file's existence is checked.
        std::ofstream(p) << "[app]\n";
    }
};

TEST_F(SettingsFile, WorkingDirectoryFirstThenTheUsersConfigurationFolder)
{
    const fs::path home_file = dir / "home" / ".config" / "kt40" / "nativecfg.ini";
    settings_location w = settings_locate();
    EXPECT_EQ(w.path, home_file.string());
    EXPECT_FALSE(w.exists) << "none yet: this is where a choice will be saved";

    touch(home_file);
    w = settings_locate();
    EXPECT_EQ(w.path, home_file.string());
    EXPECT_TRUE(w.exists);

    setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
    // An absolute folder is used even when no file exists there yet.
    EXPECT_EQ(settings_locate().path, (dir / "xdg" / "kt40" / "nativecfg.ini").string());
    // A relative value is not a configuration folder.
    setenv("XDG_CONFIG_HOME", "xdg", 1);
    EXPECT_EQ(settings_locate().path, home_file.string());

    // A file in the working directory takes precedence over every configuration folder.
    touch(dir / "work" / "nativecfg.ini");
    w = settings_locate();
    EXPECT_EQ(w.path, (dir / "work" / "nativecfg.ini").string());
    EXPECT_TRUE(w.exists);
}

}  // namespace
