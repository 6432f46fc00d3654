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
    std::string security = "";  // SECURITY; empty: the default list
    std::string user = "";      // USER
    bool thenTlsHello = false;  // the client's bytes go on with a TLS handshake record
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
    // The default list puts VNC authentication before None.
    {"Version38Offering2And1Gets2ByDefault", text("RFB 003.008\n") + Bytes{2, 2, 1} + kChallenge + u32(0) + kInit,
     kSucceeds, text("RFB 003.008\n") + Bytes{2} + kSecretResponse + kShared},
    {"Version38Offering2And1GetsNoneWhenListedFirst", text("RFB 003.008\n") + Bytes{2, 2, 1} + u32(0) + kInit,
     kSucceeds, text("RFB 003.008\n") + Bytes{1} + kShared, "", 3, 8, 1, "None,VncAuth"},
    {"Version37Offering1Gets1WithoutAResult", text("RFB 003.007\n") + Bytes{1, 1} + kInit, kSucceeds,
     text("RFB 003.007\n") + Bytes{1} + kShared, "", 3, 7},
    // A type the server did not offer is never answered.
    {"OnlyTightOfferedFitsNothing", text("RFB 003.008\n") + Bytes{1, 16}, kStatusNoSecurityType,
     text("RFB 003.008\n"), "Tight"},
    {"UnknownTypesAreNamedByNumber", text("RFB 003.008\n") + Bytes{2, 30, 113}, kStatusNoSecurityType,
     text("RFB 003.008\n"), "30 113"},
    {"UnlistedTypeIsRefused", text("RFB 003.008\n") + Bytes{1, 2}, kStatusNoSecurityType, text("RFB 003.008\n"),
     "VncAuth", 3, 8, 1, "X509Vnc"},
    {"UnknownNameInTheListEndsBeforeAnswering", text("RFB 003.008\n") + Bytes{1, 1}, kStatusInvalidAuthentication,
     text("RFB 003.008\n"), "SECURITY names \"Bogus\", which is no security type (None, VncAuth, Plain, TLSNone, "
     "TLSVnc, TLSPlain, X509None, X509Vnc, X509Plain)", 3, 8, 1, "None,Bogus"},
    {"Version33VncAuthReadsTheResult", text("RFB 003.003\n") + u32(2) + kChallenge + u32(0) + kInit, kSucceeds,
     text("RFB 003.003\n") + kSecretResponse + kShared, "", 3, 3},
    {"NotSharedSendsZero", text("RFB 003.008\n") + Bytes{1, 1} + u32(0) + kInit, kSucceeds,
     text("RFB 003.008\n") + Bytes{1, 0}, "", 3, 8, 0},
    {"EmptyTypeListReadsTheReason", text("RFB 003.008\n") + Bytes{0} + reason("no types"),
     kStatusInvalidAuthentication, text("RFB 003.008\n"), "no types"},
    {"Type0ReadsTheReason", text("RFB 003.003\n") + u32(0) + reason("go away"), kStatusInvalidAuthentication,
     text("RFB 003.003\n"), "go away", 3, 3},
    // The server's choice with 3.3 is taken only when the user listed it.
    {"UnknownTypeIsNamed", text("RFB 003.003\n") + u32(7), kStatusNoSecurityType, text("RFB 003.003\n"), "7", 3, 3},
    {"Type16IsRefused", text("RFB 003.003\n") + u32(16), kStatusNoSecurityType, text("RFB 003.003\n"), "Tight", 3,
     3},
    {"UnlistedChoiceOfTheServerIsRefused", text("RFB 003.003\n") + u32(1), kStatusNoSecurityType,
     text("RFB 003.003\n"), "None", 3, 3, 1, "VncAuth"},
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
    copyString(context->protocol.security, c.security.c_str(), sizeof context->protocol.security);
    copyString(context->protocol.user, c.user.c_str(), sizeof context->protocol.user);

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
    const Bytes sent = peer.finish();
    if (c.thenTlsHello) {
        ASSERT_GT(sent.size(), c.client.size());
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + static_cast<long>(c.client.size())), c.client);
        EXPECT_EQ(sent[c.client.size()], 0x16);  // a handshake record
    } else {
        EXPECT_EQ(sent, c.client);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, HandshakeTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The encrypting type (19): what the server sends after the client chose it,
// and what the client answers. Up to the TLS handshake, and bare Plain whole.
const Bytes kVersion38 = text("RFB 003.008\n");
const Bytes kOffer19 = Bytes{1, 19};
const Bytes kVersion02 = Bytes{0, 2};
const Bytes kAgreed = Bytes{0};
Bytes subtypes(std::initializer_list<ULONG> types) {
    RfbBytes bytes;
    bytes.u8(static_cast<ULONG>(types.size()));
    for (ULONG type : types) bytes.u32(type);
    return bytes.bytes;
}
Bytes plain(const std::string &user, const std::string &password) {
    return u32(user.size()) + u32(password.size()) + text(user) + text(password);
}
const Bytes kChose19 = kVersion38 + Bytes{19} + kVersion02;

const HandshakeCase kEncryptingCases[] = {
    {"BarePlainWhenListed", kVersion38 + kOffer19 + kVersion02 + kAgreed + subtypes({256}) + u32(0) + kInit,
     kSucceeds, kChose19 + u32(256) + plain("alice", "secret") + kShared, "", 3, 8, 1, "Plain", "alice"},
    {"BarePlainRefusedWithTheServersReason",
     kVersion38 + kOffer19 + kVersion02 + kAgreed + subtypes({256}) + u32(1) + reason("wrong password"),
     kStatusAuthenticationFailed, kChose19 + u32(256) + plain("alice", "secret"), "wrong password", 3, 8, 1, "Plain",
     "alice"},
    {"BarePlainIsNotInTheDefaultList", kVersion38 + kOffer19 + kVersion02 + kAgreed + subtypes({256}),
     kStatusNoSecurityType, kChose19, "VeNCrypt Plain", 3, 8, 1, "", "alice"},
    {"UnknownSubtypesAreNamedByNumber", kVersion38 + kOffer19 + kVersion02 + kAgreed + subtypes({30, 263, 0xFFFFFFFF}),
     kStatusNoSecurityType, kChose19, "VeNCrypt 30 263 4294967295"},
    {"AnUnlistedSubtypeIsNeverTaken", kVersion38 + kOffer19 + kVersion02 + kAgreed + subtypes({257, 258}),
     kStatusNoSecurityType, kChose19, "VeNCrypt TLSNone TLSVnc", 3, 8, 1, "X509Vnc"},
    {"PlainWithoutAUserGivesWayToTheNextListed",
     kVersion38 + kOffer19 + kVersion02 + kAgreed + subtypes({259, 258}) + Bytes{0}, kStatusSecureConnectionFailed,
     kChose19 + u32(258), "The server could not start TLS"},
    {"OnlyPlainWithoutAUserAsksForOne", kVersion38 + kOffer19 + kVersion02 + kAgreed + subtypes({259}),
     kStatusAuthenticationFailed, kChose19,
     "The server asks for a user name: give it with USER or in the User field"},
    {"AnOlderVersionIsRefusedBeforeAnswering", kVersion38 + kOffer19 + Bytes{0, 1}, kStatusInvalidAuthentication,
     kVersion38 + Bytes{19}, "The server speaks the encrypting type in version 0.1, this viewer only in 0.2"},
    {"TheServerRefusingTheVersion", kVersion38 + kOffer19 + kVersion02 + Bytes{1}, kStatusInvalidAuthentication,
     kChose19, "The server refuses version 0.2 of the encrypting type"},
    {"NoSubtypes", kVersion38 + kOffer19 + kVersion02 + kAgreed + Bytes{0}, kStatusInvalidAuthentication, kChose19,
     "The server offers no subtype of the encrypting type"},
    {"ClosedInTheSubtypeList", kVersion38 + kOffer19 + kVersion02 + kAgreed + Bytes{3} + u32(257), kStatusDisconnected,
     kChose19},
    {"ClosedBeforeTheTlsHandshake", kVersion38 + kOffer19 + kVersion02 + kAgreed + subtypes({257}) + Bytes{1},
     kStatusSecureConnectionFailed, kChose19 + u32(257), "The server closed the connection during the TLS handshake", 3,
     8, 1, "", "", true},
    {"PlainRfbWhereTlsShouldBegin",
     kVersion38 + kOffer19 + kVersion02 + kAgreed + subtypes({257}) + Bytes{1} + u32(0) + kInit,
     kStatusSecureConnectionFailed, kChose19 + u32(257), "The server sent data where the TLS handshake should begin"},
    {"TheEncryptingTypeUnderVersion33", text("RFB 003.003\n") + u32(19) + kVersion02 + kAgreed + subtypes({30}),
     kStatusNoSecurityType, text("RFB 003.003\n") + kVersion02, "VeNCrypt 30", 3, 3},
};

INSTANTIATE_TEST_SUITE_P(EncryptingServers, HandshakeTest, ::testing::ValuesIn(kEncryptingCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Handshake, ALongestSubtypeListIsReadWhole) {
    RfbBytes list;
    list.u8(255);
    for (ULONG i = 0; i < 255; ++i) list.u32(1000 + i);
    ScriptedConnection peer(kVersion38 + kOffer19 + kVersion02 + kAgreed + list.bytes);
    ASSERT_TRUE(peer.connected());
    EXPECT_EQ(negotiate(peer.context(), nullptr), kStatusNoSecurityType);
    const std::string reason = peer.context()->failureReason;
    EXPECT_EQ(reason.rfind("VeNCrypt 1000 1001 ", 0), 0u) << reason;
    EXPECT_LE(reason.size(), kFailureReasonCapacity - 1);
    EXPECT_EQ(peer.finish(), kChose19);
}

TEST(Handshake, TheTightTypeIsRemembered) {
    for (const auto &offer : {Bytes{2, 16, 1}, Bytes{1, 1}}) {
        ScriptedConnection peer(text("RFB 003.008\n") + offer + u32(0) + kInit);
        ASSERT_TRUE(peer.connected());
        copyString(peer.context()->protocol.security, "None", sizeof peer.context()->protocol.security);
        EXPECT_GT(negotiate(peer.context(), nullptr), 0);
        EXPECT_EQ(peer.context()->tightServer, offer.size() == 3 ? 1 : 0);
    }
}

// The password becomes the key as it stands, padded with zeros to 8 bytes; of
// a longer one (held whole for Plain) only the first 8 characters count.
TEST(Handshake, VncAuthenticationKeysWithThePassword) {
    struct Case {
        const char *password;
        Bytes response;
    } cases[] = {
        {"", {0x49, 0x1e, 0x89, 0x0d, 0xe9, 0xac, 0xe9, 0x32, 0x83, 0x8a, 0x49, 0x79, 0x2f, 0x22, 0x13, 0xf3}},
        {"secret", kSecretResponse},
        {"abcdefgh", {0xea, 0xe3, 0xa1, 0xcb, 0x74, 0xca, 0x6d, 0xaa, 0xc1, 0x83, 0xf6, 0x64, 0x60, 0x19, 0x0b, 0xb5}},
        {"abcdefghijklmnop", {0xea, 0xe3, 0xa1, 0xcb, 0x74, 0xca, 0x6d, 0xaa, 0xc1, 0x83, 0xf6, 0x64, 0x60, 0x19, 0x0b, 0xb5}},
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
void recordText(void *, CONST_STRPTR text, CONST_STRPTR detail) {
    shownTexts.push_back(text);
    EXPECT_EQ(detail, nullptr);
}
const ProgressReporter recordStatus = {recordText, nullptr};

TEST(Handshake, ShowsEachStepBeforeItRuns) {
    shownTexts.clear();
    ScriptedConnection peer(text("RFB 003.008\n") + Bytes{1, 1} + u32(0) + kInit);
    ASSERT_TRUE(peer.connected());
    EXPECT_GT(negotiate(peer.context(), &recordStatus), 0);
    EXPECT_EQ(shownTexts, (std::vector<std::string>{"Protocol negotiation", "Authentification/Password",
                                                    "Client initialisation", "Waiting server initialisation"}));

    shownTexts.clear();
    ScriptedConnection refusing(text("RFB 003.008\n") + Bytes{0} + reason("no"));
    ASSERT_TRUE(refusing.connected());
    EXPECT_EQ(negotiate(refusing.context(), &recordStatus), kStatusInvalidAuthentication);
    EXPECT_EQ(shownTexts, (std::vector<std::string>{"Protocol negotiation", "Authentification/Password"}));
}

}  // namespace
