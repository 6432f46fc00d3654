// The real program on a real X server (Xvfb) through the SDL host, showing a
// real Xvnc with VNC authentication: what the user sees is read back with
// xwd, the user's typing, clicks and clipboard go in with xdotool and xclip.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/program_on_x.h"
#include "support/picture_search.h"
#include "support/run_binary.h"
#include "support/spawn_logged.h"
#include "support/test_desktop.h"
#include "support/test_directory.h"
#include "support/x11vnc_server.h"
#include "support/xvnc_server.h"

namespace {

constexpr ULONG kServerWidth = 640, kServerHeight = 480;

std::string readFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ViewerOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = missingProgram({"Xvnc", "Xvfb", "xdotool", "xclip", "xterm", "xwd"});
            !missing.empty())
            GTEST_SKIP() << missing << " is not installed";
        folder = makeTestDirectory("farsight-viewer-x");
        ASSERT_TRUE(server.start(serverOptions())) << server.error();
        ASSERT_TRUE(on.startDisplay("1024x768")) << on.error();
        // The X pointer starts in the middle of the screen, where the viewer
        // window will be; moved away, it draws no cursor in the view.
        ASSERT_EQ(on.xdotool({"mousemove", "0", "0"}), 0);
    }
    void TearDown() override {
        stopProcess(&terminal);
        stopProcess(&clipboardOwner);
        stopProcess(&selectionOwner);
        removeTestDirectory(folder);
    }

    static XvncOptions serverOptions() {
        XvncOptions options;
        options.geometry = geometryOf(kServerWidth, kServerHeight);
        options.desktop = "viewer test";
        options.password = "secret";
        return options;
    }
    std::string output(const std::string &display, const std::vector<std::string> &command) {
        return runBinary("/usr/bin/env", command, {"DISPLAY=" + display}).out;
    }
    void startViewer(const std::string &kind = "WINDOW", const std::vector<std::string> &more = {}) {
        std::vector<std::string> arguments = {"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", kind};
        arguments.insert(arguments.end(), more.begin(), more.end());
        ASSERT_TRUE(on.start(arguments, folder));
    }
    // xclip holding text as the display's selection ("primary" or
    // "clipboard") until it is stopped or another program takes it.
    std::string selectionOf(const std::string &display, const std::string &selection) {
        return output(display, {"xclip", "-o", "-selection", selection});
    }
    void offerSelection(const std::string &display, const std::string &selection, const std::string &text,
                        pid_t *owner) {
        stopProcess(owner);
        const std::string file = folder + "/" + selection + ".txt";
        std::ofstream(file) << text;
        ASSERT_EQ(spawnLogged({"xclip", "-quiet", "-display", display, "-selection", selection, "-i", file},
                              folder + "/xclip.log", -1, nullptr, owner),
                  0);
        // Held once it reads back, and not before: what comes next comes after it.
        ASSERT_TRUE(eventually([&] { return selectionOf(display, selection) == text; }));
    }
    // The user's copies until the server's selection has the text: the
    // desktop gives a program a second to hand out its selection, and on a
    // loaded machine a copy may miss that. How many copies it took.
    int offerUntilTheServerHasIt(const std::string &selection, const std::string &text, pid_t *owner) {
        int copies = 0;
        bool arrived = false;
        while (copies < 3 && !arrived) {
            offerSelection(on.display(), selection, text, owner);
            ++copies;
            arrived = eventuallyWithin(10, [&] { return selectionOf(server.display(), "clipboard") == text; });
        }
        EXPECT_TRUE(arrived) << selectionOf(server.display(), "clipboard") << viewer.log();
        return copies;
    }
    // Where the server's screen shows on the host screen, once it does: by
    // default in the centred window, within its frame. A program on the
    // server may still be drawing when the screen given was taken: each try
    // compares with the server's screen as it is then (of the same size).
    Placement awaitServerPicture(const ScreenImage &serverScreen, ULONG x0 = 160, ULONG y0 = 100, ULONG x1 = 230,
                                 ULONG y1 = 190) {
        Placement where;
        ScreenImage wanted = serverScreen;
        const bool shown = eventually([&] {
            const ScreenImage now = dumpScreen(server.display());
            if (now.ok() && now.width == wanted.width && now.height == wanted.height) wanted = now;
            const ScreenImage seen = dumpScreen(on.display());
            where = findPicture(seen, wanted, x0, y0, x1, y1);
            return where.found;
        });
        EXPECT_TRUE(shown) << viewer.log();
        return where;
    }
    void keepScreenshot(const std::string &name) {
        const char *directory = std::getenv("FARSIGHT_ARTIFACTS");
        if (directory == nullptr || directory[0] == '\0') return;
        const std::string command = "xwd -root -silent -display " + on.display() + " | convert xwd:- '" +
                                    std::string(directory) + "/" + name + "'";
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not keep " << name;
    }

    // The user's desktop to the server's display and back. The desktop gives
    // a program a second to hand out its selection; on a loaded machine a
    // copy may miss that, so the user copies again.
    void exchangeClipboard(const std::string &serverDisplay, const std::string &fromHost,
                           const std::string &fromServer) {
        const std::string file = folder + "/clip.txt";
        std::ofstream(file) << fromHost;
        bool arrived = false;
        for (int copy = 0; copy < 3 && !arrived; ++copy) {
            stopProcess(&clipboardOwner);
            ASSERT_EQ(spawnLogged({"xclip", "-quiet", "-display", on.display(), "-selection", "clipboard", "-i", file},
                                  folder + "/xclip.log", -1, nullptr, &clipboardOwner),
                      0);
            arrived = eventuallyWithin(10, [&] {
                return output(serverDisplay, {"xclip", "-o", "-selection", "clipboard"}) == fromHost;
            });
        }
        EXPECT_TRUE(arrived) << output(serverDisplay, {"xclip", "-o", "-selection", "clipboard"}) << viewer.log();
        stopProcess(&clipboardOwner);

        std::ofstream(file) << fromServer;
        ASSERT_EQ(spawnLogged({"xclip", "-quiet", "-display", serverDisplay, "-selection", "clipboard", "-i", file},
                              folder + "/xclip.log", -1, nullptr, &clipboardOwner),
                  0);
        EXPECT_TRUE(eventually([&] {
            return output(on.display(), {"xclip", "-o", "-selection", "clipboard"}) == fromServer;
        })) << output(on.display(), {"xclip", "-o", "-selection", "clipboard"}) << viewer.log();
        stopProcess(&clipboardOwner);
    }

    XvncServer server;
    ProgramOnX on;
    FarsightProcess &viewer = on.viewer;
    pid_t terminal = -1;
    pid_t clipboardOwner = -1;
    pid_t selectionOwner = -1;
    std::string folder;
};

}  // namespace

