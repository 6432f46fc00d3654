// Started with nothing on its command line, the real program on a real X
// server (Xvfb, SDL host) asks for the server in its connection window; the
// user types the host and password there with xdotool and connects to a
// real Xvnc.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/icon.h"
#include "support/program_on_x.h"
#include "support/picture_search.h"
#include "support/run_binary.h"
#include "support/test_desktop.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

class ConnectionWindowOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = missingProgram({"Xvnc", "Xvfb", "xdotool", "xwd"}); !missing.empty())
            GTEST_SKIP() << missing << " is not installed";
        folder = makeTestDirectory("farsight-connection-window-x");
        XvncOptions options;
        options.geometry = "640x480";
        options.desktop = "connection test";
        options.password = "secret";
        ASSERT_TRUE(server.start(options)) << server.error();
        ASSERT_TRUE(on.startDisplay("1024x768")) << on.error();
        awayFromTheView();
    }
    void TearDown() override {
        if (viewer.running()) on.stop();
        removeTestDirectory(folder);
    }

    // The host window of that title, once there is one; its id, or "".
    std::string awaitWindow(const std::string &title) {
        const std::string id = on.awaitWindow("^" + title + "$").id;
        if (id.empty()) ADD_FAILURE() << "no window \"" << title << "\"; " << whereItStands();
        return id;
    }
    // What the host screen holds and where a viewer that shows nothing
    // stands: for a failure that a rerun does not repeat.
    std::string whereItStands() {
        std::string report = "windows on the host:\n" + on.onHost({"xwininfo", "-root", "-tree"}).out;
        if (viewer.running() && programOnPath("gdb")) {
            report += "the viewer's stacks:\n" +
                      runBinary("/usr/bin/env", {"gdb", "-batch", "-nx", "-p", std::to_string(viewer.pid()), "-ex",
                                                 "thread apply all bt 30"})
                          .out;
        }
        return report;
    }
    // Without a window manager the keys go to the window under the pointer:
    // it rests on the window's patterned corner, away from any gadget.
    void pointInto(const std::string &window) {
        const XWindowBox box = on.geometry(window);
        ASSERT_GT(box.height, 0);
        ASSERT_EQ(on.xdotool({"mousemove", std::to_string(box.x + 3), std::to_string(box.y + box.height - 3)}), 0);
    }
    // The X pointer starts in the middle of the screen, where the view will
    // be; there it would have the server's cursor drawn over the picture
    // looked for. The far corner lies outside any view of a 640 x 480 desktop.
    void awayFromTheView() { ASSERT_EQ(on.xdotool({"mousemove", "1023", "767"}), 0); }
    // A screen that can only be found where it really is.
    ScreenImage populatedServerScreen() {
        if (!desktop.populate(server.display(), 640, 480, {300, 200}, {30, 40})) return ScreenImage{{}, {}, {}, desktop.error()};
        return dumpScreen(server.display());
    }
    std::string savedHosts() const {
        std::ifstream in(folder + "/farsight/env/FarsightHosts");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    XvncServer server;
    TestDesktop desktop;
    ProgramOnX on;
    FarsightProcess &viewer = on.viewer;
    std::string folder;
};

}  // namespace

TEST_F(ConnectionWindowOnX, HostAndPasswordTypedIntoTheWindowConnect) {
    const ScreenImage serverScreen = populatedServerScreen();
    ASSERT_TRUE(serverScreen.ok()) << serverScreen.error;
    ASSERT_TRUE(on.start({}, folder));
    const std::string window = awaitWindow("Connection");
    ASSERT_FALSE(window.empty()) << viewer.log();

    pointInto(window);  // the host field takes the keys already
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", hostAndPort}), 0);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);  // on to the password
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "secret"}), 0);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);  // a host is there: connect
    awayFromTheView();

    // The server's screen shows on the viewer's own screen (no options: the default).
    const bool shown = eventually([&] {
        return findPicture(dumpScreen(on.display()), serverScreen, 0, 0, 384, 288).found || !viewer.running();
    });
    EXPECT_TRUE(shown) << viewer.log();
    EXPECT_TRUE(viewer.running()) << viewer.log();
    EXPECT_EQ(savedHosts(), hostAndPort);  // offered first next time

    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

TEST_F(ConnectionWindowOnX, HomeAndEndMoveTheCursorAndOtherKeysTypeNothingIntoTheHost) {
    ASSERT_TRUE(on.start({}, folder));
    const std::string window = awaitWindow("Connection");
    ASSERT_FALSE(window.empty()) << viewer.log();
    pointInto(window);
    // The host typed without its first and last characters, which go in at
    // Home and End; the keys a field has no use for on the way add nothing.
    const std::string port = std::to_string(server.port()), hostAndPort = "127.0.0.1:" + port;
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", hostAndPort.substr(1, hostAndPort.size() - 2)}),
              0);
    ASSERT_EQ(on.xdotool({"key", "--delay", "20", "Insert", "Prior", "Home", "Next", "F1"}), 0);
    ASSERT_EQ(on.xdotool({"type", "1"}), 0);
    ASSERT_EQ(on.xdotool({"key", "--delay", "20", "End", "Insert", "Prior", "Next", "F1", "Help"}),
              0);
    ASSERT_EQ(on.xdotool({"type", port.substr(port.size() - 1)}), 0);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);  // on to the password
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "secret"}), 0);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);
    awayFromTheView();
    // What the field held is what the history keeps of the connection.
    EXPECT_TRUE(eventually([&] { return savedHosts() == hostAndPort || !viewer.running(); }))
        << "history: " << savedHosts() << "\n" << viewer.log();
    EXPECT_EQ(savedHosts(), hostAndPort) << viewer.log();
    EXPECT_TRUE(viewer.running()) << viewer.log();
}

