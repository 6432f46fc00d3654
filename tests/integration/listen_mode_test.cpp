// The real program waiting for servers to call it (LISTEN), as a helpdesk
// viewer does: x11vnc's -connect and TigerVNC's vncconfig -connect reach it,
// one after the other, and a second caller during a session is turned away.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/farsight_process.h"
#include "support/loopback.h"
#include "support/picture_search.h"
#include "support/run_binary.h"
#include "support/spawn_logged.h"
#include "support/test_desktop.h"
#include "support/test_directory.h"
#include "support/x11vnc_server.h"
#include "support/xvnc_server.h"

namespace {

class ListenMode : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *program : {"Xvnc", "Xvfb", "x11vnc", "vncconfig", "xwd"})
            if (!programOnPath(program)) GTEST_SKIP() << program << " is not installed";
        folder = makeTestDirectory("farsight-listen");
        snapshots = folder + "/snapshots";
        std::filesystem::create_directories(snapshots);
    }
    void TearDown() override {
        for (pid_t &pid : callers) stopCaller(&pid);
        if (viewer.running()) {
            viewer.signal(SIGINT);
            viewer.waitForExit();
        }
        removeTestDirectory(folder);
    }
    std::vector<std::string> environment() const {
        return {"XDG_CONFIG_HOME=" + folder, "FarsightKey=", "FARSIGHT_HOST=headless", "FARSIGHT_SNAPSHOT=" + snapshots};
    }
    void clearSnapshots() {
        for (const auto &file : std::filesystem::directory_iterator(snapshots)) std::filesystem::remove(file.path());
    }
    // A picture of the window whose title holds titlePart, taken from now on, that wanted accepts.
    bool awaitSnapshot(const std::string &titlePart, const std::function<bool(const ScreenImage &)> &wanted) {
        if (!eventually([&] { return viewer.catches(SIGUSR1) || !viewer.running(); })) return false;
        return eventually([&] {
            viewer.signal(SIGUSR1);
            const std::string file = newestSnapshot(snapshots, titlePart);
            return (!file.empty() && wanted(readPpm(file))) || !viewer.running();
        }) && viewer.running();
    }
    // The status window says it waits; the words are in the picture.
    bool waitsForACall() {
        clearSnapshots();
        return awaitSnapshot("Connection_status", [](const ScreenImage &picture) { return picture.ok(); });
    }
    // Starts the viewer listening on a port found free; another program may
    // take that port before the viewer binds it, so a taken port is tried
    // again with the next one found.
    bool startListening(std::vector<std::string> args) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = freeLoopbackPort();
            std::vector<std::string> all{"LISTEN", "PORT=" + std::to_string(port)};
            all.insert(all.end(), args.begin(), args.end());
            if (!viewer.start(all, environment())) return false;
            if (waitsForACall()) return true;
            if (viewer.running() || viewer.log().find("Address already in use") == std::string::npos) return false;
            viewer.waitForExit();
        }
        return false;
    }
    bool shows(const std::string &display) {
        clearSnapshots();
        return awaitSnapshot("Farsight___127_0_0_1", [&](const ScreenImage &window) {
            const ScreenImage screen = dumpScreen(display);
            return screen.ok() && findPicture(window, screen, 0, 0, 40, 60).found;
        });
    }
    // A program that calls the viewer, logged in the test's folder.
    pid_t call(const std::vector<std::string> &args) {
        pid_t pid = -1;
        spawnLogged(args, folder + "/callers.log", -1, nullptr, &pid);
        callers.push_back(pid);
        return pid;
    }
    // Calling x11vnc processes are killed (see X11vncServer::stop), and take
    // their shared memory with them.
    static void stopCaller(pid_t *pid) {
        const pid_t caller = *pid;
        stopProcess(pid, SIGKILL);
        if (caller > 0) removeSharedMemoryOf(caller);
    }
    pid_t x11vncCalls(const std::string &display) {
        return call({"x11vnc", "-display", display, "-connect", "127.0.0.1:" + std::to_string(port), "-rfbport",
                     std::to_string(freeLoopbackPort()), "-localhost", "-noipv6", "-nopw", "-quiet", "-noxdamage",
                     "-nocursor", "-once"});
    }

    UWORD port = 0;
    FarsightProcess viewer;
    std::vector<pid_t> callers;
    std::string folder, snapshots;
};

}  // namespace

TEST_F(ListenMode, ServersThatCallAreServedOneAfterTheOtherAndASecondCallerIsTurnedAway) {
    X11vncServer first;  // its X server only: x11vnc is started to call
    ASSERT_TRUE(first.startDisplay("640x480")) << first.error();
    TestDesktop firstDesktop;
    ASSERT_TRUE(firstDesktop.populate(first.display(), 640, 480, {300, 200}, {30, 40})) << firstDesktop.error();
    XvncServer second;
    ASSERT_TRUE(second.startSized(640, 480)) << second.error();
    TestDesktop secondDesktop;
    ASSERT_TRUE(secondDesktop.populate(second.display(), 640, 480, {100, 100}, {330, 240})) << secondDesktop.error();

    ASSERT_TRUE(startListening({"WINDOW"})) << viewer.log();

    pid_t calling = x11vncCalls(first.display());
    ASSERT_TRUE(shows(first.display())) << viewer.log();

    // Another server calls while the session runs: turned away, the session goes on.
    x11vncCalls(first.display());
    EXPECT_TRUE(eventually([&] { return viewer.log().find("Refused a second server calling from 127.0.0.1:") != std::string::npos; }))
        << viewer.log();
    EXPECT_TRUE(shows(first.display())) << viewer.log();

    // The first server goes: the viewer waits again, and the next caller is served.
    stopCaller(&calling);
    ASSERT_TRUE(waitsForACall()) << viewer.log();
    ProgramRun connect = runBinary("/usr/bin/env", {"vncconfig", "-display", second.display(), "-connect", "127.0.0.1::" + std::to_string(port)});
    EXPECT_EQ(connect.exitStatus, 0) << connect.err;
    EXPECT_TRUE(shows(second.display())) << viewer.log();

    viewer.signal(SIGINT);  // Ctrl-C ends a listening viewer as any other
    EXPECT_EQ(viewer.waitForExit(), 0) << viewer.log();
    EXPECT_EQ(viewer.log().find("Error"), std::string::npos) << viewer.log();
}

// Waiting with nobody calling, Ctrl-C ends it without a word, and a port
// that is taken is said.
TEST_F(ListenMode, WaitingEndsWithCtrlCAndATakenPortIsSaid) {
    ASSERT_TRUE(startListening({})) << viewer.log();
    ProgramRun taken = runFarsight({"LISTEN", "PORT=" + std::to_string(port)}, environment());
    EXPECT_EQ(taken.exitStatus, 1);
    EXPECT_EQ(taken.err, "Error: Network error\nReason=Cannot listen on port " + std::to_string(port) +
                             ": Address already in use [Ok]\n");
    viewer.signal(SIGINT);
    EXPECT_EQ(viewer.waitForExit(), 0);
    EXPECT_EQ(viewer.log(), "");
}
