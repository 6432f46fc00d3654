// vnc:// links as a desktop passes them on: the host and port, nothing else.
#include <gtest/gtest.h>

#include <string>

#include "config/vnc_url.h"
#include "option_set.h"

namespace {

struct UrlCase {
    const char *text;
    bool isUrl;
    const char *host;
    ULONG port;  // from 5900
};

TEST(VncUrl, TakesOnlyAPlainHostAndAValidPort) {
    const UrlCase cases[] = {
        {"vnc://127.0.0.1", true, "127.0.0.1", 5900},
        {"vnc://127.0.0.1:5901", true, "127.0.0.1", 5901},
        {"VNC://Server.example:5902/", true, "Server.example", 5902},
        {"vnc://user:secret@host:5903/path?PASS=x#frag", true, "host", 5903},
        {"vnc://[::1]:5904", true, "::1", 5904},
        {"vnc://host:", true, "host", 5900},
        {"vnc://host:99999", true, "host", 5900},
        {"vnc://host:59x01", true, "host", 5900},
        {"vnc://host:0", true, "host", 5900},
        {"vnc://", true, "", 5900},
        {"vnc://ho st", true, "", 5900},
        {"vnc://$(reboot)", true, "", 5900},
        {"vnc://host;rm", true, "", 5900},
        {"vnc://%68ost", true, "", 5900},
        {"vnc://../etc", true, "..", 5900},  // a name like any other: it only ever goes to the resolver
        {"vnc:host", false, "", 5900},
        {"host:5901", false, "", 5900},
        {"myhost", false, "", 5900},
    };
    for (const UrlCase &c : cases) {
        char host[64] = "";
        ULONG port = 5900;
        EXPECT_EQ(readVncUrl(c.text, host, sizeof host, &port), c.isUrl) << c.text;
        EXPECT_STREQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
    char small[4] = "x";
    ULONG port = 5900;
    EXPECT_TRUE(readVncUrl("vnc://longname:5901", small, sizeof small, &port));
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

    OptionSet unusable;
    ASSERT_EQ(unusable.readCommandLine({"vnc://bad host"}), 0);
    EXPECT_FALSE(unusable.hostGiven);
    EXPECT_STREQ(unusable.host, "");
}

}  // namespace
