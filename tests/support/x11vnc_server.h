// x11vnc serving an Xvfb screen as a real peer (it speaks encodings Xvnc does
// not, such as CoRRE): the X server first, so a test can paint its screen,
// then x11vnc on 127.0.0.1. Both are stopped by their pids.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/exec_types.h"

// Removes the SysV shared memory a killed x11vnc created: x11vnc grabs the
// screen through it and, killed, leaves it behind until the table is full.
void removeSharedMemoryOf(pid_t creator);

class X11vncServer {
public:
    X11vncServer() = default;
    ~X11vncServer();
    X11vncServer(const X11vncServer &) = delete;
    X11vncServer &operator=(const X11vncServer &) = delete;

    // Starts Xvfb with a screen of that geometry ("96x64") and depth 24.
    bool startDisplay(const std::string &geometry);
    // Shows an image (an xwd file) in a window at the top left of the screen,
    // with xwud; x11vnc sees windows, not the root window's background.
    bool showImage(const std::string &xwdFile);
    // Starts x11vnc on the display (its own cursor left out of the picture),
    // with extra arguments of the test's, and waits until its port accepts.
    bool startServer(const std::vector<std::string> &extraArguments = {});
    void stop();

    const std::string &display() const { return display_; }
    UWORD port() const { return port_; }
    const std::string &error() const { return error_; }
    // What x11vnc has written to its log so far.
    std::string log() const;

private:
    pid_t xvfb_ = -1;
    pid_t x11vnc_ = -1;
    pid_t viewer_ = -1;
    std::string display_;
    std::string directory_;
    UWORD port_ = 0;
    std::string error_;
};
