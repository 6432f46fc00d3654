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
#include "support/farsight_process.h"
#include "support/picture_search.h"
#include "support/run_binary.h"
#include "support/test_desktop.h"
#include "support/test_directory.h"
#include "support/x11vnc_server.h"
#include "support/xvnc_server.h"

namespace {

constexpr ULONG kServerWidth = 640, kServerHeight = 480;

struct WindowBox {
    bool found = false;
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

class OptionsOnX : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *program : {"Xvnc", "Xvfb", "xdotool", "xterm", "xwd", "xwud"}) {
            if (!programOnPath(program)) GTEST_SKIP() << program << " is not installed";
        }
        folder = makeTestDirectory("farsight-options-x");
        XvncOptions options;
        options.geometry = geometryOf(kServerWidth, kServerHeight);
        options.password = "secret";
        ASSERT_TRUE(server.start(options)) << server.error();
        ASSERT_TRUE(desktop.populate(server.display(), kServerWidth, kServerHeight, {300, 200}, {30, 40}))
            << desktop.error();
        ASSERT_TRUE(host.startDisplay("1024x768")) << host.error();
        ASSERT_EQ(xdotool({"mousemove", "0", "0"}), 0);
    }
    void TearDown() override { removeTestDirectory(folder); }

    int xdotool(const std::vector<std::string> &args) {
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), args.begin(), args.end());
        return runBinary("/usr/bin/env", command, {"DISPLAY=" + host.display()}).exitStatus;
    }
    std::vector<std::string> environment() const {
        return {"XDG_CONFIG_HOME=" + folder, "FarsightKey=", "FARSIGHT_HOST=", "DISPLAY=" + host.display(),
                "LSAN_OPTIONS=print_suppressions=0:suppressions=" FARSIGHT_SOURCE_DIR "/tests/integration/sdl_libraries.supp"};
    }
    // The host window whose title matches pattern, with its place.
    WindowBox window(const std::string &pattern) {
        WindowBox box;
        const std::string ids =
            runBinary("/usr/bin/env", {"xdotool", "search", "--name", pattern}, {"DISPLAY=" + host.display()}).out;
        std::istringstream first(ids);
        if (!(first >> box.id)) return box;
        const std::string shell = runBinary("/usr/bin/env", {"xdotool", "getwindowgeometry", "--shell", box.id},
                                            {"DISPLAY=" + host.display()})
                                      .out;
        std::istringstream lines(shell);
        for (std::string line; std::getline(lines, line);) {
            const size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string name = line.substr(0, equals);
            const int value = std::atoi(line.c_str() + equals + 1);
            if (name == "X") box.x = value;
            if (name == "Y") box.y = value;
            if (name == "WIDTH") box.width = value;
            if (name == "HEIGHT") box.height = value;
        }
        box.found = box.width > 0;
        return box;
    }
    // What the window shows, as a sample of its pixels.
    std::vector<ULONG> pictureOf(const WindowBox &box) {
        const ScreenImage screen = dumpScreen(host.display());
        std::vector<ULONG> sample;
        if (!screen.ok()) return sample;
        for (int y = box.y; y < box.y + box.height && y < static_cast<int>(screen.height); y += 3)
            for (int x = box.x; x < box.x + box.width && x < static_cast<int>(screen.width); x += 3)
                sample.push_back(screen.at(static_cast<ULONG>(x), static_cast<ULONG>(y)));
        return sample;
    }
    std::string focusedWindow() {
        std::string id;
        std::istringstream(
            runBinary("/usr/bin/env", {"xdotool", "getwindowfocus"}, {"DISPLAY=" + host.display()}).out) >>
            id;
        return id;
    }
    // Each try compares with the server's screen as it is then: a program on
    // it may still be drawing.
    Placement awaitServerPicture() {
        Placement where;
        const bool shown = eventually([&] {
            where = findPicture(dumpScreen(host.display()), dumpScreen(server.display()), 0, 0, 400, 300);
            return where.found;
        });
        EXPECT_TRUE(shown) << viewer.log();
        return where;
    }
    // Right-Amiga (the right Windows key) + O over the viewer, and the window it opens.
    WindowBox openOptions(const Placement &viewerPicture) {
        EXPECT_EQ(xdotool({"mousemove", std::to_string(viewerPicture.x + 100), std::to_string(viewerPicture.y + 100)}),
                  0);
        EXPECT_EQ(xdotool({"key", "Super_R+o"}), 0);
        WindowBox options;
        EXPECT_TRUE(eventually([&] { return (options = window("^Options$")).found; })) << viewer.log();
        // Without a window manager the keyboard goes to the window under the
        // pointer; keys are for it once it has the focus.
        EXPECT_EQ(xdotool({"mousemove", std::to_string(options.x + options.width - 8),
                           std::to_string(options.y + options.height / 2)}),
                  0);
        EXPECT_TRUE(eventually([&] { return focusedWindow() == options.id; })) << focusedWindow();
        // The program may take a moment to follow the focus: a key before
        // that would go to the viewer. Misc's key until its page shows, then
        // back to the first page.
        const std::vector<ULONG> firstPage = pictureOf(options);
        EXPECT_TRUE(eventually([&] {
            xdotool({"key", "m"});
            return pictureOf(options) != firstPage;
        })) << viewer.log();
        EXPECT_EQ(xdotool({"key", "o"}), 0);
        EXPECT_TRUE(eventually([&] { return pictureOf(options) == firstPage; })) << viewer.log();
        return options;
    }

    XvncServer server;
    TestDesktop desktop;
    X11vncServer host;  // only its X server: the user's screen
    FarsightProcess viewer;
    std::string folder;
};

}  // namespace