TEST_F(ViewerOnX, ShowsTheServersPixelsAndPassesTypingAndClicks) {
    // A terminal on the server whose input lands in a file: the mouse
    // reporting mode turns clicks into input too.
    const std::string typed = folder + "/typed.txt";
    ASSERT_EQ(spawnLogged({"xterm", "-display", server.display(), "-geometry", "40x8+20+20", "-e", "sh", "-c",
                           "printf '\\033[?1000h'; exec cat -v > '" + typed + "'"},
                          folder + "/xterm.log", -1, nullptr, &terminal),
              0);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(typed); }));
    ScreenImage serverScreen;
    ASSERT_TRUE(eventually([&] {
        serverScreen = dumpScreen(server.display());
        return serverScreen.ok() && serverScreen.at(30, 30) != serverScreen.at(5, 5);
    }));

    startViewer();
    Placement where = awaitServerPicture(serverScreen);
    ASSERT_TRUE(where.found);
    keepScreenshot("viewer-window.png");

    // Into the terminal's area on the server, through the viewer.
    const std::string x = std::to_string(where.x + 60), y = std::to_string(where.y + 50);
    ASSERT_EQ(on.xdotool({"mousemove", x, y}), 0);
    ASSERT_EQ(on.xdotool({"click", "1"}), 0);
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "hello farsight"}), 0);
    ASSERT_EQ(on.xdotool({"key", "Return"}), 0);
    EXPECT_TRUE(eventually([&] { return readFile(typed).find("hello farsight") != std::string::npos; }))
        << readFile(typed) << viewer.log();
    // The click came first, as the terminal's mouse report (ESC [ M ...).
    EXPECT_NE(readFile(typed).find("^[[M"), std::string::npos) << readFile(typed);

    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

