// The real program against a real TigerVNC server on 127.0.0.1, on the
// headless host: what its windows show is read from their snapshots.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/farsight_process.h"
#include "support/picture_search.h"
#include "support/run_binary.h"
#include "support/test_desktop.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

class ProgramAgainstXvnc : public ::testing::Test {
protected:
    void SetUp() override {
        if (!programOnPath("Xvnc")) GTEST_SKIP() << "Xvnc is not installed";
        folder = makeTestDirectory("farsight-program-xvnc");
        snapshots = folder + "/snapshots";
        std::filesystem::create_directories(snapshots);
    }
    void TearDown() override { removeTestDirectory(folder); }

    void startServer(const std::string &password, const std::string &geometry = "720x400") {
        XvncOptions options;
        options.geometry = geometry;
        options.desktop = "program test";
        options.password = password;
        ASSERT_TRUE(server.start(options)) << server.error();
    }
    std::vector<std::string> environment() const {
        return {"XDG_CONFIG_HOME=" + folder, "FarsightKey=", "FARSIGHT_HOST=headless", "FARSIGHT_SNAPSHOT=" + snapshots};
    }
    std::vector<std::string> connectTo(const std::string &passwordArgument) const {
        return {"127.0.0.1", "PORT=" + std::to_string(server.port()), passwordArgument};
    }
    // The newest picture of the viewer window once it shows what wanted says.
    bool awaitSnapshot(FarsightProcess &program, const std::string &titlePart,
                       const std::function<bool(const ScreenImage &)> &wanted) {
        if (!eventually([&] { return program.catches(SIGUSR1) || !program.running(); })) return false;
        return eventually([&] {
            program.signal(SIGUSR1);
            const std::string file = newestSnapshot(snapshots, titlePart);
            return !file.empty() && wanted(readPpm(file));
        });
    }
    bool snapshotTaken(const std::string &titlePart) const { return !newestSnapshot(snapshots, titlePart).empty(); }

    XvncServer server;
    std::string folder, snapshots;
};

}  // namespace

TEST_F(ProgramAgainstXvnc, WindowShowsExactlyTheServersScreen) {
    startServer("secret", "640x480");
    TestDesktop desktop;
    ASSERT_TRUE(desktop.populate(server.display(), 640, 480, {300, 200}, {30, 40})) << desktop.error();
    const ScreenImage screen = dumpScreen(server.display());
    ASSERT_TRUE(screen.ok()) << screen.error;

    FarsightProcess program;
    std::vector<std::string> args = connectTo("PASS=secret");
    args.push_back("WINDOW");
    ASSERT_TRUE(program.start(args, environment()));
    Placement where;
    // The window's title says what it shows; its visible area lies inside
    // the frame we draw. The pointer never entered it: no cursor is drawn.
    const bool shown = awaitSnapshot(program, "Farsight___127_0_0_1", [&](const ScreenImage &window) {
        where = findPicture(window, screen, 0, 0, 40, 60);
        return where.found;
    });
    EXPECT_TRUE(shown) << program.log();
    // The status window was there while connecting, and closed.
    EXPECT_TRUE(snapshotTaken("Connection_status")) << program.log();

    program.signal(SIGINT);  // Ctrl-C: the end, without a requester
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_EQ(program.log().find("Error"), std::string::npos) << program.log();
}

// The server's desktop shrinks and grows (xrandr on its screen): the window
// that showed all of it follows both ways, frame and all, and shows exactly
// the server's new screen.
TEST_F(ProgramAgainstXvnc, WindowFollowsTheServersDesktopSize) {
    startServer("secret", "800x600");
    TestDesktop desktop;
    ASSERT_TRUE(desktop.populate(server.display(), 800, 600, {300, 200}, {30, 40})) << desktop.error();
    FarsightProcess program;
    std::vector<std::string> args = connectTo("PASS=secret");
    args.push_back("WINDOW");
    ASSERT_TRUE(program.start(args, environment()));

    // The frame around the visible area, as the first picture shows it.
    ULONG frameWidth = 0, frameHeight = 0;
    const auto showsWholeScreen = [&](ULONG width, ULONG height) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
        return awaitSnapshot(program, size, [&](const ScreenImage &window) {
            const ScreenImage screen = dumpScreen(server.display());
            if (!screen.ok() || screen.width != width || screen.height != height) return false;
            if (window.width < width || window.height < height) return false;
            if (frameWidth == 0) {
                frameWidth = window.width - width;
                frameHeight = window.height - height;
            }
            return window.width - width == frameWidth && window.height - height == frameHeight &&
                   findPicture(window, screen, 0, 0, 40, 60).found;
        });
    };
    ASSERT_TRUE(showsWholeScreen(800, 600)) << program.log();
    for (const char *size : {"640x480", "800x600"}) {
        SCOPED_TRACE(size);
        // Only pictures taken from now on count: an older one may have the same title.
        for (const auto &file : std::filesystem::directory_iterator(snapshots)) std::filesystem::remove(file.path());
        ProgramRun resize = runBinary("/bin/sh", {"-c", "xrandr -display \"$1\" -s \"$2\"", "sh", server.display(), size});
        ASSERT_EQ(resize.exitStatus, 0) << resize.err;
        const ULONG width = std::stoul(size), height = std::stoul(std::string(size).substr(4));
        EXPECT_TRUE(showsWholeScreen(width, height)) << program.log();
    }
    program.signal(SIGINT);
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST_F(ProgramAgainstXvnc, StoredPasswordFromCryptConnectsOnItsOwnScreen) {
    startServer("pa55word");
    ProgramRun crypt = runFarsight({"CRYPT=pa55word"}, environment());
    ASSERT_EQ(crypt.exitStatus, 0);
    FarsightProcess program;
    ASSERT_TRUE(program.start(connectTo("SPASS=" + crypt.out.substr(0, 16)), environment()));
    // The own screen's backdrop window has no title; the screen's title
    // names the server.
    EXPECT_TRUE(awaitSnapshot(program, "720x400x24", [](const ScreenImage &picture) { return picture.ok(); }))
        << program.log();
    program.signal(SIGINT);
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST_F(ProgramAgainstXvnc, IconifiedStartShowsNoStatusWindow) {
    startServer("secret");
    FarsightProcess program;
    std::vector<std::string> args = connectTo("PASS=secret");
    args.push_back("ICONIFY");
    ASSERT_TRUE(program.start(args, environment()));
    // What stands for the viewer is the AppIcon, with the short title as its text.
    EXPECT_TRUE(awaitSnapshot(program, "Farsight__program_test_", [](const ScreenImage &picture) { return picture.ok(); }))
        << program.log();
    program.signal(SIGINT);
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_FALSE(snapshotTaken("Connection_status"));
}

TEST_F(ProgramAgainstXvnc, WrongPasswordShowsTheServersReasonAndFails) {
    startServer("secret");
    ProgramRun run = runFarsight(connectTo("PASS=wrong"), environment());
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_EQ(run.err, "Error: Authentification failed\nReason=Authentication failure [Ok]\n") << run.err;
}
