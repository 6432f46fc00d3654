// The real program reaching a TigerVNC server through an SSH tunnel that it
// makes itself, with an sshd of the test's own as the gateway.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/farsight_process.h"
#include "support/loopback.h"
#include "support/picture_search.h"
#include "support/run_binary.h"
#include "support/ssh_gateway.h"
#include "support/test_desktop.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

std::string inFileName(const std::string &title) {
    std::string name;
    for (char c : title) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class SshTunnel : public ::testing::Test {
protected:
    void SetUp() override {
        if (!programOnPath("Xvnc")) GTEST_SKIP() << "Xvnc is not installed";
        if (!SshGateway::installed()) GTEST_SKIP() << "openssh-server and openssh-client are not installed";
        folder = makeTestDirectory("farsight-tunnel");
        snapshots = folder + "/snapshots";
        std::filesystem::create_directories(snapshots);
        ASSERT_TRUE(gateway.start(folder)) << gateway.error();
    }
    void TearDown() override {
        gateway.stop();
        server.stop();
        removeTestDirectory(folder);
    }

    std::vector<std::string> environment(const std::string &viaCommand) const {
        return {"XDG_CONFIG_HOME=" + folder, "FarsightKey=", "FARSIGHT_HOST=headless",
                "FARSIGHT_SNAPSHOT=" + snapshots, "FarsightViaCommand=" + viaCommand};
    }
    std::string via() const { return gateway.user() + "@127.0.0.1:" + std::to_string(gateway.port()); }

    SshGateway gateway;
    XvncServer server;
    TestDesktop desktop;
    ScreenImage screen;
    std::string folder, snapshots;
};

}  // namespace

// Xvnc listens on the loopback only, as a server does that is meant to be
// reached through SSH; the title names it, not the tunnel's local end.
TEST_F(SshTunnel, TheServerIsReachedThroughTheGatewayAndNamedAsTheUserWroteIt) {
    XvncOptions options;
    options.desktop = "via";
    ASSERT_TRUE(server.start(options)) << server.error();
    ASSERT_TRUE(desktop.populate(server.display(), 640, 480, {300, 200}, {30, 40})) << desktop.error();
    screen = dumpScreen(server.display());
    ASSERT_TRUE(screen.ok()) << screen.error;

    const std::string title = "Farsight - localhost:" + std::to_string(server.port()) + " (via)";
    FarsightProcess program;
    ASSERT_TRUE(program.start({"localhost:" + std::to_string(server.port()), "PASS=", "WINDOW", "VIA=" + via()},
                              environment(gateway.viaCommand())));
    ASSERT_TRUE(eventually([&] { return program.catches(SIGUSR1) || !program.running(); }));
    EXPECT_TRUE(eventually([&] {
        program.signal(SIGUSR1);
        const std::string file = newestSnapshot(snapshots, inFileName(title));
        return (!file.empty() && findPicture(readPpm(file), screen, 0, 0, 40, 60).found) || !program.running();
    }) && program.running())
        << program.log() << gateway.log();
    program.signal(SIGINT);
    EXPECT_EQ(program.waitForExit(), 0) << program.log();
    // The session went through the gateway's forwarding.
    EXPECT_NE(gateway.log().find("Accepted publickey for " + gateway.user()), std::string::npos) << gateway.log();
}

// No server is needed: the tunnel fails before anything is connected.
TEST_F(SshTunnel, AGatewayThatRefusesEndsWithSshsReason) {
    const RefusingPort refusing;
    const UWORD nobody = refusing.port();
    struct Case {
        const char *what;
        std::string via, command, reason;
    };
    const Case cases[] = {
        {"a key the gateway does not know", via(), gateway.viaCommand(gateway.strangerKey()),
         "Reason=The tunnel through 127.0.0.1 failed (exit status 255): " + gateway.user() +
             "@127.0.0.1: Permission denied (publickey)."},
        {"nothing listening", gateway.user() + "@127.0.0.1:" + std::to_string(nobody), gateway.viaCommand(),
         "Reason=The tunnel through 127.0.0.1 failed (exit status 255): ssh: connect to host 127.0.0.1 port " +
             std::to_string(nobody) + ": Connection refused"},
        {"a command that is not there", via(), "/nonexistent/ssh -L %L:%H:%R %G",
         "Reason=The tunnel command /nonexistent/ssh could not be started: object not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run = runFarsight({"127.0.0.1:5999", "PASS=", "VIA=" + c.via}, environment(c.command));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "Error: Network error\n" + c.reason + " [Ok]\n");
    }
}

// A value that ssh would read as one of its options is refused before any
// command runs: as VIA at the start, and as a server named for the tunnel.
TEST_F(SshTunnel, AValueThatWouldReadAsAnOptionIsRefused) {
    const std::string planted = folder + "/planted";
    const std::string command = "-oProxyCommand=touch " + planted;
    ProgramRun refusedVia = runFarsight({"127.0.0.1:5999", "PASS=", "VIA=" + command},
                                        environment(gateway.viaCommand()));
    EXPECT_EQ(refusedVia.exitStatus, 1);
    EXPECT_NE(refusedVia.err.find("may not begin with \"-\""), std::string::npos) << refusedVia.err;

    ProgramRun refusedHost = runFarsight({"HOST=-oProxyCommand=touch", "PORT=5999", "PASS=", "VIA=" + via()},
                                         environment(gateway.viaCommand()));
    EXPECT_EQ(refusedHost.exitStatus, 1);
    EXPECT_EQ(refusedHost.err, "Error: Network error\nReason=The server \"-oProxyCommand=touch\" cannot be tunnelled "
                               "to: it begins with \"-\" [Ok]\n");
    EXPECT_FALSE(std::filesystem::exists(planted));
}

// A tunnel command that never returns leaves the user a way out: Ctrl-C ends
// the program without an error, and the command is stopped with it.
TEST_F(SshTunnel, CtrlCWhileTheTunnelStartsEndsTheProgramAndTheCommand) {
    const std::string pidFile = folder + "/tunnel.pid";
    FarsightProcess program;
    ASSERT_TRUE(program.start({"127.0.0.1:5999", "PASS=", "VIA=" + via()},
                              environment("/bin/sh -c \"echo $$ >" + pidFile + "; exec /bin/sleep 1000\"")));
    std::string text;
    ASSERT_TRUE(eventually([&] {
        std::ifstream(pidFile) >> text;
        return !text.empty() || !program.running();
    })) << program.log();
    const pid_t tunnel = std::atoi(text.c_str());
    ASSERT_GT(tunnel, 1) << program.log();
    ASSERT_TRUE(eventually([&] { return program.catches(SIGINT); }));
    program.signal(SIGINT);
    EXPECT_EQ(program.waitForExit(), 0) << program.log();
    EXPECT_EQ(program.log().find("Error"), std::string::npos) << program.log();
    EXPECT_NE(kill(tunnel, 0), 0) << "the tunnel command was left running";
}