TEST_F(ConnectionWindowOnX, ReconnectComesBackToTheWindowWithTheSameValues) {
    const ScreenImage serverScreen = populatedServerScreen();
    ASSERT_TRUE(serverScreen.ok()) << serverScreen.error;
    const std::string port = std::to_string(server.port());
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + port, "PASS=secret", "WINDOW", "TOOLBAR"}, folder));
    Placement where;
    ASSERT_TRUE(eventually([&] {
        where = findPicture(dumpScreen(on.display()), serverScreen, 100, 60, 300, 260);
        return where.found || !viewer.running();
    })) << viewer.log();
    ASSERT_TRUE(where.found) << viewer.log();

    // The toolbar's Reconnect button: sixth of the strip, 153 pixels in, its
    // 28-pixel square 2 pixels below the strip's top, the strip 34 high
    // right above the view.
    const std::string x = std::to_string(where.x + 153 + 14), y = std::to_string(where.y - 34 + 2 + 14);
    ASSERT_EQ(on.xdotool({"mousemove", x, y, "click", "1"}), 0);
    awayFromTheView();
    const std::string window = awaitWindow("Connection");
    ASSERT_FALSE(window.empty()) << viewer.log();
    EXPECT_EQ(savedHosts(), "");  // a start with a host given adds nothing to the history

    // The password field takes the keys: Return there connects with what
    // the window was given.
    pointInto(window);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);
    awayFromTheView();
    EXPECT_TRUE(eventually([&] {
        return (on.onHost({"xdotool", "search", "--onlyvisible", "--name", "^Connection$"}).out.empty() &&
                findPicture(dumpScreen(on.display()), serverScreen, 100, 60, 300, 260).found) ||
               !viewer.running();
    })) << viewer.log();
    EXPECT_TRUE(viewer.running()) << viewer.log();
    EXPECT_EQ(savedHosts(), "127.0.0.1:" + port);
}

namespace {

// The words of the Exec line of one of our desktop entries, with the link
// (or file) the desktop hands over in place of its field code.
std::vector<std::string> desktopCommand(const std::string &entry, const std::string &argument) {
    std::ifstream in(FARSIGHT_SOURCE_DIR "/data/desktop/" + entry);
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Exec=", 0) != 0) continue;
        std::istringstream split(line.substr(5));
        for (std::string word; split >> word;) words.push_back(word[0] == '%' ? argument : word);
    }
    return words;
}

}  // namespace

TEST_F(ConnectionWindowOnX, AVncLinkOpenedByTheDesktopAsksOnlyForThePassword) {
    const ScreenImage serverScreen = populatedServerScreen();
    ASSERT_TRUE(serverScreen.ok()) << serverScreen.error;
    const std::string port = std::to_string(server.port());
    std::vector<std::string> command =
        desktopCommand("farsight.desktop", "vnc://someone:other@127.0.0.1:" + port + "/ignored?PASS=wrong");
    ASSERT_EQ(command.size(), 2u);
    ASSERT_EQ(command[0], "farsight");
    ASSERT_TRUE(on.start({command.begin() + 1, command.end()}, folder));
    const std::string window = awaitWindow("Connection");
    ASSERT_FALSE(window.empty()) << viewer.log();

    // The password field takes the keys: the link gave the host.
    pointInto(window);
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "secret"}), 0);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);
    awayFromTheView();
    EXPECT_TRUE(eventually([&] {
        return findPicture(dumpScreen(on.display()), serverScreen, 0, 0, 384, 288).found || !viewer.running();
    })) << viewer.log();
    EXPECT_TRUE(viewer.running()) << viewer.log();
    EXPECT_EQ(savedHosts(), "127.0.0.1:" + port);
}

