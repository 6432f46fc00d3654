// A server that stops sending in the middle of an update must not take the
// viewer with it: the real program, on a real X server (Xvfb, SDL host), shows
// the half it got and still answers its window, so a click on the close
// gadget ends the session while the server stays silent.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "rfb/encodings.h"
#include "support/program_on_x.h"
#include "support/rfb_bytes.h"
#include "support/script_pieces.h"
#include "support/scripted_server.h"

namespace {

constexpr ULONG kWidth = 320, kHeight = 200;
const PixelFormat kXrgb{32, 24, 0, 1, 255, 255, 255, 16, 8, 0};

TEST(StalledServerOnX, TheCloseGadgetEndsTheSessionWhileAnUpdateHangsHalfSent) {
    if (const std::string missing = missingProgram({"Xvfb", "xdotool"}); !missing.empty())
        GTEST_SKIP() << missing << " is not installed";

    // Half of a full-screen raw update, then nothing until the test is over.
    RfbBytes half = RfbBytes().updateHeader(1).rectangle(0, 0, kWidth, kHeight, kEncodingRaw);
    half.append(std::vector<UBYTE>(kWidth * kHeight * 2, 0x80));
    Gate sent, release;
    ScriptedServer server(sessionWithoutSecurity(kWidth, kHeight, "stalled")
                              .expect(20)  // SetPixelFormat at least
                              .send(half)
                              .run([&sent] { sent.open(); })
                              .waitFor(release));

    ProgramOnX on;
    ASSERT_TRUE(on.startDisplay("800x600")) << on.error();
    FarsightProcess &viewer = on.viewer;
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=x", "WINDOW"}));
    const XWindowBox window = on.awaitWindow("^Farsight");
    ASSERT_TRUE(viewer.running()) << viewer.log();
    ASSERT_TRUE(window.found);
    pollfd waiting{sent.descriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 60000), 1) << "the half update was never sent";

    // The window may have been placed only now.
    const XWindowBox placed = on.geometry(window.id);
    const int x = placed.x, y = placed.y;
    ASSERT_GE(x, 0);
    // The close gadget is the title bar's first 20 pixels.
    const auto clicked = std::chrono::steady_clock::now();
    ASSERT_EQ(on.xdotool({"mousemove", std::to_string(x + 8), std::to_string(y + 6), "click", "1"}), 0);
    const int status = viewer.waitForExit();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
    release.open();
    EXPECT_EQ(status, 0) << viewer.log();
    // Reported, not checked: a loaded machine may take its time.
    std::printf("the session ended %.3f s after the click\n", seconds);
}

}  // namespace
