// A terminal on a server's screen that writes what is typed into it to a
// file, so that what a test types through the viewer can be read back: an
// xterm of 40 x 10 characters at the screen's top left. The server's
// keyboard focus follows its pointer: keys reach the terminal while the
// pointer is over it in the viewer.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/picture_search.h"

// Starts it on display in the terminal mode sttyMode ("-echo", "raw -echo"),
// writing to file, its log in folder; *pid is for stopProcess. True once it
// runs and shows on the server's screen.
bool startServerTerminal(const std::string &display, const std::string &sttyMode, const std::string &file,
                         const std::string &folder, pid_t *pid);
// Waits until the screen of hostDisplay shows the server's screen, the
// terminal in it; where it shows (found false when it never does).
Placement awaitTerminalInView(const std::string &hostDisplay, const std::string &serverDisplay);
