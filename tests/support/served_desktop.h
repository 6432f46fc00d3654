// The usual scene of a test of the program on X: an Xvnc with VNC
// authentication (password "secret") showing the test desktop, and the
// user's screen with the pointer in its corner, away from any window.
#pragma once

#include <string>

#include "platform/exec_types.h"
#include "support/program_on_x.h"
#include "support/test_desktop.h"
#include "support/xvnc_server.h"

struct ServedDesktop {
    ULONG width, height;  // the server's screen
    Spot image, terminal;  // where the test desktop puts its two windows
    std::string hostGeometry;  // the user's screen, "WIDTHxHEIGHT"
};

// Starts all three; "" or what failed.
std::string startServedDesktop(const ServedDesktop &scene, XvncServer *server, TestDesktop *desktop, ProgramOnX *on);
