// Where the surface keeps its settings: nativecfg.ini in the working
// directory when there is one (a portable set-up beside the program, and
// every test), else the user's configuration folder
// ($XDG_CONFIG_HOME/kt40/, by default ~/.config/kt40/), which is where a
// surface started from the desktop menu finds and saves them.
#pragma once
#include <string>

struct settings_location {
    std::string path;     // the file to read and to write
    bool exists = false;  // false: defaults until something is saved there
};

settings_location settings_locate();