// A link that is not followed says why, and offers no host in its place:
// Return would otherwise connect to the most recent one unasked.
TEST_F(ConnectionWindowOnX, ARefusedLinkSaysWhyAndLeavesTheHostFieldEmpty) {
    const ScreenImage serverScreen = populatedServerScreen();
    ASSERT_TRUE(serverScreen.ok()) << serverScreen.error;
    ASSERT_TRUE(on.start({"vnc://some host:5901"}, folder, {"FarsightHosts=recent.invalid:5902"}));
    const std::string requester = awaitWindow("Error");
    ASSERT_FALSE(requester.empty()) << viewer.log();
    pointInto(requester);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);  // its Ok
    const std::string window = awaitWindow("Connection");
    ASSERT_FALSE(window.empty()) << viewer.log();
    EXPECT_NE(viewer.log().find("The link \"vnc://some host:5901\" was not followed: its host holds a character "
                                "that no host name has"),
              std::string::npos)
        << viewer.log();

    // What is typed is the whole host: the field held nothing before it.
    pointInto(window);
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", hostAndPort}), 0);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "secret"}), 0);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);
    awayFromTheView();
    EXPECT_TRUE(eventually([&] {
        return findPicture(dumpScreen(on.display()), serverScreen, 0, 0, 384, 288).found || !viewer.running();
    })) << viewer.log();
    EXPECT_EQ(savedHosts(), hostAndPort + "\nrecent.invalid:5902");
}

// An IPv6 link fills the field in brackets, reads back as that host and
// port, and is remembered as written.
TEST_F(ConnectionWindowOnX, AnIPv6LinkConnectsAndIsRememberedInBrackets) {
    XvncServer six;
    XvncOptions options;
    options.geometry = "640x480";
    options.password = "secret";
    options.interface = "::1";
    ASSERT_TRUE(six.start(options)) << six.error();
    if (!desktop.populate(six.display(), 640, 480, {300, 200}, {30, 40})) FAIL() << desktop.error();
    const ScreenImage serverScreen = dumpScreen(six.display());
    ASSERT_TRUE(serverScreen.ok()) << serverScreen.error;
    const std::string port = std::to_string(six.port());
    ASSERT_TRUE(on.start({"vnc://[::1]:" + port}, folder));
    const std::string window = awaitWindow("Connection");
    ASSERT_FALSE(window.empty()) << viewer.log();
    pointInto(window);
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "secret"}), 0);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);
    awayFromTheView();
    EXPECT_TRUE(eventually([&] {
        return findPicture(dumpScreen(on.display()), serverScreen, 0, 0, 384, 288).found || !viewer.running();
    })) << viewer.log();
    EXPECT_TRUE(viewer.running()) << viewer.log();
    EXPECT_EQ(savedHosts(), "[::1]:" + port);
    EXPECT_EQ(on.stop(), 0) << viewer.log();  // before its server goes
}

TEST_F(ConnectionWindowOnX, EscapeLeavesTheFieldAndThenQuits) {
    ASSERT_TRUE(on.start({}, folder));
    const std::string window = awaitWindow("Connection");
    ASSERT_FALSE(window.empty()) << viewer.log();
    pointInto(window);
    ASSERT_EQ(on.xdotool({"key", "Escape"}), 0);  // out of the host field
    ASSERT_EQ(on.xdotool({"key", "Escape"}), 0);  // the window's Quit
    EXPECT_EQ(viewer.waitForExit(), 0) << viewer.log();
    EXPECT_EQ(viewer.log(), "");
    EXPECT_EQ(savedHosts(), "");
}

TEST_F(ConnectionWindowOnX, ASavedConfigurationIconOpenedByTheDesktopConnectsAtOnce) {
    const ScreenImage serverScreen = populatedServerScreen();
    ASSERT_TRUE(serverScreen.ok()) << serverScreen.error;
    ProgramRun crypt = runFarsight({"CRYPT=secret"}, on.environment(folder));
    ASSERT_EQ(crypt.exitStatus, 0) << crypt.err;
    const std::vector<std::string> toolTypes = {"HOST=127.0.0.1", "PORT=" + std::to_string(server.port()),
                                                "SPASS=" + crypt.out.substr(0, 16), "WINDOW"};
    DiskObject *icon = GetDefDiskObject(WBPROJECT);
    ASSERT_NE(icon, nullptr);
    std::vector<char *> entries;
    for (const std::string &entry : toolTypes) entries.push_back(const_cast<char *>(entry.c_str()));
    entries.push_back(nullptr);
    char **own = icon->do_ToolTypes;
    icon->do_ToolTypes = entries.data();
    const std::string base = folder + "/Office";
    EXPECT_TRUE(PutDiskObject(base.c_str(), icon));
    icon->do_ToolTypes = own;
    FreeDiskObject(icon);

    // The desktop hands over the icon's file, ".info" and all.
    std::vector<std::string> command = desktopCommand("farsight-configuration.desktop", base + ".info");
    ASSERT_EQ(command.size(), 3u);
    ASSERT_EQ(command[1], "--workbench");
    ASSERT_TRUE(on.start({command.begin() + 1, command.end()}, folder));
    EXPECT_TRUE(eventually([&] {
        return findPicture(dumpScreen(on.display()), serverScreen, 100, 60, 300, 260).found || !viewer.running();
    })) << viewer.log();
    EXPECT_TRUE(viewer.running()) << viewer.log();
    EXPECT_TRUE(on.onHost({"xdotool", "search", "--onlyvisible", "--name", "^Connection$"}).out.empty());
}