TEST_F(ViewerOnX, ClipboardGoesBothWays) {
    startViewer();
    ScreenImage serverScreen = dumpScreen(server.display());
    ASSERT_TRUE(awaitServerPicture(serverScreen).found);
    exchangeClipboard(server.display(), "from the host", "from the server");
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

// Xvnc exchanges UTF-8 (the extended clipboard); text ISO 8859-1 cannot hold
// arrives whole, both ways, line ends included.
TEST_F(ViewerOnX, UnicodeClipboardGoesBothWaysWithXvnc) {
    startViewer();
    ASSERT_TRUE(awaitServerPicture(dumpScreen(server.display())).found);
    exchangeClipboard(server.display(), "Grüße €\nzwei Zeilen", "Ελληνικά €\n");
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

// Text selected on the user's desktop is the server's to paste (Xvnc makes
// what it receives its PRIMARY and CLIPBOARD), and text selected on the
// server is the user's to paste with the middle button.
TEST_F(ViewerOnX, PrimarySelectionGoesBothWaysWithXvnc) {
    startViewer();
    ASSERT_TRUE(awaitServerPicture(dumpScreen(server.display())).found);
    offerUntilTheServerHasIt("primary", "selected here \xC2\xBD \xE2\x82\xAC", &selectionOwner);
    EXPECT_EQ(selectionOf(server.display(), "primary"), "selected here \xC2\xBD \xE2\x82\xAC");

    offerSelection(server.display(), "primary", "selected there\nzwei", &clipboardOwner);
    // The selection is set before the clipboard: wait for the clipboard.
    EXPECT_TRUE(eventually([&] { return selectionOf(on.display(), "clipboard") == "selected there\nzwei"; }))
        << selectionOf(on.display(), "clipboard") << viewer.log();
    EXPECT_EQ(selectionOf(on.display(), "primary"), "selected there\nzwei");
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

// With NOPRIMARY the clipboard alone is exchanged. What the server was told
// is read from its log: every announcement of ours is there, one per copy.
TEST_F(ViewerOnX, NoPrimaryExchangesTheClipboardAlone) {
    server.stop();
    XvncOptions options = serverOptions();
    options.extraArguments = {"-Log", "Selection:stderr:100"};
    ASSERT_TRUE(server.start(options)) << server.error();
    startViewer("WINDOW", {"NOPRIMARY"});
    ASSERT_TRUE(awaitServerPicture(dumpScreen(server.display())).found);
    const auto announcements = [&] {
        const std::string log = server.log();
        int count = 0;
        for (const char *line : {"Remote clipboard announced", "Remote clipboard lost"}) {
            for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
        }
        return count;
    };
    const int before = announcements();
    offerSelection(on.display(), "primary", "selected here", &selectionOwner);
    // A copy after the selection: once the server has it, the selection
    // would have been told before it.
    const int copies = offerUntilTheServerHasIt("clipboard", "copied here", &clipboardOwner);
    EXPECT_EQ(announcements() - before, copies) << server.log();
    EXPECT_EQ(selectionOf(server.display(), "primary"), "copied here");

    offerSelection(server.display(), "primary", "selected there", &clipboardOwner);
    EXPECT_TRUE(eventually([&] { return selectionOf(on.display(), "clipboard") == "selected there"; }))
        << selectionOf(on.display(), "clipboard") << viewer.log();
    // The clipboard and the selection are set together, the selection first.
    EXPECT_EQ(selectionOf(on.display(), "primary"), "selected here");
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

// x11vnc takes and hands out cut text in ISO 8859-1 (its desktop's UTF-8
// goes out unconverted): text goes both ways as the text it was. x11vnc does
// not offer what it received to the programs of an Xvfb desktop, so that
// direction is read from its own account of what it received.
TEST_F(ViewerOnX, ClipboardGoesBothWaysWithX11vnc) {
    X11vncServer peer;
    ASSERT_TRUE(peer.startDisplay(geometryOf(kServerWidth, kServerHeight))) << peer.error();
    ASSERT_TRUE(peer.startServer({"-noquiet", "-seldir", "send,recv,debug"})) << peer.error();
    // x11vnc asks for no password; the viewer needs one to connect at once.
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(peer.port()), "PASS=unused", "WINDOW"}, folder));
    const std::string file = folder + "/clip.txt";
    std::ofstream(file) << "Straße ½ ©";
    ASSERT_EQ(spawnLogged({"xclip", "-quiet", "-display", peer.display(), "-selection", "clipboard", "-i", file},
                          folder + "/xclip.log", -1, nullptr, &clipboardOwner),
              0);
    // x11vnc looks at its selection only now and then.
    EXPECT_TRUE(eventuallyWithin(150, [&] {
        return output(on.display(), {"xclip", "-o", "-selection", "clipboard"}) == "Straße ½ ©";
    })) << output(on.display(), {"xclip", "-o", "-selection", "clipboard"}) << viewer.log();
    stopProcess(&clipboardOwner);

    std::ofstream(file) << "Grüße à la carte";
    ASSERT_EQ(spawnLogged({"xclip", "-quiet", "-display", on.display(), "-selection", "clipboard", "-i", file},
                          folder + "/xclip.log", -1, nullptr, &clipboardOwner),
              0);
    EXPECT_TRUE(eventually([&] {
        return peer.log().find("xcut_receive: 'Gr\xFC\xDF" "e \xE0 la carte'") != std::string::npos;
    })) << peer.log() << viewer.log();
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

// The server's desktop grows and shrinks (xrandr on its screen): the window
// that showed all of it follows both ways on the user's screen.
TEST_F(ViewerOnX, WindowFollowsTheServersDesktopSize) {
    TestDesktop desktop;
    ASSERT_TRUE(desktop.populate(server.display(), kServerWidth, kServerHeight, {300, 200}, {30, 40}))
        << desktop.error();
    startViewer();
    const ScreenImage first = dumpScreen(server.display());
    ASSERT_TRUE(first.ok());
    awaitServerPicture(first);
    for (const auto &[width, height] : {std::pair<ULONG, ULONG>{800, 600}, {kServerWidth, kServerHeight}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const std::string size = geometryOf(width, height);
        ProgramRun resize = runBinary("/bin/sh", {"-c", "xrandr -display \"$1\" -s \"$2\"", "sh", server.display(), size});
        ASSERT_EQ(resize.exitStatus, 0) << resize.err;
        Placement where;
        ScreenImage seen;
        const bool shown = eventually([&] {
            const ScreenImage screen = dumpScreen(server.display());
            seen = dumpScreen(on.display());
            if (!screen.ok() || !seen.ok() || screen.width != width) return false;
            where = findPicture(seen, screen, 0, 0, 1024 - width, 768 - height);
            return where.found;
        });
        ASSERT_TRUE(shown) << viewer.log();
        // Beside the window's right frame lies the user's desktop again.
        ASSERT_LT(where.x + width + 30, seen.width);
        EXPECT_EQ(seen.at(where.x + width + 30, where.y + 50), seen.at(seen.width - 1, seen.height - 1));
    }
    keepScreenshot("followed.png");
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

// The overlay on the SDL host: the server's picture stretched by half again
// into the window, at the layer's 5-6-5 precision, nearest pixel.
TEST_F(ViewerOnX, OverlayStretchesThePictureIntoTheWindow) {
    TestDesktop desktop;
    ASSERT_TRUE(desktop.populate(server.display(), kServerWidth, kServerHeight, {300, 200}, {30, 40}))
        << desktop.error();
    const ScreenImage serverScreen = dumpScreen(server.display());
    ASSERT_TRUE(serverScreen.ok());
    constexpr ULONG kWidth = kServerWidth * 3 / 2, kHeight = kServerHeight * 3 / 2;
    ScreenImage stretched;
    stretched.width = kWidth;
    stretched.height = kHeight;
    for (ULONG y = 0; y < kHeight; ++y) {
        for (ULONG x = 0; x < kWidth; ++x) {
            const ULONG c = serverScreen.at(x * kServerWidth / kWidth, y * kServerHeight / kHeight);
            const ULONG r = (c >> 19) & 0x1F, g = (c >> 10) & 0x3F, b = (c >> 3) & 0x1F;
            stretched.pixels.push_back((((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) |
                                       ((b << 3) | (b >> 2)));
        }
    }
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", "WINDOW", "SCALE",
                          "OVERLAY=100", "WIDTH=" + std::to_string(kWidth), "HEIGHT=" + std::to_string(kHeight)}, folder));
    awaitServerPicture(stretched, 0, 0, 60, 60);
    keepScreenshot("overlay.png");
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

TEST_F(ViewerOnX, OwnScreenShowsTheDesktopOverTheWholeDisplay) {
    TestDesktop desktop;  // something to tell the picture from an empty screen
    ASSERT_TRUE(desktop.populate(server.display(), kServerWidth, kServerHeight, {300, 200}, {30, 40}))
        << desktop.error();
    const ScreenImage serverScreen = dumpScreen(server.display());
    ASSERT_TRUE(serverScreen.ok());
    startViewer("TOOLBAR");
    // At the top left, under the toolbar's strip: the screen's window stays
    // above the screen itself.
    const Placement where = awaitServerPicture(serverScreen, 0, 0, 0, 60);
    EXPECT_EQ(where.y, 32u);
    // The screen covers the whole display, black beside and below the picture.
    const ScreenImage seen = dumpScreen(on.display());
    ASSERT_TRUE(seen.ok());
    for (const auto &[x, y] : {std::pair<ULONG, ULONG>{kServerWidth, 100}, {1023, 0}, {1023, 767}, {0, 767},
                               {kServerWidth - 1, where.y + kServerHeight}}) {
        EXPECT_EQ(seen.at(x, y), 0u) << x << "," << y;
    }
    EXPECT_EQ(on.stop(), 0) << viewer.log();
}

// A display with several modes (Xvnc's RandR, where Xvfb has one): an own
// screen for a desktop smaller than the user's switches the display to the
// mode that fits it, and shows the picture over all of it.
TEST(OwnScreenOnAMultiModeDisplay, SwitchesToTheModeThatFitsTheDesktop) {
    if (const std::string missing = missingProgram({"Xvnc", "xwd"}); !missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    const std::string folder = makeTestDirectory("farsight-own-screen-mode");
    XvncServer server, user;
    XvncOptions options;
    options.geometry = "800x600";
    options.password = "secret";
    ASSERT_TRUE(server.start(options)) << server.error();
    ASSERT_TRUE(user.startSized(1024, 768)) << user.error();
    TestDesktop desktop;
    ASSERT_TRUE(desktop.populate(server.display(), 800, 600, {300, 200}, {30, 40})) << desktop.error();
    const ScreenImage serverScreen = dumpScreen(server.display());
    ASSERT_TRUE(serverScreen.ok());

    FarsightProcess viewer;
    ASSERT_TRUE(viewer.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret"},
                             programEnvironment(user.display(), folder)));
    ScreenImage seen;
    EXPECT_TRUE(eventually([&] {
        seen = dumpScreen(user.display());
        return seen.ok() && seen.width == 800 && seen.height == 600 &&
               findPicture(seen, serverScreen, 0, 0, 0, 0).found;
    })) << seen.width << "x" << seen.height << "\n" << viewer.log();
    viewer.signal(SIGINT);
    EXPECT_EQ(viewer.waitForExit(), 0) << viewer.log();
    removeTestDirectory(folder);
}
