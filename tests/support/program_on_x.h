// The real program on a user's screen of its own: an X server (Xvfb) that
// the program reaches through the SDL host, the program started and stopped
// by its pid, and what a user does and sees there asked of the X server with
// xdotool. Shared by the tests that drive the whole program on X.
#pragma once

#include <string>
#include <vector>

#include "support/farsight_process.h"
#include "support/run_binary.h"
#include "support/x11vnc_server.h"

// A window of the X server as xdotool tells it; found is false for none.
struct XWindowBox {
    bool found = false;
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

// The first of the programs that is not installed, or "" when all are: the
// test skips with it.
std::string missingProgram(const std::vector<std::string> &programs);

// The environment the program runs in: the display, the SDL host, none of
// the machine's user's key, recent servers or password character, saved
// settings in configFolder (none readable when it is ""), and the leaks of
// the SDL libraries passed over; more adds to it or replaces its entries.
std::vector<std::string> programEnvironment(const std::string &display, const std::string &configFolder = "",
                                            const std::vector<std::string> &more = {});

class ProgramOnX {
public:
    ProgramOnX() = default;
    ProgramOnX(const ProgramOnX &) = delete;
    ProgramOnX &operator=(const ProgramOnX &) = delete;

    // The user's screen, "WIDTHxHEIGHT".
    bool startDisplay(const std::string &geometry);
    const std::string &error() const { return host.error(); }
    const std::string &display() const { return host.display(); }

    // programEnvironment on this screen.
    std::vector<std::string> environment(const std::string &configFolder = "",
                                         const std::vector<std::string> &more = {}) const;
    // Starts the program with args in that environment.
    bool start(const std::vector<std::string> &args, const std::string &configFolder = "",
               const std::vector<std::string> &more = {});
    // Asks the program to end as Ctrl-C does; its exit status.
    int stop();

    // A command (xdotool, xwd...) run against this screen.
    ProgramRun onHost(const std::vector<std::string> &command) const;
    // The same for xdotool's arguments alone; its exit status.
    int xdotool(const std::vector<std::string> &args) const;

    // The first window whose title matches the pattern (a visible one when
    // onlyVisible), other than the window skipped, with its place and size.
    XWindowBox window(const std::string &pattern, bool onlyVisible = true, const std::string &skipped = "") const;
    // Waits for such a window; none once the program has ended.
    XWindowBox awaitWindow(const std::string &pattern, bool onlyVisible = true);
    // The place and size of a window as they are now.
    XWindowBox geometry(const std::string &id) const;
    // The window that has the keyboard.
    std::string focusedWindow() const;

    X11vncServer host;  // only its X server: the user's screen
    FarsightProcess viewer;
};
