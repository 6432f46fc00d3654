// The handshake against a real server: TigerVNC's Xvnc on 127.0.0.1, with no
// authentication and with VNC authentication.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rfb/handshake.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "base/resources.h"
#include "support/scripted_server.h"
#include "support/xvnc_server.h"

namespace {

// A client context connected to 127.0.0.1:port with the given password.
struct XvncClient {
    std::unique_ptr<ClientContext> context = makeClientContext();

    XvncClient(UWORD port, const char *password) {
        copyString(context->host, "127.0.0.1", sizeof context->host);
        context->port = port;
        copyString(context->password, password, sizeof context->password);
        const TagItem tags[] = {{SOCKTAG_HOST, reinterpret_cast<uintptr_t>(context->host)},
                                {SOCKTAG_PORT, context->port},
                                {TAG_DONE, 0}};
        context->connection = createConnection(tags);
    }
    ~XvncClient() { closeConnection(context->connection); }
};

bool hostIsBigEndian() {
    const uint16_t probe = 1;
    UBYTE first;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

class HandshakeWithXvnc : public ::testing::Test {
protected:
    void SetUp() override {
        if (!programOnPath("Xvnc")) GTEST_SKIP() << "Xvnc (tigervnc-standalone-server) is not installed";
        if (!programOnPath("vncpasswd")) GTEST_SKIP() << "vncpasswd (tigervnc-tools) is not installed";
    }

    // Each test gets a server of its own: Xvnc holds failed attempts against
    // later ones for a while.
    void startServer(const XvncOptions &options) { ASSERT_TRUE(server_.start(options)) << server_.error(); }

    XvncServer server_;
};

TEST_F(HandshakeWithXvnc, WithoutAuthenticationReachesServerInit) {
    XvncOptions options;
    options.geometry = "320x200";
    startServer(options);
    XvncClient client(server_.port(), "");
    ASSERT_NE(client.context->connection, nullptr);

    EXPECT_GT(negotiate(client.context.get(), nullptr), 0);
    EXPECT_EQ(client.context->versionMajor, 3u);
    EXPECT_EQ(client.context->versionMinor, 8u);
    EXPECT_EQ(client.context->serverWidth, 320u);
    EXPECT_EQ(client.context->serverHeight, 200u);
}

TEST_F(HandshakeWithXvnc, VncAuthenticationWithTheRightPasswordReachesServerInit) {
    XvncOptions options;
    options.geometry = "800x600";
    options.desktop = "farsight handshake";
    options.password = "secret";
    startServer(options);
    XvncClient client(server_.port(), "secret");
    ASSERT_NE(client.context->connection, nullptr);

    EXPECT_GT(negotiate(client.context.get(), nullptr), 0);
    EXPECT_EQ(client.context->serverWidth, 800u);
    EXPECT_EQ(client.context->serverHeight, 600u);
    // 32 bits per pixel, depth 24, the server's own byte order, true colour,
    // 8 bits per component at 16, 8 and 0.
    const std::vector<UBYTE> format = {32, 24, static_cast<UBYTE>(hostIsBigEndian() ? 1 : 0), 1, 0, 255, 0, 255, 0, 255,
                                       16, 8, 0};
    EXPECT_EQ(std::vector<UBYTE>(client.context->serverFormat, client.context->serverFormat + 13), format);
    EXPECT_STREQ(client.context->desktopName, "farsight handshake");
    EXPECT_STREQ(client.context->failureReason, "");
}

TEST_F(HandshakeWithXvnc, AWrongPasswordFailsWithTheServersReason) {
    XvncOptions options;
    options.password = "secret";
    startServer(options);
    XvncClient client(server_.port(), "wrong");
    ASSERT_NE(client.context->connection, nullptr);

    EXPECT_EQ(negotiate(client.context.get(), nullptr), kStatusAuthenticationFailed);
    EXPECT_STREQ(client.context->failureReason, "Authentication failure");
}

}  // namespace
