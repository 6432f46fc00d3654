#include "rfb/handshake.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "base/resources.h"
#include "support/rfb_bytes.h"
#include "support/scripted_server.h"

namespace {

using Bytes = std::vector<UBYTE>;

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The server's pixel format in ServerInit: 32 bits, depth 24, little-endian, true colour 8-8-8 at 16/8/0.
const Bytes kServerFormat = {32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 0, 0, 0};

Bytes serverInit(ULONG width, ULONG height, const std::string &name) {
    return RfbBytes().u16(width).u16(height).append(kServerFormat).u32(name.size()).append(name.data(), name.size()).bytes;
}

Bytes u32(ULONG value) { return RfbBytes().u32(value).bytes; }
Bytes reason(const std::string &s) { return u32(s.size()) + text(s); }

const Bytes kChallenge = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// The challenge above encrypted with the password "secret" under the VNC key convention.
const Bytes kSecretResponse = {0xee, 0x22, 0x53, 0x9f, 0x33, 0xa5, 0x98, 0x3e,
                               0xc1, 0x2f, 0x9c, 0x2e, 0xdb, 0xc9, 0x95, 0xdd};
const Bytes kInit = serverInit(800, 600, "desk");
const Bytes kShared = {1};

constexpr LONG kSucceeds = 1;  // any result above 0

struct HandshakeCase {
    const char *name;
    Bytes server;       // everything the server sends, in order, before it closes
    LONG expected;
    Bytes client;       // everything the client must have sent
    std::string reason = "";  // failureReason afterwards
    ULONG major = 3, minor = 8;
    UWORD shared = 1;
};
void PrintTo(const HandshakeCase &c, std::ostream *os) { *os << c.name; }

const HandshakeCase kCases[] = {
    {"Greeting3889IsAnsweredWith38", text("RFB 003.889\n") + Bytes{1, 1} + u32(0) + kInit, kSucceeds,
     text("RFB 003.008\n") + Bytes{1} + kShared},
    {"Greeting41IsAnsweredWith38", text("RFB 004.001\n") + Bytes{1, 1} + u32(0) + kInit, kSucceeds,
     text("RFB 003.008\n") + Bytes{1} + kShared},
    {"GreetingBelow33IsAnsweredWith33", text("RFB 002.009\n") + u32(1) + kInit, kSucceeds,
     text("RFB 003.003\n") + kShared, "", 3, 3},
    {"Version35ReadsAFourByteType", text("RFB 003.005\n") + u32(1) + kInit, kSucceeds,
     text("RFB 003.005\n") + kShared, "", 3, 5},
    {"Version38Offering2And1Gets1AndReadsTheResult", text("RFB 003.008\n") + Bytes{2, 2, 1} + u32(0) + kInit,
     kSucceeds, text("RFB 003.008\n") + Bytes{1} + kShared},
    {"Version37Offering1Gets1WithoutAResult", text("RFB 003.007\n") + Bytes{1, 1} + kInit, kSucceeds,
     text("RFB 003.007\n") + Bytes{1} + kShared, "", 3, 7},
    {"OnlyTightOfferedGets2", text("RFB 003.008\n") + Bytes{1, 16} + kChallenge + u32(0) + kInit, kSucceeds,
     text("RFB 003.008\n") + Bytes{2} + kSecretResponse + kShared},
    {"Version33VncAuthReadsTheResult", text("RFB 003.003\n") + u32(2) + kChallenge + u32(0) + kInit, kSucceeds,
     text("RFB 003.003\n") + kSecretResponse + kShared, "", 3, 3},
    {"NotSharedSendsZero", text("RFB 003.008\n") + Bytes{1, 1} + u32(0) + kInit, kSucceeds,
     text("RFB 003.008\n") + Bytes{1, 0}, "", 3, 8, 0},
    {"EmptyTypeListReadsTheReason", text("RFB 003.008\n") + Bytes{0} + reason("no types"),
     kStatusInvalidAuthentication, text("RFB 003.008\n"), "no types"},
    {"Type0ReadsTheReason", text("RFB 003.003\n") + u32(0) + reason("go away"), kStatusInvalidAuthentication,
     text("RFB 003.003\n"), "go away", 3, 3},
    {"UnknownTypeReadsTheReason", text("RFB 003.003\n") + u32(7) + reason("odd"), kStatusInvalidAuthentication,
     text("RFB 003.003\n"), "odd", 3, 3},
    {"Type16IsRefusedWithoutReason", text("RFB 003.003\n") + u32(16), kStatusInvalidAuthentication,
     text("RFB 003.003\n"), "", 3, 3},
    {"SecurityResult1WithReason", text("RFB 003.008\n") + Bytes{1, 2} + kChallenge + u32(1) + reason("bad password"),
     kStatusAuthenticationFailed, text("RFB 003.008\n") + Bytes{2} + kSecretResponse, "bad password"},
    {"SecurityResult2WithReason", text("RFB 003.008\n") + Bytes{1, 2} + kChallenge + u32(2) + reason("busy"),
     kStatusTooManyUsers, text("RFB 003.008\n") + Bytes{2} + kSecretResponse, "busy"},
    // Only 0 is success: any other answer is a refusal.
    {"SecurityResult3IsAFailure", text("RFB 003.008\n") + Bytes{1, 1} + u32(3) + reason("no"),
     kStatusAuthenticationFailed, text("RFB 003.008\n") + Bytes{1}, "no"},
    // Before 3.8 no reason follows; reading one would end in "Disconnected".
    {"SecurityResult1Before38HasNoReason", text("RFB 003.007\n") + Bytes{1, 2} + kChallenge + u32(1),
     kStatusAuthenticationFailed, text("RFB 003.007\n") + Bytes{2} + kSecretResponse, "", 3, 7},
    {"LongReasonIsCutTo1023", text("RFB 003.008\n") + Bytes{0} + reason(std::string(1500, 'r')),
     kStatusInvalidAuthentication, text("RFB 003.008\n"), std::string(1023, 'r')},
    // Lengths a hostile server states and never sends: read as far as the
    // stream goes, and nothing of that size taken for them.
    {"AReasonOf2To32Minus1BytesEndsWithTheStream", text("RFB 003.008\n") + Bytes{0} + u32(0xFFFFFFFF),
     kStatusDisconnected, text("RFB 003.008\n")},
    {"AReasonOf2To31BytesEndsWithTheStream", text("RFB 003.008\n") + Bytes{0} + u32(0x80000000),
     kStatusDisconnected, text("RFB 003.008\n")},
    {"ADesktopNameOf2To32Minus1BytesEndsWithTheStream",
     text("RFB 003.008\n") + Bytes{1, 1} + u32(0) + RfbBytes().u16(64).u16(48).append(kServerFormat).u32(0xFFFFFFFF).bytes,
     kStatusDisconnected, text("RFB 003.008\n") + Bytes{1} + kShared},
    {"UnparsableGreetingSendsNothing", text("HTTP/1.1 400"), kStatusInvalidAuthentication, {}},
    {"GreetingWithoutMinorSendsNothing", text("RFB 003,008\n"), kStatusInvalidAuthentication, {}},
    {"ClosedBeforeTheGreeting", {}, kStatusDisconnected, {}},
    {"ClosedInTheTypeList", text("RFB 003.008\n") + Bytes{2, 1}, kStatusDisconnected, text("RFB 003.008\n")},
    {"ClosedInServerInit", text("RFB 003.008\n") + Bytes{1, 1} + u32(0) + Bytes{3, 32}, kStatusDisconnected,
     text("RFB 003.008\n") + Bytes{1} + kShared},
};

class HandshakeTest : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(HandshakeTest, FollowsTheServer) {
    const HandshakeCase &c = GetParam();
    ScriptedConnection peer(c.server);
    ASSERT_TRUE(peer.connected());
    ClientContext *context = peer.context();
    copyString(context->password, "secret", sizeof context->password);
    copyString(context->failureReason, "stale", sizeof context->failureReason);
    context->protocol.shared = c.shared;

