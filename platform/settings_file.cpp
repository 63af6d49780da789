/*
 * Picks the settings file: SETTINGS_FILE in the working directory when it exists, otherwise
 * SETTINGS_FILE in a kt40 folder under an absolute XDG_CONFIG_HOME or under HOME's .config.
 */
#include "platform/settings_file.h"

#include <cstdlib>
#include <filesystem>

#include "platform/ini.h"

settings_location settings_locate()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(SETTINGS_FILE, ec)) {
        const fs::path abs = fs::absolute(SETTINGS_FILE, ec);
        // If the absolute path cannot be formed, the relative name is returned instead, still
        // marked as existing.
        return {ec ? std::string(SETTINGS_FILE) : abs.string(), true};
    }
    fs::path base;
    // XDG_CONFIG_HOME counts only when absolute; a relative value falls back to ~/.config.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = fs::path(h) / ".config";
    else
        return {SETTINGS_FILE, false};
    const fs::path p = base / "kt40" / SETTINGS_FILE;
    return {p.string(), fs::exists(p, ec)};
}
