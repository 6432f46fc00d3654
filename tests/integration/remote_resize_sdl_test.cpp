// REMOTERESIZE against a real Xvnc, shown by the real program on Xvfb through
// the SDL host: the user gives the window new sizes with xdotool, and after
// each the server's own screen (xrandr) takes the window's view size and the
// window shows the whole of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "rfb/encodings.h"
#include "support/eventually.h"
#include "support/program_on_x.h"
#include "support/picture_search.h"
#include "support/rfb_bytes.h"
#include "support/run_binary.h"
#include "support/served_desktop.h"
#include "support/script_pieces.h"
#include "support/scripted_server.h"
#include "support/test_desktop.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"
#include "support/xwd_screen.h"

namespace {

constexpr ULONG kServerWidth = 400, kServerHeight = 300;
constexpr ULONG kHostWidth = 1024, kHostHeight = 768;

struct Size {
    LONG width = 0, height = 0;
};
class RemoteResizeOnX : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *program : {"Xvnc", "Xvfb", "xdotool", "xwd", "xrandr", "xterm"}) {
            if (!programOnPath(program)) GTEST_SKIP() << program << " is not installed";
        }
        folder = makeTestDirectory("farsight-remote-resize");
        const ServedDesktop scene{kServerWidth, kServerHeight, {200, 150}, {10, 10}, geometryOf(kHostWidth, kHostHeight)};
        ASSERT_EQ(startServedDesktop(scene, &server, &desktop, &on), "");
    }
    void TearDown() override { removeTestDirectory(folder); }


    // The size the server's X screen has now, as xrandr tells it.
    Size serverScreen() {
        const std::string out =
            runBinary("/usr/bin/env", {"xrandr", "-display", server.display()}, {}).out;
        std::smatch match;
        Size size;
        if (std::regex_search(out, match, std::regex("current (\\d+) x (\\d+)"))) {
            size.width = std::stol(match[1]);
            size.height = std::stol(match[2]);
        }
        return size;
    }
    XvncServer server;
    TestDesktop desktop;
    ProgramOnX on;
    FarsightProcess &viewer = on.viewer;
    std::string folder;
};

}  // namespace

TEST_F(RemoteResizeOnX, TheServersScreenTakesTheWindowsViewSize) {
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", "WINDOW", "REMOTERESIZE",
                          "NOLOCALCURSOR"},
                         folder));
    const std::string window = on.awaitWindow("farsight test").id;
    ASSERT_FALSE(window.empty()) << viewer.log();
    // The window opens at the server's size plus its borders: what is left
    // of a window's size for the view.
    XWindowBox opened;
    ASSERT_TRUE(eventually([&] {
        opened = on.geometry(window);
        return opened.width >= static_cast<LONG>(kServerWidth) && opened.height >= static_cast<LONG>(kServerHeight);
    })) << "window " << window << " is " << opened.width << " x " << opened.height << "\n"
        << viewer.log();
    const LONG borderWidth = opened.width - static_cast<LONG>(kServerWidth);
    const LONG borderHeight = opened.height - static_cast<LONG>(kServerHeight);

    // Smaller, larger, and narrower but taller than the first.
    for (const Size size : {Size{320, 200}, Size{560, 420}, Size{300, 460}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ASSERT_EQ(on.xdotool({"windowsize", window, std::to_string(size.width + borderWidth),
                              std::to_string(size.height + borderHeight)}),
                  0);
        Size now;
        EXPECT_TRUE(eventually([&] {
            now = serverScreen();
            return now.width == size.width && now.height == size.height;
        })) << "the server has " << now.width << " x " << now.height << "\n"
            << viewer.log();
        ScreenImage wanted, seen;
        Placement where;
        const bool shown = eventually([&] {
            wanted = dumpScreen(server.display());
            if (!wanted.ok() || static_cast<LONG>(wanted.width) != size.width) return false;
            seen = dumpScreen(on.display());
            if (!seen.ok()) return false;
            where = findPicture(seen, wanted, 0, 0, kHostWidth - wanted.width, kHostHeight - wanted.height);
            return where.found;
        });
        EXPECT_TRUE(shown) << viewer.log();
        EXPECT_EQ(on.geometry(window).width, size.width + borderWidth);
    }
    EXPECT_TRUE(viewer.running());
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

// On an own screen the server is asked once for the monitor's size: the
// whole of the host's screen, as there is no toolbar.
TEST_F(RemoteResizeOnX, TheOwnScreenAsksForTheMonitorsSize) {
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", "REMOTERESIZE"}, folder));
    Size now;
    EXPECT_TRUE(eventually([&] {
        now = serverScreen();
        return now.width == static_cast<LONG>(kHostWidth) && now.height == static_cast<LONG>(kHostHeight);
    })) << "the server has " << now.width << " x " << now.height << "\n"
        << viewer.log();
    EXPECT_TRUE(viewer.running());
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

namespace {

// The server's layout: one screen of the whole framebuffer, with the reason
// and result in the header's position.
RfbBytes layoutUpdate(ULONG reason, ULONG result, ULONG width, ULONG height) {
    return RfbBytes()
        .updateHeader(1)
        .rectangle(reason, result, width, height, kEncodingExtendedDesktopSize)
        .u8(1).u8(0).u16(0)
        .u32(0x1234).u16(0).u16(0).u16(width).u16(height).u32(0);
}

}  // namespace

// A server that takes SetDesktopSize but refuses the size asked for: the
// window keeps the size the user gave it and the session goes on, the
// refusal told on standard error.
TEST(RemoteResizeRefused, TheWindowKeepsItsSizeAndTheSessionGoesOn) {
    if (const std::string missing = missingProgram({"Xvfb", "xdotool"}); !missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    constexpr ULONG kWidth = 320, kHeight = 200;
    struct Refusal {
        ULONG result;
        const char *told;
    };
    for (const Refusal refusal : {Refusal{1, "resizing is prohibited (1)"}, Refusal{3, "invalid screen layout (3)"}}) {
        SCOPED_TRACE(refusal.told);
        Gate resized, release;
        ScriptedServer server(sessionWithoutSecurity(kWidth, kHeight, "refusing")
                                  .expect(20)  // SetPixelFormat at least
                                  .send(layoutUpdate(0, 0, kWidth, kHeight))
                                  .waitFor(resized)
                                  .send(layoutUpdate(1, refusal.result, kWidth, kHeight))
                                  .waitFor(release));
        ProgramOnX on;
        ASSERT_TRUE(on.startDisplay("800x600")) << on.error();
        FarsightProcess &viewer = on.viewer;
        ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=x", "WINDOW", "REMOTERESIZE"}));
        const std::string window = on.awaitWindow("^Farsight").id;
        ASSERT_TRUE(viewer.running()) << viewer.log();
        auto size = [&] { return on.geometry(window); };
        ASSERT_EQ(on.xdotool({"windowsize", window, "250", "150"}), 0);
        ASSERT_TRUE(eventually([&] { return size().width == 250 && size().height == 150; }));
        resized.open();
        EXPECT_TRUE(eventually([&] { return viewer.log().find(refusal.told) != std::string::npos; })) << viewer.log();
        EXPECT_TRUE(viewer.running());
        const XWindowBox kept = size();
        EXPECT_EQ(kept.width, 250);
        EXPECT_EQ(kept.height, 150);
        EXPECT_EQ(on.stop(), 0) << viewer.log();
        release.open();
    }
}
