// vnc:// links as a desktop passes them on: the host and port, nothing else.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/vnc_url.h"
#include "option_set.h"

namespace {

struct UrlCase {
    const char *text;
    VncUrlResult result;
    const char *host;
    ULONG port;  // from 5900
    const char *problemPart;  // what the message must hold, "" for none
};

TEST(VncUrl, TakesOnlyAPlainHostAndAValidPort) {
    const std::string longHost = "vnc://" + std::string(10000, 'a');
    const UrlCase cases[] = {
        {"vnc://127.0.0.1", kVncUrlRead, "127.0.0.1", 5900, ""},
        {"vnc://127.0.0.1:5901", kVncUrlRead, "127.0.0.1", 5901, ""},
        {"VNC://Server.example:5902/", kVncUrlRead, "Server.example", 5902, ""},
        {"vnc://user:secret@host:5903/path?PASS=x#frag", kVncUrlRead, "host", 5903, ""},
        {"vnc://[::1]:5904", kVncUrlRead, "::1", 5904, ""},
        {"vnc://[::1]", kVncUrlRead, "::1", 5900, ""},
        {"vnc://host:", kVncUrlRead, "host", 5900, ""},
        {"vnc://host:1", kVncUrlRead, "host", 1, ""},
        {"vnc://host:65535", kVncUrlRead, "host", 65535, ""},
        {"vnc://host:99999", kVncUrlBadPort, "", 5900, "\"99999\""},
        {"vnc://host:65536", kVncUrlBadPort, "", 5900, "\"65536\""},
        {"vnc://host:-1", kVncUrlBadPort, "", 5900, "\"-1\""},
        {"vnc://host:6010:6011", kVncUrlBadPort, "", 5900, "\"6010:6011\""},
        {"vnc://host:59x01", kVncUrlBadPort, "", 5900, "\"59x01\""},
        {"vnc://host:0", kVncUrlBadPort, "", 5900, "\"0\""},
        {"vnc://[::1]x", kVncUrlBadPort, "", 5900, "\"x\""},
        {"vnc://", kVncUrlRefused, "", 5900, "names no host"},
        {"vnc://ho st", kVncUrlRefused, "", 5900, "\"vnc://ho st\""},
        {"vnc://\"host\"", kVncUrlRefused, "", 5900, "no host name has"},
        {"vnc://host%0a", kVncUrlRefused, "", 5900, "no host name has"},
        {"vnc://ho\nst", kVncUrlRefused, "", 5900, "\"vnc://ho?st\""},  // shown, not obeyed
        {"vnc://$(reboot)", kVncUrlRefused, "", 5900, "no host name has"},
        {"vnc://host;rm", kVncUrlRefused, "", 5900, "no host name has"},
        {"vnc://%68ost", kVncUrlRefused, "", 5900, "no host name has"},
        {"vnc://[::1", kVncUrlRefused, "", 5900, "no closing"},
        {longHost.c_str(), kVncUrlRefused, "", 5900, "longer than"},
        {"vnc://../etc", kVncUrlRead, "..", 5900, ""},  // a name like any other: it only ever goes to the resolver
        {"vnc:host", kNotVncUrl, "", 5900, ""},
        {"host:5901", kNotVncUrl, "", 5900, ""},
        {"myhost", kNotVncUrl, "", 5900, ""},
    };
    for (const UrlCase &c : cases) {
        char host[1100] = "";
        char problem[200] = "";
        ULONG port = 5900;
        EXPECT_EQ(readVncUrl(c.text, host, sizeof host, &port, problem, sizeof problem), c.result) << c.text;
        EXPECT_STREQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
        if (c.problemPart[0] == '\0') {
            EXPECT_STREQ(problem, "") << c.text;
        } else {
            EXPECT_NE(std::string(problem).find(c.problemPart), std::string::npos) << c.text << ": " << problem;
        }
        EXPECT_LT(std::strlen(problem), 160u) << c.text;  // a long link is cut in what is said
    }
    char small[4] = "x";
    char problem[200];
    ULONG port = 5900;
    EXPECT_EQ(readVncUrl("vnc://longname:5901", small, sizeof small, &port, problem, sizeof problem), kVncUrlRefused);
    EXPECT_STREQ(small, "");  // cut names are not some other host
    EXPECT_EQ(port, 5900u);
}

TEST(VncUrl, ALinkOnTheCommandLineNamesTheServerButAsksForTheRest) {
    PrivateSettings settings;
    OptionSet set;
    ASSERT_EQ(set.readCommandLine({"vnc://user:pw@127.0.0.1:5907/x"}), 0);
    EXPECT_STREQ(set.host, "127.0.0.1");
    EXPECT_EQ(set.port, 5907u);
    EXPECT_TRUE(set.hostGiven);
    EXPECT_FALSE(set.passwordGiven);
    EXPECT_STREQ(set.password, "");

    // Refused: no host of anyone's choosing, and why is kept to be shown.
    OptionSet unusable;
    ASSERT_EQ(unusable.readCommandLine({"vnc://bad host"}), 0);
    EXPECT_FALSE(unusable.hostGiven);
    EXPECT_STREQ(unusable.host, "");
    EXPECT_TRUE(unusable.problem.hostRefused);
    EXPECT_NE(std::string(unusable.problem.text).find("vnc://bad host"), std::string::npos) << unusable.problem.text;

    OptionSet plain;
    ASSERT_EQ(plain.readCommandLine({"127.0.0.1"}), 0);
    EXPECT_FALSE(plain.problem.hostRefused);
    EXPECT_STREQ(plain.problem.text, "");
}

}  // namespace