    const LONG result = negotiate(context, nullptr);
    if (c.expected == kSucceeds) {
        EXPECT_GT(result, 0);
        EXPECT_EQ(context->serverWidth, 800u);
        EXPECT_EQ(context->serverHeight, 600u);
        EXPECT_EQ(Bytes(context->serverFormat, context->serverFormat + 16), kServerFormat);
        EXPECT_STREQ(context->desktopName, "desk");
    } else {
        EXPECT_EQ(result, c.expected);
    }
    EXPECT_STREQ(context->failureReason, c.reason.c_str());
    if (!c.client.empty()) {  // the greeting was answered
        EXPECT_EQ(context->versionMajor, c.major);
        EXPECT_EQ(context->versionMinor, c.minor);
    }
    EXPECT_EQ(peer.finish(), c.client);
}

INSTANTIATE_TEST_SUITE_P(Servers, HandshakeTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Handshake, TheTightTypeIsRemembered) {
    for (const auto &offer : {Bytes{2, 16, 1}, Bytes{1, 1}}) {
        ScriptedConnection peer(text("RFB 003.008\n") + offer + u32(0) + kInit);
        ASSERT_TRUE(peer.connected());
        EXPECT_GT(negotiate(peer.context(), nullptr), 0);
        EXPECT_EQ(peer.context()->tightServer, offer.size() == 3 ? 1 : 0);
    }
}

// The password becomes the key as it stands, padded with zeros to 8 bytes.
TEST(Handshake, VncAuthenticationKeysWithThePassword) {
    struct Case {
        const char *password;
        Bytes response;
    } cases[] = {
        {"", {0x49, 0x1e, 0x89, 0x0d, 0xe9, 0xac, 0xe9, 0x32, 0x83, 0x8a, 0x49, 0x79, 0x2f, 0x22, 0x13, 0xf3}},
        {"secret", kSecretResponse},
        {"abcdefgh", {0xea, 0xe3, 0xa1, 0xcb, 0x74, 0xca, 0x6d, 0xaa, 0xc1, 0x83, 0xf6, 0x64, 0x60, 0x19, 0x0b, 0xb5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password);
        ScriptedConnection peer(kChallenge);
        ASSERT_TRUE(peer.connected());
        copyString(peer.context()->password, c.password, sizeof peer.context()->password);
        EXPECT_EQ(vncAuthenticate(peer.context()), 16);
        EXPECT_EQ(peer.finish(), c.response);
    }
}

TEST(Handshake, ALongDesktopNameKeeps127AndConsumesTheRest) {
    const std::string name = std::string(127, 'n') + std::string(173, 'x');
    ScriptedConnection peer(serverInit(1024, 768, name) + Bytes{0xA5});
    ASSERT_TRUE(peer.connected());
    EXPECT_EQ(readServerInit(peer.context()), 300);
    EXPECT_EQ(std::string(peer.context()->desktopName), std::string(127, 'n'));
    UBYTE next = 0;
    EXPECT_EQ(readExactly(peer.context(), &next, 1), 1);
    EXPECT_EQ(next, 0xA5);
}

TEST(Handshake, AnEmptyDesktopNameSucceeds) {
    ScriptedConnection peer(serverInit(640, 480, ""));
    ASSERT_TRUE(peer.connected());
    copyString(peer.context()->desktopName, "old", sizeof peer.context()->desktopName);
    EXPECT_GT(readServerInit(peer.context()), 0);
    EXPECT_STREQ(peer.context()->desktopName, "");
    EXPECT_EQ(peer.context()->serverWidth, 640u);
}

// A desktop larger than the viewer shows ends the connection with a reason
// naming its size; the largest one shown is taken.
TEST(Handshake, ADesktopPastTheLargestShownEndsSayingSo) {
    {
        ScriptedConnection peer(serverInit(65535, 65535, "huge"));
        ASSERT_TRUE(peer.connected());
        EXPECT_EQ(readServerInit(peer.context()), kStatusNoMemory);
        EXPECT_NE(std::string(peer.context()->failureReason).find("65535 x 65535"), std::string::npos)
            << peer.context()->failureReason;
    }
    ScriptedConnection peer(serverInit(8192, 8192, "wall"));
    ASSERT_TRUE(peer.connected());
    EXPECT_GT(readServerInit(peer.context()), 0);
    EXPECT_STREQ(peer.context()->failureReason, "");
}

std::vector<std::string> shownTexts;
void recordStatus(ConnectionContext *, CONST_STRPTR text, CONST_STRPTR detail) {
    shownTexts.push_back(text);
    EXPECT_EQ(detail, nullptr);
}

TEST(Handshake, ShowsEachStepBeforeItRuns) {
    shownTexts.clear();
    ScriptedConnection peer(text("RFB 003.008\n") + Bytes{1, 1} + u32(0) + kInit);
    ASSERT_TRUE(peer.connected());
    EXPECT_GT(negotiate(peer.context(), recordStatus), 0);
    EXPECT_EQ(shownTexts, (std::vector<std::string>{"Protocol negotiation", "Authentification/Password",
                                                    "Client initialisation", "Waiting server initialisation"}));

    shownTexts.clear();
    ScriptedConnection refusing(text("RFB 003.008\n") + Bytes{0} + reason("no"));
    ASSERT_TRUE(refusing.connected());
    EXPECT_EQ(negotiate(refusing.context(), recordStatus), kStatusInvalidAuthentication);
    EXPECT_EQ(shownTexts, (std::vector<std::string>{"Protocol negotiation", "Authentification/Password"}));
}

}  // namespace
