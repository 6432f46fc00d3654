// The real program, run as a user would run it from a shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <poll.h>
#include <signal.h>

#include "config/stored_password.h"
#include "support/farsight_process.h"
#include "support/run_binary.h"
#include "support/scripted_server.h"

namespace {

// A configuration folder of its own, so no saved FarsightKey of the user's applies.
std::vector<std::string> cleanEnvironment() {
    // Given to each run in these tests, so the outcome does not depend on the settings of the user
    // who runs them.
    return {"XDG_CONFIG_HOME=" + std::string(testing::TempDir()) + "farsight-program-test", "FarsightKey=",
            "FARSIGHT_HOST=headless"};
}

bool isStoredForm(const std::string &line) {
    if (line.size() != 16) return false;
    for (char c : line) {
        // The cast matters: isxdigit is undefined for a negative char.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

TEST(Program, CryptPrintsTheStoredFormAndEnds) {
    ProgramRun run = runFarsight({"CRYPT=secret"}, cleanEnvironment());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    // 16 digits and a newline; an assertion, because back and substr below need the text to be
    // there.
    ASSERT_EQ(run.out.size(), 17u) << run.out;
    EXPECT_EQ(run.out.back(), '\n');
    const std::string form = run.out.substr(0, 16);
    EXPECT_TRUE(isStoredForm(form)) << form;

    // Room for eight characters and the terminator.
    char password[9] = {};
    decodePassword(form.c_str(), password);
    EXPECT_STREQ(password, "secret");
}

TEST(Program, OptionErrorsPrintTheFaultTextAndFail) {
    struct Case {
        std::vector<std::string> args;
        const char *text;
    };
    // Nineteen arguments are too many, while none at all and a host alone are both too few.
    const Case cases[] = {
        {{"PORT=abc"}, "bad number\n"},
        {{"127.0.0.1", "PORT"}, "value after keyword missing\n"},
        {{"a", "1", "p", "s", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
         "wrong number of arguments\n"},
        {{}, "required argument missing\n"},
        {{"127.0.0.1"}, "required argument missing\n"},
    };
    for (const Case &c : cases) {
        ProgramRun run = runFarsight(c.args, cleanEnvironment());
        EXPECT_NE(run.exitStatus, 0) << c.text;
        EXPECT_EQ(run.err, c.text);
        EXPECT_EQ(run.out, "");
    }
}

TEST(Program, PositionalHostIsTheServerConnectedTo) {
    // The first bare word is taken as the host. The .invalid domain is reserved and does not
    // resolve, so the lookup error appears without any server.
    ProgramRun run = runFarsight({"no-such-host.invalid", "PASS=x"}, cleanEnvironment());
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_EQ(run.err, "Error: Unknown host server [Ok]\n");
}

TEST(Program, WithoutHostAndPasswordThereIsNothingToConnectTo) {
    ProgramRun run = runFarsight({}, cleanEnvironment());
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.err.find("required argument missing"), std::string::npos) << run.err;
}

TEST(Program, CtrlCDuringABlockingReadEndsWithoutARequester) {
    Gate reached, release;
    // The greeting and the reply are 12 bytes each. After the reply the script opens one gate and
    // waits at the other, so the client hears nothing more and sits in its read.
    ScriptedServer server(Script()
                              .send("RFB 003.008\n")
                              .expect(12)
                              .run([&reached] { reached.open(); })
                              .waitFor(release));
    FarsightProcess program;
    ASSERT_TRUE(program.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=x"}, cleanEnvironment()));
    // The client has answered the version and now waits for the security types.
    pollfd waiting{reached.descriptor(), POLLIN, 0};
    // Waits at most 60 seconds for the gate's descriptor to become readable.
    ASSERT_EQ(poll(&waiting, 1, 60000), 1) << program.log();
    program.signal(SIGINT);
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_EQ(program.log().find("Error"), std::string::npos) << program.log();
    // Opened only after the exit, so neither data nor a close can have ended the program.
    release.open();
}
