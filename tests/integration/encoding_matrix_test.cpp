// Every encoding each real server sends when it is preferred, for every DEPTH:
// TigerVNC's Xvnc and x11vnc on Xvfb, both on 127.0.0.1, show a desktop whose
// windows move between updates. After the first full update and after the
// incremental updates that follow each change, the framebuffer holds exactly
// the server's screen (xwd) reduced to the format asked for the way that
// server reduces it, and the window shows the framebuffer with the cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rfb/client_messages.h"
#include "rfb/encodings.h"
#include "rfb/handshake.h"
#include "shell/protocol_options.h"
#include "support/display_window.h"
#include "support/encoding_tally.h"
#include "support/live_client.h"
#include "support/screen_match.h"
#include "support/test_desktop.h"
#include "support/x11vnc_server.h"
#include "support/xvnc_server.h"
#include "support/xwd_screen.h"

namespace {

// Not a multiple of any tile size, so every encoder cuts tiles at both edges.
constexpr ULONG kWidth = 200, kHeight = 150;
// The image (64 x 48) and the terminal (136 x 56) never overlap, so no move
// leaves a window to draw itself late.
constexpr Spot kImageSpots[2] = {{120, 8}, {20, 40}};
constexpr Spot kTerminalSpots[2] = {{4, 92}, {60, 90}};
constexpr ULONG kPointerX = kWidth - 1, kPointerY = kHeight - 1;
constexpr ULONG kDepths[] = {0, 3, 6, 8, 16, 32};

struct EncodingCase {
    const char *name;
    ULONG encoderId;  // the table entry offered first
    LONG expected;    // what the server must then send
    bool jpeg;
    // Xvnc takes its better encoders for whatever the preferred one is weak
    // at, when it may: to see it send this one it is offered on its own, with
    // CopyRect and the pseudo-encodings.
    bool alone;
};

std::ostream &operator<<(std::ostream &out, const EncodingCase &c) { return out << c.name; }

// One server for a whole suite; the cases move its windows about.
struct Peer {
    std::string display;
    UWORD port = 0;
    Reduction reduction;
    bool sendsCopyRect;
    // x11vnc finds changes by polling the screen, so even a full update may
    // show what was there a moment ago; Xvnc's screen is its framebuffer.
    bool polls;
    TestDesktop desktop;
    EncodingTally seen;
    int imageSpot = 0, terminalSpot = 0;
};

void runDepths(Peer &peer, const EncodingCase &c) {
    EncodingTally caseTally;
    for (ULONG depth : kDepths) {
        SCOPED_TRACE(testing::Message() << peer.reduction.server << ", " << c.name << ", DEPTH " << depth);
        LiveClient client(peer.port);
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.decodersReady);
        ASSERT_GT(negotiate(client.context.get(), nullptr), 0);
        EncodingTally tally;
        client.tally = &tally;

        ProtocolOptions wanted = client.context->protocol;
        wanted.encoderId = c.encoderId;
        wanted.depth = depth;
        wanted.jpegGiven = c.jpeg ? 1 : 0;
        wanted.jpegQuality = 9;
        wanted.noLocalCursor = 0;
        wanted.noCopyRect = 0;
        client.context->sentSettings = sentSettingsBaseline();
        ASSERT_GT(applyProtocolOptions(client.context.get(), wanted), 0);
        if (c.alone) {
            ASSERT_TRUE(client.useEncodings({c.expected, kEncodingCopyRect, kEncodingXCursor, kEncodingRichCursor,
                                             kEncodingPointerPos, kEncodingLastRect, kEncodingDesktopSize}));
        }
        DisplayWindow window(&client.context->display);
        ASSERT_TRUE(window.ready());
        // JPEG needs pixels of more than one byte.
        const bool lossy = c.jpeg && client.framebuffer().bytesPerPixel > 1;

        // Where the last pointer event put the pointer a server lets the
        // client draw it; elsewhere it draws the pointer into the picture.
        ASSERT_GT(sendPointerEvent(client.context.get(), kPointerX, kPointerY, 0), 0);
        ASSERT_GT(client.fullUpdate(), 0) << "seen: " << tally.describe();
        if (peer.polls) {
            EXPECT_TRUE(catchesUp(client, peer.display, peer.reduction, lossy)) << "after the first full update";
        } else {
            EXPECT_TRUE(showsScreen(client.framebuffer(), dumpScreen(peer.display), peer.reduction, lossy))
                << "after the first full update";
        }
        peer.imageSpot ^= 1;
        ASSERT_TRUE(peer.desktop.moveImage(kImageSpots[peer.imageSpot])) << peer.desktop.error();
        EXPECT_TRUE(catchesUp(client, peer.display, peer.reduction, lossy)) << "after the image moved";
        peer.terminalSpot ^= 1;
        ASSERT_TRUE(peer.desktop.moveTerminal(kTerminalSpots[peer.terminalSpot])) << peer.desktop.error();
        EXPECT_TRUE(catchesUp(client, peer.display, peer.reduction, lossy)) << "after the terminal moved";
        ASSERT_TRUE(peer.desktop.showTerminal(false)) << peer.desktop.error();
        EXPECT_TRUE(catchesUp(client, peer.display, peer.reduction, lossy)) << "after the terminal closed";
        ASSERT_TRUE(peer.desktop.showTerminal(true)) << peer.desktop.error();
        EXPECT_TRUE(catchesUp(client, peer.display, peer.reduction, lossy)) << "after the terminal opened";
        EXPECT_TRUE(showsFramebufferAndCursor(window, client.context->display));

        EXPECT_GT(tally.of(c.expected), 0u) << "seen: " << tally.describe();
        if (lossy) {
            EXPECT_GT(tally.tightJpeg, 0u) << "seen: " << tally.describe();
        }
        if (peer.sendsCopyRect) {
            EXPECT_GT(tally.of(kEncodingCopyRect), 0u) << "seen: " << tally.describe();
        }
        caseTally.add(tally);
    }
    peer.seen.add(caseTally);
}

