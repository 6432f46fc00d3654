// The framebuffer against a real server's screen, pixel for pixel: the
// screen's 8-bit colours reduced to the format asked for exactly the way that
// server reduces them, so nothing is passed on a tolerance except JPEG.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "decode/framebuffer.h"
#include "platform/exec_types.h"
#include "support/xwd_screen.h"

struct LiveClient;

// How a server brings an 8-bit screen component into a field of maximum m:
// (v * m + bias) / 255.
struct Reduction {
    const char *server;
    ULONG bias;
};
constexpr Reduction kXvncReduction = {"Xvnc", 128};
constexpr Reduction kX11vncReduction = {"x11vnc", 127};

// The stored value the screen colour rgb must arrive as in fb.
ULONG expectedStored(const Framebuffer &fb, ULONG rgb, const Reduction &reduction);

// Lossless: every stored pixel exactly as expected. Lossy (JPEG): what each
// pixel shows differs from what the expected value shows by at most 40 in
// each channel, and by less than 3 on average.
::testing::AssertionResult showsScreen(const Framebuffer &fb, const ScreenImage &screen, const Reduction &reduction,
                                       bool lossy);

// Requests incremental updates until the framebuffer shows the screen of
// display as it is now (looked at again after each update: windows draw
// themselves late, and a polling server sees changes late).
::testing::AssertionResult catchesUp(LiveClient &client, const std::string &display, const Reduction &reduction,
                                     bool lossy);
