// The options window of the real program on Xvfb through the SDL host,
// driven only with xdotool: what Use changes reaches a real Xvnc, and Save
// as writes an icon that starts the same session again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/icon.h"
#include "support/program_on_x.h"
#include "support/picture_search.h"
#include "support/run_binary.h"
#include "support/served_desktop.h"
#include "support/test_desktop.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

constexpr ULONG kServerWidth = 640, kServerHeight = 480;

class OptionsOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = missingProgram({"Xvnc", "Xvfb", "xdotool", "xterm", "xwd", "xwud"});
            !missing.empty())
            GTEST_SKIP() << missing << " is not installed";
        folder = makeTestDirectory("farsight-options-x");
        ASSERT_EQ(startServedDesktop({kServerWidth, kServerHeight, {300, 200}, {30, 40}, "1024x768"}, &server, &desktop, &on),
                  "");
    }
    void TearDown() override { removeTestDirectory(folder); }

    // What the window shows, as a sample of its pixels.
    std::vector<ULONG> pictureOf(const XWindowBox &box) {
        const ScreenImage screen = dumpScreen(on.display());
        std::vector<ULONG> sample;
        if (!screen.ok()) return sample;
        for (int y = box.y; y < box.y + box.height && y < static_cast<int>(screen.height); y += 3)
            for (int x = box.x; x < box.x + box.width && x < static_cast<int>(screen.width); x += 3)
                sample.push_back(screen.at(static_cast<ULONG>(x), static_cast<ULONG>(y)));
        return sample;
    }
    // Each try compares with the server's screen as it is then: a program on
    // it may still be drawing.
    Placement awaitServerPicture() {
        Placement where;
        const bool shown = eventually([&] {
            where = findPicture(dumpScreen(on.display()), dumpScreen(server.display()), 0, 0, 400, 300);
            return where.found;
        });
        EXPECT_TRUE(shown) << viewer.log();
        return where;
    }
    // Right-Amiga (the right Windows key) + O over the viewer, and the window it opens.
    XWindowBox openOptions(const Placement &viewerPicture) {
        EXPECT_EQ(on.xdotool({"mousemove", std::to_string(viewerPicture.x + 100), std::to_string(viewerPicture.y + 100)}),
                  0);
        EXPECT_EQ(on.xdotool({"key", "Super_R+o"}), 0);
        XWindowBox options;
        EXPECT_TRUE(eventually([&] { return (options = on.window("^Options$", false)).found; })) << viewer.log();
        // Without a window manager the keyboard goes to the window under the
        // pointer; keys are for it once it has the focus.
        EXPECT_EQ(on.xdotool({"mousemove", std::to_string(options.x + options.width - 8),
                              std::to_string(options.y + options.height / 2)}),
                  0);
        EXPECT_TRUE(eventually([&] { return on.focusedWindow() == options.id; })) << on.focusedWindow();
        // The program may take a moment to follow the focus: a key before
        // that would go to the viewer. Misc's key until its page shows, then
        // back to the first page.
        const std::vector<ULONG> firstPage = pictureOf(options);
        EXPECT_TRUE(eventually([&] {
            on.xdotool({"key", "m"});
            return pictureOf(options) != firstPage;
        })) << viewer.log();
        EXPECT_EQ(on.xdotool({"key", "o"}), 0);
        EXPECT_TRUE(eventually([&] { return pictureOf(options) == firstPage; })) << viewer.log();
        return options;
    }

    XvncServer server;
    TestDesktop desktop;
    ProgramOnX on;
    FarsightProcess &viewer = on.viewer;
    std::string folder;
};

}  // namespace