const char *const kXTools[] = {"xwd", "convert", "display", "xwud", "xterm", "xdotool"};

class EncodingMatrixXvnc : public ::testing::TestWithParam<EncodingCase> {
protected:
    static void SetUpTestSuite() {
        for (const char *tool : kXTools)
            if (!programOnPath(tool)) return;
        if (!programOnPath("Xvnc")) return;
        server_ = new XvncServer;
        if (!server_->startSized(kWidth, kHeight)) {
            failure_ = server_->error();
            return;
        }
        peer_ = new Peer{server_->display(), server_->port(), kXvncReduction, true, false, {}, {}, 0, 0};
        if (!peer_->desktop.populate(peer_->display, kWidth, kHeight, kImageSpots[0], kTerminalSpots[0]))
            failure_ = peer_->desktop.error();
    }
    static void TearDownTestSuite() {
        if (peer_ != nullptr) std::printf("Xvnc sent: %s\n", peer_->seen.describe().c_str());
        delete peer_;
        delete server_;
        peer_ = nullptr;
        server_ = nullptr;
    }
    void SetUp() override {
        if (server_ == nullptr) GTEST_SKIP() << "Xvnc or an X tool is not installed";
        ASSERT_TRUE(failure_.empty()) << failure_;
    }

    static XvncServer *server_;
    static Peer *peer_;
    static std::string failure_;
};
XvncServer *EncodingMatrixXvnc::server_ = nullptr;
Peer *EncodingMatrixXvnc::peer_ = nullptr;
std::string EncodingMatrixXvnc::failure_;

class EncodingMatrixX11vnc : public ::testing::TestWithParam<EncodingCase> {
protected:
    static void SetUpTestSuite() {
        for (const char *tool : kXTools)
            if (!programOnPath(tool)) return;
        if (!programOnPath("Xvfb") || !programOnPath("x11vnc")) return;
        server_ = new X11vncServer;
        if (!server_->startDisplay(geometryOf(kWidth, kHeight))) {
            failure_ = server_->error();
            return;
        }
        peer_ = new Peer{server_->display(), 0, kX11vncReduction, false, true, {}, {}, 0, 0};
        if (!peer_->desktop.populate(peer_->display, kWidth, kHeight, kImageSpots[0], kTerminalSpots[0])) {
            failure_ = peer_->desktop.error();
            return;
        }
        if (!server_->startServer()) failure_ = server_->error();
        peer_->port = server_->port();
    }
    static void TearDownTestSuite() {
        if (peer_ != nullptr) std::printf("x11vnc sent: %s\n", peer_->seen.describe().c_str());
        // x11vnc first: it would complain about the X clients going away.
        if (server_ != nullptr) server_->stop();
        delete peer_;
        delete server_;
        peer_ = nullptr;
        server_ = nullptr;
    }
    void SetUp() override {
        if (server_ == nullptr) GTEST_SKIP() << "Xvfb, x11vnc or an X tool is not installed";
        ASSERT_TRUE(failure_.empty()) << failure_;
    }

    static X11vncServer *server_;
    static Peer *peer_;
    static std::string failure_;
};
X11vncServer *EncodingMatrixX11vnc::server_ = nullptr;
Peer *EncodingMatrixX11vnc::peer_ = nullptr;
std::string EncodingMatrixX11vnc::failure_;

std::string caseName(const ::testing::TestParamInfo<EncodingCase> &info) { return info.param.name; }

}  // namespace

TEST_P(EncodingMatrixXvnc, EveryUpdateShowsTheScreen) { runDepths(*peer_, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Preferred, EncodingMatrixXvnc,
                         ::testing::Values(EncodingCase{"Raw", 7, kEncodingRaw, false, true},
                                           EncodingCase{"RRE", 6, kEncodingRre, false, true},
                                           EncodingCase{"Hextile", 4, kEncodingHextile, false, false},
                                           EncodingCase{"ZRLE", 1, kEncodingZrle, false, false},
                                           EncodingCase{"Tight", 0, kEncodingTight, false, false},
                                           EncodingCase{"TightJpeg", 0, kEncodingTight, true, false}),
                         caseName);

TEST_P(EncodingMatrixX11vnc, EveryUpdateShowsTheScreen) { runDepths(*peer_, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Preferred, EncodingMatrixX11vnc,
                         ::testing::Values(EncodingCase{"Raw", 7, kEncodingRaw, false, false},
                                           EncodingCase{"RRE", 6, kEncodingRre, false, false},
                                           EncodingCase{"CoRRE", 5, kEncodingCoRre, false, false},
                                           EncodingCase{"Hextile", 4, kEncodingHextile, false, false},
                                           EncodingCase{"Zlib", 2, kEncodingZlibRaw, false, false},
                                           EncodingCase{"Tight", 0, kEncodingTight, false, false},
                                           EncodingCase{"ZRLE", 1, kEncodingZrle, false, false}),
                         caseName);
