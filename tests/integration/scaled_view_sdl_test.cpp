// Scaled views of a real Xvnc, shown by the real program on Xvfb through the
// SDL host: what the window shows is read back with xwd and compared with
// the server's own screen scaled here, and the pointer is moved with
// xdotool over the scaled view and read back from the server.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "support/program_on_x.h"
#include "support/run_binary.h"
#include "support/served_desktop.h"
#include "support/scaled_reference.h"
#include "support/test_desktop.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

constexpr ULONG kServerWidth = 320, kServerHeight = 240;
constexpr ULONG kHostWidth = 1024, kHostHeight = 768;

struct ScaledCase {
    const char *name;
    bool smooth;
    ULONG viewWidth, viewHeight;
};

class ScaledViewOnX : public ::testing::TestWithParam<ScaledCase> {
protected:
    void SetUp() override {
        for (const char *program : {"Xvnc", "Xvfb", "xdotool", "xwd", "xwud", "xterm", "convert", "display"}) {
            if (!programOnPath(program)) GTEST_SKIP() << program << " is not installed";
        }
        folder = makeTestDirectory("farsight-scaled-view");
        const ServedDesktop scene{kServerWidth, kServerHeight, {200, 150}, {10, 10}, geometryOf(kHostWidth, kHostHeight)};
        ASSERT_EQ(startServedDesktop(scene, &server, &desktop, &on), "");
    }
    void TearDown() override { removeTestDirectory(folder); }

    // The server's pointer position, as its X server reports it.
    bool serverPointer(ULONG *x, ULONG *y) {
        const std::string out =
            runBinary("/usr/bin/env", {"xdotool", "getmouselocation"}, {"DISPLAY=" + server.display()}).out;
        return std::sscanf(out.c_str(), "x:%u y:%u", x, y) == 2;
    }
    void startViewer(const ScaledCase &c) {
        std::vector<std::string> args{"127.0.0.1",
                                      "PORT=" + std::to_string(server.port()),
                                      "PASS=secret",
                                      "WINDOW",
                                      "SCALE",
                                      "WIDTH=" + std::to_string(c.viewWidth),
                                      "HEIGHT=" + std::to_string(c.viewHeight)};
        if (c.smooth) args.push_back("SMOOTH");
        ASSERT_TRUE(on.start(args, folder));
    }

    XvncServer server;
    TestDesktop desktop;
    ProgramOnX on;
    FarsightProcess &viewer = on.viewer;
    std::string folder;
};

}  // namespace

TEST_P(ScaledViewOnX, ShowsTheServersScreenScaledAndClicksLandWhereTheyPoint) {
    const ScaledCase &c = GetParam();
    const ScreenImage serverScreen = dumpScreen(server.display());
    ASSERT_TRUE(serverScreen.ok()) << serverScreen.error;
    const ScreenImage wanted = c.smooth ? smoothScaled(serverScreen, c.viewWidth, c.viewHeight)
                                        : nearestScaled(serverScreen, c.viewWidth, c.viewHeight);
    startViewer(c);
    // The window is centred on the screen; its frame is a few pixels wide.
    const ULONG left = (kHostWidth - c.viewWidth) / 2, top = (kHostHeight - c.viewHeight) / 2;
    Placement where;
    ScreenImage seen;
    const bool shown = eventually([&] {
        seen = dumpScreen(on.display());
        where = findPictureNear(seen, wanted, left - 40, top - 40, left + 40, top + 40, c.smooth ? 1 : 0);
        return where.found;
    });
    ASSERT_TRUE(shown) << viewer.log();
    if (const char *directory = std::getenv("FARSIGHT_ARTIFACTS"); directory != nullptr && directory[0] != '\0') {
        std::system(("xwd -root -silent -display " + on.display() + " | convert xwd:- '" + directory + "/scaled-" +
                     c.name + ".png'")
                        .c_str());
    }

    // Display pixel (i, j) of the view is server pixel (i × W / V, j × H / U).
    struct Point {
        ULONG i, j;
    };
    for (const Point p : {Point{c.viewWidth / 3, c.viewHeight / 4}, Point{c.viewWidth - 1, c.viewHeight - 1},
                          Point{7, c.viewHeight / 2}}) {
        const ULONG wantedX = p.i * kServerWidth / c.viewWidth, wantedY = p.j * kServerHeight / c.viewHeight;
        ASSERT_EQ(on.xdotool({"mousemove", std::to_string(where.x + p.i), std::to_string(where.y + p.j), "click", "1"}),
                  0);
        ULONG x = 0, y = 0;
        EXPECT_TRUE(eventually([&] { return serverPointer(&x, &y) && x == wantedX && y == wantedY; }))
            << "view " << p.i << "," << p.j << ": server at " << x << "," << y << ", wanted " << wantedX << ","
            << wantedY << "\n"
            << viewer.log();
    }
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

INSTANTIATE_TEST_SUITE_P(HalfAndDouble, ScaledViewOnX,
                         ::testing::Values(ScaledCase{"nearest-half", false, 160, 120},
                                           ScaledCase{"nearest-double", false, 640, 480},
                                           ScaledCase{"smooth-half", true, 160, 120},
                                           ScaledCase{"smooth-double", true, 640, 480}),
                         [](const ::testing::TestParamInfo<ScaledCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name) ch = ch == '-' ? '_' : ch;
                             return name;
                         });
