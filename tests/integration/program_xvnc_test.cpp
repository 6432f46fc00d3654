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
