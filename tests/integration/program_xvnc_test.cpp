// The real program against a real TigerVNC server on 127.0.0.1.
#include <gtest/gtest.h>

#include "support/run_binary.h"
#include "support/xvnc_server.h"

namespace {

std::vector<std::string> testEnvironment() {
    return {"XDG_CONFIG_HOME=" + std::string(testing::TempDir()) + "farsight-program-xvnc", "FarsightKey=",
            "FARSIGHT_HOST=headless"};
}

void startServer(XvncServer &server, const std::string &password) {
    XvncOptions options;
    options.geometry = "720x400";
    options.desktop = "program test";
    options.password = password;
    ASSERT_TRUE(server.start(options)) << server.error();
}

}  // namespace

TEST(ProgramAgainstXvnc, ReportsTheServerItReached) {
    if (!programOnPath("Xvnc")) GTEST_SKIP() << "Xvnc is not installed";
    XvncServer server;
    startServer(server, "secret");
    ProgramRun run =
        runFarsight({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret"}, testEnvironment());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("720x400"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("32 bits per pixel, depth 24"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("desktop \"program test"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(ProgramAgainstXvnc, StoredPasswordFromCryptConnects) {
    if (!programOnPath("Xvnc")) GTEST_SKIP() << "Xvnc is not installed";
    XvncServer server;
    startServer(server, "pa55word");
    ProgramRun crypt = runFarsight({"CRYPT=pa55word"}, testEnvironment());
    ASSERT_EQ(crypt.exitStatus, 0);
    const std::string stored = crypt.out.substr(0, 16);
    ProgramRun run =
        runFarsight({"127.0.0.1", "PORT=" + std::to_string(server.port()), "SPASS=" + stored}, testEnvironment());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("720x400"), std::string::npos) << run.err;
}

TEST(ProgramAgainstXvnc, WrongPasswordShowsTheServersReasonAndFails) {
    if (!programOnPath("Xvnc")) GTEST_SKIP() << "Xvnc is not installed";
    XvncServer server;
    startServer(server, "secret");
    ProgramRun run =
        runFarsight({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=wrong"}, testEnvironment());
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_EQ(run.err.rfind("Error: Authentification failed; Reason=", 0), 0u) << run.err;
}
