// Typing as a user does, into the real program under a real X server
// (Xvfb, SDL host), to a terminal on a real Xvnc: what arrives is what the
// terminal wrote, and no key may stay down on the server afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/picture_search.h"
#include "support/program_on_x.h"
#include "support/run_binary.h"
#include "support/server_keys.h"
#include "support/server_terminal.h"
#include "support/spawn_logged.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

// The X key codes of the Windows keys on Xvfb's keyboard; xdotool given
// their names presses the left one for the right one too.
const std::string kLeftWindowsKey = "133", kRightWindowsKey = "134";

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string joined(const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &name : names) text += name + " ";
    return text;
}

class KeyboardOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing =
                missingProgram({"Xvnc", "Xvfb", "xdotool", "xterm", "xwd", "setxkbmap", "xmodmap", "xclock"});
            !missing.empty())
            GTEST_SKIP() << missing << " is not installed";
        folder = makeTestDirectory("farsight-keyboard-x");
        typed = folder + "/typed.txt";
        XvncOptions options;
        options.geometry = "640x480";
        options.password = "secret";
        ASSERT_TRUE(server.start(options)) << server.error();
        ASSERT_TRUE(on.startDisplay("1024x768")) << on.error();
        if (!startingLayout().empty()) ASSERT_EQ(on.onHost({"setxkbmap", startingLayout()}).exitStatus, 0);
        // The pointer in the middle of the screen, where the window's middle
        // will be: the cursor is drawn there, in the part of the picture
        // that is not compared.
        ASSERT_EQ(on.xdotool({"mousemove", "512", "384"}), 0);
        // The server's keyboard focus follows its pointer: typing goes to
        // the terminal while the pointer is over it. The pointer starts in
        // the middle of the server's screen, away from the terminal.
        ASSERT_TRUE(startServerTerminal(server.display(), "raw -echo", typed, folder, &terminal));
        ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", "WINDOW"}, folder));
        const Placement where = awaitTerminalInView(on.display(), server.display());
        ASSERT_TRUE(where.found) << viewer.log();
        pointInView = {std::to_string(where.x + 100), std::to_string(where.y + 50)};
        ASSERT_EQ(on.xdotool({"mousemove", pointInView[0], pointInView[1]}), 0);
        ASSERT_EQ(on.xdotool({"click", "1"}), 0);
    }
    void TearDown() override {
        if (viewer.running()) {
            EXPECT_EQ(on.stop(), 0) << viewer.log();
        }
        stopProcess(&terminal);
        stopProcess(&otherWindow);
        removeTestDirectory(folder);
    }

    // The host's layout before the viewer starts; empty: the X server's own.
    virtual std::string startingLayout() const { return ""; }
    // Ends the line and waits until the terminal has it; the text of every
    // line so far. The terminal passes each byte on as typed (raw): Return
    // stays a carriage return, so that a line feed is told apart.
    std::string lineArrives(const std::string &expected) {
        EXPECT_EQ(on.xdotool({"key", "Return"}), 0);
        const bool arrived = eventually([&] { return readFile(typed).find(expected + "\r") != std::string::npos; });
        EXPECT_TRUE(arrived) << "wanted: " << expected << "\ngot: " << readFile(typed) << viewer.log();
        return readFile(typed);
    }
    // A clock window of the host's takes the input focus.
    void focusAnotherWindow() {
        ASSERT_EQ(spawnLogged({"xclock", "-display", on.display(), "-geometry", "100x100+900+0"},
                              folder + "/xclock.log", -1, nullptr, &otherWindow),
                  0);
        std::string clock;
        ASSERT_TRUE(eventually([&] {
            clock = on.onHost({"xdotool", "search", "--class", "xclock"}).out;
            return !clock.empty();
        }));
        clock = clock.substr(0, clock.find('\n'));
        ASSERT_EQ(on.xdotool({"windowfocus", clock}), 0);
    }
    // The terminal on the server misses the first key its server maps a
    // key code for (a character its layout lacks): one is typed until it
    // arrives, before what is looked at.
    void serverMapsKeysOfItsOwn() {
        EXPECT_TRUE(eventually([&] {
            on.xdotool({"type", "--delay", "200", "é"});
            on.xdotool({"key", "Return"});
            return readFile(typed).find("é\r") != std::string::npos;
        })) << readFile(typed);
    }
    void expectNoKeyHeld() {
        std::vector<std::string> held;
        EXPECT_TRUE(eventually([&] {
            held = keysHeldOn(server.display());
            return held.empty();
        })) << "held on the server: " << joined(held);
    }

    XvncServer server;
    ProgramOnX on;
    FarsightProcess &viewer = on.viewer;
    pid_t terminal = -1, otherWindow = -1;
    std::string folder, typed;
    std::vector<std::string> pointInView;
};

}  // namespace

