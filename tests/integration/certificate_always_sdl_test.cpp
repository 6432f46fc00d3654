// A server certificate nobody vouches for, met by the real program on a real
// X server (Xvfb, SDL host) against Xvnc: the user answers the requester
// with "Always" (its key, sent with xdotool), the session shows, the known
// hosts file holds the fingerprint and is the user's alone, and the next
// start connects without asking.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_on_x.h"
#include "support/root_picture.h"
#include "support/run_binary.h"
#include "support/test_certificates.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

constexpr ULONG kServerWidth = 320, kServerHeight = 240;
constexpr ULONG kMonitorWidth = 800, kMonitorHeight = 600;
constexpr ULONG kServerColour = 0x1FA83C;  // no colour of ours or of the requester
constexpr char kRequesterTitle[] = "Secure connection";

class CertificateAlwaysOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing =
                missingProgram({"Xvnc", "Xvfb", "xdotool", "xwd", "convert", "display", "openssl"});
            !missing.empty())
            GTEST_SKIP() << missing << " is not installed";
        folder = makeTestDirectory("farsight-certificate-always");
        const std::string made = makeTestCertificates(folder);
        ASSERT_TRUE(made.empty()) << made;
        XvncOptions options;
        options.geometry = geometryOf(kServerWidth, kServerHeight);
        options.securityTypes = "X509Vnc";
        options.password = "secret";
        options.extraArguments = {"-X509Cert", folder + "/self.pem", "-X509Key", folder + "/self.key"};
        ASSERT_TRUE(server.start(options)) << server.error();
        const std::string picture = folder + "/solid.ppm";
        ASSERT_TRUE(writePpm(picture, kServerWidth, kServerHeight, [](ULONG, ULONG) { return kServerColour; }));
        paintRoot(server.display(), picture);
        ASSERT_TRUE(on.startDisplay(geometryOf(kMonitorWidth, kMonitorHeight))) << on.error();
    }
    void TearDown() override {
        if (viewer.running()) {
            on.stop();
        }
        if (!folder.empty()) removeTestDirectory(folder);
    }

    void startViewer() {
        ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret",
                              "SECURITY=X509Vnc", "WINDOW"}, folder));
    }
    // The requester's window id, or "" while there is none.
    std::string requester() {
        std::istringstream found(
            on.onHost({"xdotool", "search", "--onlyvisible", "--name", std::string("^") + kRequesterTitle + "$"}).out);
        std::string id;
        found >> id;
        return id;
    }
    // The server's screen is on the monitor: the session runs.
    bool sessionShown() {
        const std::vector<ULONG> screen = serverScreen(on.display(), kMonitorWidth, kMonitorHeight);
        return static_cast<ULONG>(std::count(screen.begin(), screen.end(), kServerColour)) >=
               kServerWidth * kServerHeight;
    }
    // Its key answers a requester: "w" for "Always", with the pointer over the
    // requester, where keys go without a window manager. Sent again should
    // the window have been too new to take it.
    void answerAlways() {
        std::string id;
        ASSERT_TRUE(eventually([&] { return !(id = requester()).empty() || !viewer.running(); })) << viewer.log();
        ASSERT_FALSE(id.empty()) << "the requester never showed: " << viewer.log();
        ASSERT_TRUE(eventually([&] {
            if (requester().empty()) return true;
            EXPECT_EQ(on.xdotool({"mousemove", "--sync", "--window", id, "20", "10", "key", "w"}), 0);
            return requester().empty();
        })) << viewer.log();
    }

    std::string folder;
    XvncServer server;
    ProgramOnX on;
    FarsightProcess &viewer = on.viewer;
};

TEST_F(CertificateAlwaysOnX, AlwaysStoresTheFingerprintPrivatelyAndTheNextStartDoesNotAsk) {
    const std::string fingerprint = certificateFingerprint(folder + "/self.pem");
    ASSERT_FALSE(fingerprint.empty());
    const std::string knownHosts = folder + "/farsight/known_hosts";

    startViewer();
    answerAlways();
    EXPECT_TRUE(eventually([&] { return sessionShown() || !viewer.running(); })) << viewer.log();
    ASSERT_TRUE(viewer.running()) << viewer.log();
    EXPECT_TRUE(sessionShown());

    std::ifstream stored(knownHosts);
    std::string line;
    ASSERT_TRUE(std::getline(stored, line)) << "nothing stored";
    EXPECT_EQ(line, "127.0.0.1 " + std::to_string(server.port()) + " " + fingerprint);
    struct stat info = {};
    ASSERT_EQ(stat(knownHosts.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(on.stop(), 0) << viewer.log();

    // Started again, it connects to the stored certificate without a word:
    // no requester at any look until the session shows.
    startViewer();
    bool asked = false;
    EXPECT_TRUE(eventually([&] {
        asked = asked || !requester().empty();
        return asked || sessionShown() || !viewer.running();
    })) << viewer.log();
    EXPECT_FALSE(asked) << viewer.log();
    EXPECT_TRUE(sessionShown()) << viewer.log();
    EXPECT_TRUE(viewer.running()) << viewer.log();
}

}  // namespace
