// Where the keyboard goes on a desktop without a window manager (Xvfb, the
// SDL host), with the real program and a terminal on a real Xvnc: once a
// dialog closes, and after a click into the viewer, what is typed reaches
// the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "support/picture_search.h"
#include "support/program_on_x.h"
#include "support/run_binary.h"
#include "support/server_terminal.h"
#include "support/spawn_logged.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DialogFocusOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = missingProgram({"Xvnc", "Xvfb", "xdotool", "xterm", "xwd", "xclock"});
            !missing.empty())
            GTEST_SKIP() << missing << " is not installed";
        folder = makeTestDirectory("farsight-dialog-focus");
        typed = folder + "/typed.txt";
        XvncOptions options;
        options.geometry = "640x480";
        options.password = "secret";
        ASSERT_TRUE(server.start(options)) << server.error();
        ASSERT_TRUE(on.startDisplay("1024x768")) << on.error();
        ASSERT_EQ(on.xdotool({"mousemove", "512", "384"}), 0);
        // The server's focus follows its pointer: keys go to the terminal
        // while the pointer is over it in the viewer.
        ASSERT_TRUE(startServerTerminal(server.display(), "-echo", typed, folder, &terminal));
        ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", "WINDOW", "TOOLBAR"},
                             folder));
        const Placement where = awaitTerminalInView(on.display(), server.display());
        ASSERT_TRUE(where.found) << viewer.log();
        // Over the terminal as the viewer shows it.
        pointInView = {std::to_string(where.x + 100), std::to_string(where.y + 50)};
        ASSERT_EQ(on.xdotool({"mousemove", pointInView[0], pointInView[1], "click", "1"}), 0);
    }
    void TearDown() override {
        if (viewer.running()) EXPECT_EQ(on.stop(), 0) << viewer.log();
        stopProcess(&terminal);
        stopProcess(&otherWindow);
        removeTestDirectory(folder);
    }

    // The viewer's title shows the help of the toolbar button under the
    // pointer: it may match a dialog's title and is left out.
    XWindowBox window(const std::string &pattern) const { return on.window(pattern, false, viewerId); }
    // Types the word and ends the line; true once the terminal has it.
    bool arrives(const std::string &word) {
        EXPECT_EQ(on.xdotool({"type", "--delay", "20", word}), 0);
        EXPECT_EQ(on.xdotool({"key", "Return"}), 0);
        return eventually([&] { return readFile(typed).find(word + "\n") != std::string::npos; });
    }
    // A dialog opened, then closed with its key while it has the keyboard.
    void openAndClose(const std::string &title, const std::function<void()> &open, const std::string &closeKey) {
        open();
        XWindowBox dialog;
        ASSERT_TRUE(eventually([&] { return (dialog = window(title)).found; })) << viewer.log();
        ASSERT_TRUE(eventually([&] { return on.focusedWindow() == dialog.id; })) << on.focusedWindow();
        ASSERT_EQ(on.xdotool({"key", closeKey}), 0);
        ASSERT_TRUE(eventually([&] { return !window(title).found; })) << viewer.log();
    }

    XvncServer server;
    ProgramOnX on;
    FarsightProcess &viewer = on.viewer;
    pid_t terminal = -1, otherWindow = -1;
    std::string folder, typed, viewerId;
    std::vector<std::string> pointInView;
};

}  // namespace

TEST_F(DialogFocusOnX, TheViewerHasTheKeyboardOnceADialogCloses) {
    ASSERT_TRUE(arrives("first"));
    openAndClose("^Options$", [&] { ASSERT_EQ(on.xdotool({"key", "Super_R+o"}), 0); }, "Escape");
    EXPECT_TRUE(arrives("afteroptions")) << readFile(typed) << viewer.log();
    // The toolbar's second button, a little inside the window's top left.
    const XWindowBox viewerWindow = window("^Farsight - ");
    ASSERT_TRUE(viewerWindow.found);
    viewerId = viewerWindow.id;
    openAndClose("^Information$",
                 [&] {
                     ASSERT_EQ(on.xdotool({"mousemove", std::to_string(viewerWindow.x + 51),
                                           std::to_string(viewerWindow.y + 30), "click", "1"}),
                               0);
                 },
                 "Return");
    ASSERT_EQ(on.xdotool({"mousemove", pointInView[0], pointInView[1]}), 0);
    EXPECT_TRUE(arrives("afterinformation")) << readFile(typed) << viewer.log();
    // The shortcut keys reach the viewer too: right Windows + O opens Options again.
    ASSERT_EQ(on.xdotool({"key", "Super_R+o"}), 0);
    EXPECT_TRUE(eventually([&] { return window("^Options$").found; })) << viewer.log();
}

TEST_F(DialogFocusOnX, AClickIntoTheViewerTakesTheKeyboardBack) {
    ASSERT_EQ(spawnLogged({"xclock", "-display", on.display(), "-geometry", "100x100+900+0"}, folder + "/xclock.log",
                          -1, nullptr, &otherWindow),
              0);
    std::string clock;
    ASSERT_TRUE(eventually([&] {
        std::istringstream(on.onHost({"xdotool", "search", "--class", "xclock"}).out) >> clock;
        return !clock.empty();
    }));
    ASSERT_EQ(on.xdotool({"windowfocus", "--sync", clock}), 0);
    ASSERT_EQ(on.xdotool({"mousemove", pointInView[0], pointInView[1], "click", "1"}), 0);
    EXPECT_TRUE(eventually([&] { return on.focusedWindow() != clock; })) << viewer.log();
    EXPECT_TRUE(arrives("clicked")) << readFile(typed) << viewer.log();
}