TEST_F(KeyboardOnX, EveryPrintableCharacterArrivesAndNoKeyStaysDown) {
    std::string printable;
    for (char c = ' '; c <= '~'; ++c) printable += c;
    // Faster than 15 ms a key, the window system takes a key typed twice
    // for one held down (its auto-repeat guess), which no person types.
    ASSERT_EQ(on.xdotool({"type", "--delay", "15", printable}), 0);
    // Fast typing lets go of Shift before the key it shifted.
    ASSERT_EQ(on.xdotool({"keydown", "shift", "keydown", "4", "keyup", "shift", "keyup", "4", "keydown", "shift",
                          "keydown", "a", "keyup", "shift", "keyup", "a"}),
              0);
    lineArrives(printable + "$A");
    expectNoKeyHeld();
}

TEST_F(KeyboardOnX, TheLayoutFollowsTheHostWhileRunning) {
    auto switchTo = [&](const std::string &layout, const std::string &probe) {
        ASSERT_EQ(on.onHost({"setxkbmap", layout}).exitStatus, 0);
        EXPECT_TRUE(eventually([&] {
            on.xdotool({"type", probe});
            on.xdotool({"key", "Return"});
            return readFile(typed).find(probe + "\r") != std::string::npos;
        })) << layout << ": " << readFile(typed);
    };
    // Keys typed while the X server switches its layout may be lost on the
    // way to the program: a character of the new layout is typed until it
    // arrives (by the old layout's keymap it never would).
    switchTo("de", "ä");
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "äöüß@€zy"}), 0);
    lineArrives("äöüß@€zy");
    switchTo("fr", "é");
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "éèàç@€aq"}), 0);
    lineArrives("éèàç@€aq");
    expectNoKeyHeld();
    EXPECT_EQ(on.onHost({"setxkbmap", "us"}).exitStatus, 0);
}

TEST_F(KeyboardOnX, AmigaKeysAreCommandsOrControlEscape) {
    // Left Windows + a: Control and Escape held, then a: the terminal reads
    // Escape and Control+A.
    ASSERT_EQ(on.xdotool({"type", "x"}), 0);
    ASSERT_EQ(on.xdotool({"keydown", kLeftWindowsKey, "key", "a", "keyup", kLeftWindowsKey}), 0);
    lineArrives("x\x1b\x01");
    expectNoKeyHeld();
    // Right Windows + F: the display becomes a screen of its own, at the top
    // left of the monitor; the server gets none of it. The pointer goes to
    // where the click went, so the cursor is drawn there, in the part left
    // out of the comparison.
    ASSERT_EQ(on.xdotool({"keydown", kRightWindowsKey, "key", "f", "keyup", kRightWindowsKey}), 0);
    EXPECT_TRUE(eventually([&] {
        on.xdotool({"mousemove", "100", "50"});
        return findPicture(dumpScreen(on.display()), dumpScreen(server.display()), 0, 0, 0, 0, 60, 10, 100).found;
    })) << viewer.log();
    expectNoKeyHeld();
    EXPECT_EQ(readFile(typed).find('f'), std::string::npos) << readFile(typed);
}