TEST_F(OptionsOnX, UseChangesTheEncodingOfTheNextUpdates) {
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", "WINDOW"}, folder));
    const Placement where = awaitServerPicture();
    ASSERT_TRUE(where.found);
    const XWindowBox options = openOptions(where);
    ASSERT_TRUE(options.found);
    // Encoder: from Tight one choice on to ZRle; then Use.
    ASSERT_EQ(on.xdotool({"key", "e"}), 0);
    ASSERT_EQ(on.xdotool({"key", "u"}), 0);
    EXPECT_TRUE(eventually([&] { return !on.window("^Options$", false).found; })) << viewer.log();

    // The terminal moved away uncovers the root picture, which the server
    // can only send anew. The update request that was waiting is answered
    // as it was asked; the encodings change before the next one.
    ASSERT_TRUE(desktop.moveTerminal({330, 20})) << desktop.error();
    ASSERT_TRUE(awaitServerPicture().found);
    ASSERT_TRUE(desktop.moveTerminal({30, 300})) << desktop.error();
    ASSERT_TRUE(awaitServerPicture().found);
    EXPECT_EQ(on.stop(), 0) << viewer.log();
    // The server's account of the connection, written as it closed.
    EXPECT_TRUE(eventually([&] { return server.log().find("ZRLE:") != std::string::npos; })) << server.log();
}

namespace {

// The middle of the requester's last text field (the file name), found in
// its picture: up a column between the first two buttons from the bottom,
// the field's lower and upper edges are the first two lines that differ
// from the window's background.
bool fileFieldMiddle(const ScreenImage &screen, const XWindowBox &requester, int *x, int *y) {
    *x = requester.x + requester.width * 34 / 100;
    const int inside = requester.y + requester.height - 8;
    const ULONG background = screen.at(static_cast<ULONG>(*x), static_cast<ULONG>(inside));
    int edges[2] = {-1, -1};
    int found = 0;
    bool onEdge = false;
    for (int row = inside; row > requester.y && found < 2; --row) {
        const bool differs = screen.at(static_cast<ULONG>(*x), static_cast<ULONG>(row)) != background;
        if (differs && !onEdge) edges[found++] = row;
        onEdge = differs;
    }
    if (found < 2) return false;
    *y = (edges[0] + edges[1]) / 2;
    return true;
}

}  // namespace

TEST_F(OptionsOnX, SaveAsWritesAnIconThatStartsTheSameSession) {
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", "WINDOW"}, folder));
    const Placement where = awaitServerPicture();
    ASSERT_TRUE(where.found);
    ASSERT_TRUE(openOptions(where).found);
    ASSERT_EQ(on.xdotool({"key", "s"}), 0);
    XWindowBox requester;
    ASSERT_TRUE(eventually([&] { return (requester = on.window("^Save current configuration$", false)).found; }))
        << viewer.log();
    int x = 0, y = 0;
    ASSERT_TRUE(eventually([&] { return fileFieldMiddle(dumpScreen(on.display()), requester, &x, &y); }));
    const std::string icon = folder + "/Session";
    ASSERT_EQ(on.xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}), 0);
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", icon}), 0);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(icon + ".info"); })) << viewer.log();
    EXPECT_EQ(on.stop(), 0) << viewer.log();
    // It holds the stored password: for its owner's eyes only.
    struct stat status {};
    ASSERT_EQ(stat((icon + ".info").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    DiskObject *saved = GetDiskObject(icon.c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(FindToolType(saved->do_ToolTypes, "HOST"), "127.0.0.1");
    EXPECT_NE(FindToolType(saved->do_ToolTypes, "SPASS"), nullptr);
    EXPECT_NE(FindToolType(saved->do_ToolTypes, "WINDOW"), nullptr);
    FreeDiskObject(saved);

    // Opened from the desktop, the icon connects at once and shows the server in a window.
    FarsightProcess again;
    ASSERT_TRUE(again.start({"--workbench", icon}, on.environment(folder)));
    Placement shown;
    EXPECT_TRUE(eventually([&] {
        shown = findPicture(dumpScreen(on.display()), dumpScreen(server.display()), 0, 0, 400, 300);
        return shown.found;
    })) << again.log();
    again.signal(SIGINT);
    EXPECT_EQ(again.waitForExit(), 0) << again.log();
}