TEST_F(OptionsOnX, UseChangesTheEncodingOfTheNextUpdates) {
    ASSERT_TRUE(viewer.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", "WINDOW"},
                             environment()));
    const Placement where = awaitServerPicture();
    ASSERT_TRUE(where.found);
    const WindowBox options = openOptions(where);
    ASSERT_TRUE(options.found);
    // Encoder: from Tight one choice on to ZRle; then Use.
    ASSERT_EQ(xdotool({"key", "e"}), 0);
    ASSERT_EQ(xdotool({"key", "u"}), 0);
    EXPECT_TRUE(eventually([&] { return !window("^Options$").found; })) << viewer.log();

    // The terminal moved away uncovers the root picture, which the server
    // can only send anew. The update request that was waiting is answered
    // as it was asked; the encodings change before the next one.
    ASSERT_TRUE(desktop.moveTerminal({330, 20})) << desktop.error();
    ASSERT_TRUE(awaitServerPicture().found);
    ASSERT_TRUE(desktop.moveTerminal({30, 300})) << desktop.error();
    ASSERT_TRUE(awaitServerPicture().found);
    viewer.signal(SIGINT);
    EXPECT_EQ(viewer.waitForExit(), 0) << viewer.log();
    // The server's account of the connection, written as it closed.
    EXPECT_TRUE(eventually([&] { return server.log().find("ZRLE:") != std::string::npos; })) << server.log();
}

namespace {

// The middle of the requester's last text field (the file name), found in
// its picture: up a column between the first two buttons from the bottom,
// the field's lower and upper edges are the first two lines that differ
// from the window's background.
bool fileFieldMiddle(const ScreenImage &screen, const WindowBox &requester, int *x, int *y) {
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
    ASSERT_TRUE(viewer.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", "WINDOW"},
                             environment()));
    const Placement where = awaitServerPicture();
    ASSERT_TRUE(where.found);
    ASSERT_TRUE(openOptions(where).found);
    ASSERT_EQ(xdotool({"key", "s"}), 0);
    WindowBox requester;
    ASSERT_TRUE(eventually([&] { return (requester = window("^Save current configuration$")).found; }))
        << viewer.log();
    int x = 0, y = 0;
    ASSERT_TRUE(eventually([&] { return fileFieldMiddle(dumpScreen(host.display()), requester, &x, &y); }));
    const std::string icon = folder + "/Session";
    ASSERT_EQ(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}), 0);
    ASSERT_EQ(xdotool({"type", "--delay", "20", icon}), 0);
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(icon + ".info"); })) << viewer.log();
    viewer.signal(SIGINT);
    EXPECT_EQ(viewer.waitForExit(), 0) << viewer.log();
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
    ASSERT_TRUE(again.start({"--workbench", icon}, environment()));
    Placement shown;
    EXPECT_TRUE(eventually([&] {
        shown = findPicture(dumpScreen(host.display()), dumpScreen(server.display()), 0, 0, 400, 300);
        return shown.found;
    })) << again.log();
    again.signal(SIGINT);
    EXPECT_EQ(again.waitForExit(), 0) << again.log();
}