TEST_F(KeyboardOnX, LosingTheFocusLetsGoOfShift) {
    ASSERT_EQ(on.xdotool({"keydown", "shift"}), 0);
    ASSERT_TRUE(eventually([&] { return joined(keysHeldOn(server.display())).find("Shift_L") != std::string::npos; }));
    focusAnotherWindow();
    expectNoKeyHeld();
    ASSERT_EQ(on.xdotool({"keyup", "shift"}), 0);
}

TEST_F(KeyboardOnX, CharactersTheLayoutLacksArriveOnTheKeyCodesMappedForThem) {
    // On the US layout xdotool gives each character it finds no key for a
    // spare key code, maps it there for the one press and takes it away
    // again. The delay leaves the viewer time to read the map while the
    // key is down, on a loaded machine too.
    serverMapsKeysOfItsOwn();
    ASSERT_EQ(on.xdotool({"type", "--delay", "200", "éñ€ä"}), 0);
    ASSERT_EQ(on.xdotool({"key", "--delay", "200", "adiaeresis"}), 0);
    lineArrives("éñ€ää");
    expectNoKeyHeld();
    // A key with a place on the keyboard given other symbols goes by them,
    // and by its own again once they are taken back.
    ASSERT_EQ(on.onHost({"xmodmap", "-e", "keycode 38 = ccedilla Ccedilla"}).exitStatus, 0);
    ASSERT_EQ(on.xdotool({"key", "38"}), 0);
    lineArrives("ç");
    ASSERT_EQ(on.onHost({"xmodmap", "-e", "keycode 38 = a A"}).exitStatus, 0);
    ASSERT_EQ(on.xdotool({"key", "38"}), 0);
    lineArrives("a");
    expectNoKeyHeld();
}

TEST_F(KeyboardOnX, AKeyWithoutAnAmigaPlaceGoesAsItsKeySymbol) {
    // Linefeed, which xdotool types for a new line: the terminal reads a
    // line feed, where Return gives it a carriage return.
    ASSERT_EQ(on.xdotool({"type", "lf"}), 0);
    ASSERT_EQ(on.xdotool({"key", "Linefeed"}), 0);
    EXPECT_TRUE(eventually([&] { return readFile(typed).find("lf\n") != std::string::npos; })) << readFile(typed);
    // Held while the window loses the input, it is let go on the server.
    ASSERT_EQ(on.xdotool({"keydown", "Linefeed"}), 0);
    ASSERT_TRUE(eventually([&] { return joined(keysHeldOn(server.display())).find("Linefeed") != std::string::npos; }))
        << joined(keysHeldOn(server.display()));
    focusAnotherWindow();
    expectNoKeyHeld();
    ASSERT_EQ(on.xdotool({"keyup", "Linefeed"}), 0);
}

namespace {

class KeyboardStartingInGerman : public KeyboardOnX {
protected:
    std::string startingLayout() const override { return "de"; }
};

}  // namespace

TEST_F(KeyboardStartingInGerman, TheLayoutSetBeforeTheStartTypesAndFollowsSwitches) {
    serverMapsKeysOfItsOwn();
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "äöüß@€zy"}), 0);
    lineArrives("äöüß@€zy");
    ASSERT_EQ(on.onHost({"setxkbmap", "fr"}).exitStatus, 0);
    EXPECT_TRUE(eventually([&] {
        on.xdotool({"type", "é"});
        on.xdotool({"key", "Return"});
        return readFile(typed).find("é\r") != std::string::npos;
    })) << readFile(typed);
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "éèàç@€aq"}), 0);
    lineArrives("éèàç@€aq");
    ASSERT_EQ(on.onHost({"setxkbmap", "de"}).exitStatus, 0);
    EXPECT_TRUE(eventually([&] {
        on.xdotool({"type", "ß"});
        on.xdotool({"key", "Return"});
        return readFile(typed).find("ß\r") != std::string::npos;
    })) << readFile(typed);
    ASSERT_EQ(on.xdotool({"type", "--delay", "20", "äöüß@€zy"}), 0);
    lineArrives("äöüß@€zy");
    expectNoKeyHeld();
}
