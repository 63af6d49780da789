#pragma once

// The program: start-up in its fixed order, the main loop, the exit code.
int kt40_main(int argc, char** argv);

class main_window;
// Test hook: called once the main window is shown and the loop is about to
// run (UI tests inspect or close the window from here).
extern void (*kt40_started_hook)(main_window&);
