// Own screens and the pointer, by the real program on a real X server (Xvfb,
// the user's monitor) through the SDL host, showing a real Xvnc: what the
// monitor shows is read back with xwd, the host's windows with xwininfo, the
// pointer goes in with xdotool and is read back from the server.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <set>
#include <sstream>

#include "display/toolbar.h"
#include "support/program_on_x.h"
#include "support/root_picture.h"
#include "support/run_binary.h"
#include "support/scaled_reference.h"
#include "support/sdl_host_fixture.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"
#include "support/xwd_screen.h"

namespace {

constexpr ULONG kMonitorWidth = 800, kMonitorHeight = 600;
constexpr ULONG kServerWidth = 640, kServerHeight = 480;
// The ramps may come as JPEG, a few levels off; a cursor picture or a
// screen of 256 colours is much further off than this.
constexpr ULONG kTolerance = 16;

// Every level of red along each row and of green down each column: a screen
// of 256 colours or fewer cannot show a row of it.
ULONG rampColour(ULONG x, ULONG y) { return ((x % 256) << 16) | ((y % 256) << 8) | ((x + y) / 5 % 256); }

// One of the host's top-level windows, as xwininfo lists it.
struct HostWindowSeen {
    std::string title;
    LONG width, height, left, top;
};

class OwnScreenOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = missingProgram(
                {"Xvnc", "Xvfb", "xdotool", "xwd", "xwininfo", "xrandr", "xsetroot", "convert", "display"});
            !missing.empty())
            GTEST_SKIP() << missing << " is not installed";
        folder = makeTestDirectory("farsight-own-screen");
        XvncOptions options;
        options.geometry = geometryOf(kServerWidth, kServerHeight);
        options.password = "secret";
        ASSERT_TRUE(server.start(options)) << server.error();
        const std::string ramp = folder + "/ramp.ppm";
        ASSERT_TRUE(writePpm(ramp, kServerWidth, kServerHeight, rampColour));
        paintRoot(server.display(), ramp);
        ASSERT_TRUE(eventually([&] {
            const std::vector<ULONG> shown = serverScreen(server.display(), kServerWidth, kServerHeight);
            return !shown.empty() && shown[kServerWidth * 300 + 500] == rampColour(500, 300);
        }));
        ASSERT_EQ(runBinary("/usr/bin/env", {"xsetroot", "-cursor_name", "left_ptr"}, {"DISPLAY=" + server.display()})
                      .exitStatus,
                  0);
        ASSERT_TRUE(on.startDisplay(geometryOf(kMonitorWidth, kMonitorHeight))) << on.error();
        // Where a fresh X server puts it: over the middle of the monitor.
        ASSERT_EQ(on.xdotool({"mousemove", std::to_string(kMonitorWidth / 2), std::to_string(kMonitorHeight / 2)}),
                  0);
    }
    void TearDown() override { removeTestDirectory(folder); }

    void startViewer(std::vector<std::string> extra) {
        std::vector<std::string> args{"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(on.start(args, folder));
    }
    void resizeServer(ULONG width, ULONG height) {
        const ProgramRun resize = runBinary("/bin/sh", {"-c", "xrandr -display \"$1\" -s \"$2\"", "sh",
                                                        server.display(), geometryOf(width, height)});
        ASSERT_EQ(resize.exitStatus, 0) << resize.err;
    }
    std::vector<HostWindowSeen> hostWindows() {
        const std::string tree =
            on.onHost({"xwininfo", "-root", "-tree"}).out;
        static const std::regex line("\"([^\"]*)\": \\([^)]*\\)\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)");
        std::vector<HostWindowSeen> windows;
        for (std::sregex_iterator it(tree.begin(), tree.end(), line), end; it != end; ++it) {
            windows.push_back({(*it)[1], std::stol((*it)[2]), std::stol((*it)[3]), std::stol((*it)[4]),
                               std::stol((*it)[5])});
        }
        return windows;
    }
    bool requesterShown() {
        for (const HostWindowSeen &window : hostWindows())
            if (window.title == "Screen mode") return true;
        return false;
    }
    // The screen-mode requester comes when no mode of the monitor holds the
    // server's screen; the user takes what it offers, pressing Return again
    // should the window have been too new to take the first.
    void acceptScreenModeRequester() {
        ASSERT_TRUE(eventually([&] { return requesterShown(); })) << viewer.log();
        ASSERT_TRUE(eventually([&] {
            if (!requesterShown()) return true;
            EXPECT_EQ(on.xdotool({"key", "Return"}), 0);
            return !requesterShown();
        })) << viewer.log();
    }
    // Every viewer window (the screen and its window) names the size and depth.
    bool titlesName(const std::string &sizeAndDepth) {
        int named = 0;
        for (const HostWindowSeen &window : hostWindows()) {
            if (window.title.rfind("Farsight", 0) != 0) continue;
            if (window.title.find(sizeAndDepth) == std::string::npos) return false;
            ++named;
        }
        return named == 2;
    }
    // How many levels of red the row of the monitor shows.
    static size_t redLevels(const ScreenImage &seen, ULONG y) {
        std::set<ULONG> levels;
        for (ULONG x = 0; x < seen.width; ++x) levels.insert(seen.at(x, y) >> 16);
        return levels.size();
    }
    bool serverPointer(LONG *x, LONG *y) {
        const std::string out =
            runBinary("/usr/bin/env", {"xdotool", "getmouselocation"}, {"DISPLAY=" + server.display()}).out;
        return std::sscanf(out.c_str(), "x:%d y:%d", x, y) == 2;
    }

    XvncServer server;
    ProgramOnX on;
    FarsightProcess &viewer = on.viewer;
    std::string folder;
};

}  // namespace

