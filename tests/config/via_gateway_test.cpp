// VIA as the user writes it, and the values that could pass for an option of
// the tunnel command.
#include <gtest/gtest.h>

#include <string>

#include "config/via_gateway.h"
#include "config/read_options.h"
#include "option_set.h"

namespace {

TEST(ViaGateway, ReadsUserGatewayAndPortAndRefusesWhatReadsAsAnOption) {
    struct Case {
        const char *text;
        bool taken;
        const char *login;
        const char *gateway;
        ULONG port;
        const char *problemPart;
    };
    const Case cases[] = {
        {"gateway.example", true, "gateway.example", "gateway.example", 0, ""},
        {"me@gateway.example", true, "me@gateway.example", "gateway.example", 0, ""},
        {"me@gateway.example:2222", true, "me@gateway.example", "gateway.example", 2222, ""},
        {"a@b@gateway:22", true, "a@b@gateway", "gateway", 22, ""},  // the last @ ends the user, as ssh reads it
        {"root@[::1]:2222", true, "root@::1", "::1", 2222, ""},
        {"::1", true, "::1", "::1", 0, ""},
        {"-oProxyCommand=touch x", false, "", "", 0, "may not begin with \"-\""},
        {"-oProxyCommand=x", false, "", "", 0, "may not begin with \"-\""},
        {"me@-oProxyCommand=x", false, "", "", 0, "may not begin with \"-\""},
        {"me@gate way", false, "", "", 0, "no spaces"},
        {"me@gateway:0", false, "", "", 0, "\"0\""},
        {"me@gateway:70000", false, "", "", 0, "\"70000\""},
        {"me@gateway:ssh", false, "", "", 0, "\"ssh\""},
        {"me@", false, "", "", 0, "names no gateway"},
        {"@gateway", false, "", "", 0, "no user before"},
        {"", false, "", "", 0, "names no gateway"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ViaGateway gateway;
        char problem[kHostProblemCapacity] = "";
        ASSERT_EQ(readViaGateway(c.text, &gateway, problem, sizeof problem), c.taken) << problem;
        if (c.taken) {
            EXPECT_STREQ(gateway.login, c.login);
            EXPECT_STREQ(gateway.gateway, c.gateway);
            EXPECT_EQ(gateway.port, c.port);
        } else {
            EXPECT_NE(std::string(problem).find(c.problemPart), std::string::npos) << problem;
        }
    }
    ViaGateway gateway;
    char problem[kHostProblemCapacity];
    EXPECT_FALSE(readViaGateway(std::string(kViaCapacity, 'g').c_str(), &gateway, problem, sizeof problem));
}

TEST(ViaGateway, ARefusedVIAEndsTheStartWithItsProblem) {
    PrivateSettings settings;
    OptionSet set;
    EXPECT_EQ(set.readCommandLine({"server.example", "VIA=-oProxyCommand=x"}), kOptionRefused);
    EXPECT_NE(std::string(set.problem.text).find("\"-oProxyCommand=x\""), std::string::npos) << set.problem.text;
    // An empty VIA is no tunnel, not a refusal.
    EXPECT_EQ(set.readCommandLine({"server.example", "VIA="}), 0);
    EXPECT_STREQ(set.protocol.via, "");
}

}  // namespace