// Scaled, the own screen is the monitor's size with the toolbar inside it:
// the whole toolbar above the whole desktop, however the pointer moves. A
// server that grows past every mode of the monitor brings the requester,
// whose offer keeps 24 bits; shrunk back, no requester, still 24 bits, and
// both windows' titles follow each size.
TEST_F(OwnScreenOnX, ScaledScreenWithToolbarFitsTheMonitorAndKeepsItsDepthThroughResizes) {
    startViewer({"SCALE", "TOOLBAR"});
    const ULONG toolbar = static_cast<ULONG>(toolbarHeight());
    const ScreenImage serverPicture = dumpScreen(server.display());
    ASSERT_TRUE(serverPicture.ok()) << serverPicture.error;
    const ScreenImage wanted = nearestScaled(serverPicture, kMonitorWidth, kMonitorHeight - toolbar);
    ScreenImage seen;
    // Over the toolbar's strip, beside its buttons: the server's cursor,
    // drawn where the server's pointer is until the user's pointer comes,
    // goes while the user's pointer is outside the view.
    const std::vector<std::string> overToolbar{"mousemove", std::to_string(kMonitorWidth / 2), "4"};
    auto showsToolbarAndDesktop = [&] {
        seen = dumpScreen(on.display());
        if (!seen.ok() || seen.width != kMonitorWidth) return false;
        // The strip's light top line and dark bottom line across the monitor.
        for (ULONG x = 1; x < kMonitorWidth; ++x) {
            if (seen.at(x, 0) != 0xFFFFFF || seen.at(x, toolbar - 1) != 0x000000) return false;
        }
        return findPictureNear(seen, wanted, 0, toolbar, 0, toolbar, kTolerance).found;
    };
    ASSERT_TRUE(eventually([&] {
        for (const HostWindowSeen &window : hostWindows())
            if (window.title.rfind("Farsight - ", 0) == 0) return true;
        return false;
    })) << viewer.log();
    ASSERT_EQ(on.xdotool(overToolbar), 0);
    ASSERT_TRUE(eventually(showsToolbarAndDesktop)) << viewer.log();
    // The pointer at the monitor's far corner pans nothing.
    ASSERT_EQ(on.xdotool({"mousemove", std::to_string(kMonitorWidth - 1), std::to_string(kMonitorHeight - 1)}),
              0);
    ASSERT_EQ(on.xdotool(overToolbar), 0);
    ASSERT_TRUE(eventually(showsToolbarAndDesktop)) << viewer.log();
    keepScreenshot(on.display(), "own-screen-scaled-toolbar.png");
    for (const HostWindowSeen &window : hostWindows()) {
        if (window.title.rfind("Farsight", 0) != 0) continue;
        EXPECT_EQ(window.width, LONG(kMonitorWidth)) << window.title;
        EXPECT_EQ(window.height, LONG(kMonitorHeight)) << window.title;
        EXPECT_EQ(window.left, 0) << window.title;
        EXPECT_EQ(window.top, 0) << window.title;
    }

    resizeServer(1024, 768);
    acceptScreenModeRequester();
    ASSERT_TRUE(eventually([&] {
        seen = dumpScreen(on.display());
        return titlesName("1024x768x24") && seen.ok() && redLevels(seen, kMonitorHeight / 2) >= 128;
    })) << viewer.log();
    keepScreenshot(on.display(), "own-screen-grown.png");

    resizeServer(kServerWidth, kServerHeight);
    ASSERT_TRUE(eventually([&] { return titlesName("640x480x24"); })) << viewer.log();
    ASSERT_EQ(on.xdotool(overToolbar), 0);
    ASSERT_TRUE(eventually(showsToolbarAndDesktop)) << viewer.log();
    EXPECT_GE(redLevels(seen, kMonitorHeight / 2), 200u);
    for (const HostWindowSeen &window : hostWindows()) EXPECT_NE(window.title, "Screen mode");
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

// Unscaled, a screen larger than the monitor pans with the pointer; a jump
// that pans it puts the server's pointer where the user's now points, at once.
TEST_F(OwnScreenOnX, APointerJumpThatPansTheScreenLandsWhereItPoints) {
    resizeServer(1024, 768);
    startViewer({});
    acceptScreenModeRequester();
    const LONG toX = kMonitorWidth / 2, toY = kMonitorHeight / 2;
    ASSERT_TRUE(eventually([&] {
        for (const HostWindowSeen &window : hostWindows())
            if (window.title.rfind("Farsight - ", 0) == 0 && window.width == 1024) return true;
        return false;
    })) << viewer.log();
    ASSERT_EQ(on.xdotool({"mousemove", std::to_string(toX), std::to_string(toY)}), 0);
    LONG x = -1, y = -1, left = 0, top = 0;
    EXPECT_TRUE(eventually([&] {
        for (const HostWindowSeen &window : hostWindows()) {
            if (window.title.rfind("Farsight - ", 0) == 0 && window.width == 1024) {
                left = window.left;
                top = window.top;
            }
        }
        return left < 0 && top < 0 && serverPointer(&x, &y) && x == toX - left && y == toY - top;
    })) << "window at " << left << "," << top << ", server pointer at " << x << "," << y << "\n"
        << viewer.log();
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

// The server's cursor is drawn in the view while the pointer is over it, and
// goes when the pointer leaves the window: the view is the server's screen
// again, with no cursor picture left at the edge.
TEST_F(OwnScreenOnX, TheCursorPictureGoesWhenThePointerLeavesTheWindow) {
    startViewer({"WINDOW"});
    const ScreenImage serverPicture = dumpScreen(server.display());
    ASSERT_TRUE(serverPicture.ok()) << serverPicture.error;
    // Over the window's title bar first: until the user's pointer comes, the
    // cursor is drawn where the server's pointer is; outside the view it goes.
    HostWindowSeen frame{};
    ASSERT_TRUE(eventually([&] {
        for (const HostWindowSeen &window : hostWindows()) {
            if (window.title.rfind("Farsight - ", 0) == 0) frame = window;
        }
        return frame.width > 0;
    })) << viewer.log();
    ASSERT_EQ(on.xdotool({"mousemove", std::to_string(frame.left + frame.width / 2),
                          std::to_string(frame.top + 4)}),
              0);
    Placement where;
    ASSERT_TRUE(eventually([&] {
        const ScreenImage seen = dumpScreen(on.display());
        if (!seen.ok()) return false;
        where = findPictureNear(seen, serverPicture, 0, 0, kMonitorWidth - kServerWidth,
                                kMonitorHeight - kServerHeight, kTolerance);
        return where.found;
    })) << viewer.log();
    // Near the view's right edge, where a pointer leaving the window would
    // have passed last.
    const ULONG insideX = where.x + kServerWidth - 12, insideY = where.y + kServerHeight / 2;
    ASSERT_EQ(on.xdotool({"mousemove", std::to_string(insideX), std::to_string(insideY)}), 0);
    ASSERT_TRUE(eventually([&] {
        const ScreenImage seen = dumpScreen(on.display());
        return seen.ok() && !findPictureNear(seen, serverPicture, where.x, where.y, where.x, where.y, kTolerance).found;
    })) << "no cursor drawn\n"
        << viewer.log();
    ASSERT_EQ(on.xdotool({"mousemove", std::to_string(kMonitorWidth - 1), std::to_string(insideY)}), 0);
    ASSERT_TRUE(eventually([&] {
        const ScreenImage seen = dumpScreen(on.display());
        return seen.ok() && findPictureNear(seen, serverPicture, where.x, where.y, where.x, where.y, kTolerance).found;
    })) << "the cursor stayed\n"
        << viewer.log();
    keepScreenshot(on.display(), "pointer-left-window.png");
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}
