// The cursor shapes TigerVNC's Xvnc sends as rich cursors when its X cursor
// changes (the root's arrow, the terminal's I-beam), drawn by us over the
// display. The oracle is a second client that offers no cursor encodings:
// Xvnc draws the pointer into that client's picture itself, and our window
// must show exactly that, while our framebuffer keeps exactly the screen.
//
// We move the pointer with pointer events, as a user of the viewer would:
// while the server's pointer is somewhere else than the last event put it,
// Xvnc sends an empty shape and draws the pointer into our picture instead.
#include <gtest/gtest.h>
#include <poll.h>

#include <cstring>
#include <string>
#include <vector>

#include "decode/cursor.h"
#include "decode/update_request.h"
#include "render/display_value.h"
#include "rfb/pixel_format.h"
#include "rfb/client_messages.h"
#include "rfb/encodings.h"
#include "rfb/handshake.h"
#include "shell/server_dispatch.h"
#include "rfb/socket.h"
#include "shell/protocol_options.h"
#include "support/display_window.h"
#include "support/encoding_tally.h"
#include "support/live_client.h"
#include "support/screen_match.h"
#include "support/stored_pixels.h"
#include "support/test_desktop.h"
#include "support/xvnc_server.h"
#include "support/xwd_screen.h"

namespace {

constexpr ULONG kWidth = 200, kHeight = 150;
constexpr Spot kImageSpot = {120, 8}, kTerminalSpot = {60, 70};
constexpr int kRounds = 100;
constexpr int kPatienceMilliseconds = 30000;
constexpr ULONG kDepths[] = {32, 16, 8, 3};

struct PointerCase {
    const char *where;
    Spot spot;
};

// The arrow of the root window and of the image inside it, the terminal's
// I-beam, and both cut at the screen's edges.
const PointerCase kPointerCases[] = {
    {"root", {30, 20}},          {"terminal", {100, 100}},
    {"image", {150, 30}},        {"top left corner", {0, 0}},
    {"terminal again", {70, 80}}, {"bottom right corner", {kWidth - 1, kHeight - 1}},
};

// Positions only we draw at: partly and wholly off the framebuffer too.
const Spot kLocalMoves[] = {{-40, -40}, {5, 5}, {kWidth + 30, 20}, {kWidth - 3, kHeight - 3},
                            {100, 75},  {-5, 60}, {-500, 9000}};

struct Shape {
    LONG width, height, hotX, hotY;
    std::vector<UBYTE> image, mask;
    bool operator==(const Shape &o) const {
        return width == o.width && height == o.height && hotX == o.hotX && hotY == o.hotY && image == o.image &&
               mask == o.mask;
    }
};

Shape shapeOf(const CursorState &cursor, ULONG bytesPerPixel) {
    Shape shape{cursor.width, cursor.height, cursor.hotX, cursor.hotY, {}, {}};
    if (cursor.image != nullptr) {
        const size_t pixels = size_t(cursor.width) * size_t(cursor.height);
        shape.image.assign(cursor.image, cursor.image + pixels * bytesPerPixel);
        shape.mask.assign(cursor.mask, cursor.mask + pixels);
    }
    return shape;
}

size_t opaquePixels(const Shape &shape) {
    size_t opaque = 0;
    for (UBYTE m : shape.mask) opaque += m != 0;
    return opaque;
}

// Our window against the picture Xvnc drew the pointer into (16M colours),
// both taken to what our format shows.
::testing::AssertionResult windowShows(const DisplayWindow &window, const Framebuffer &ours,
                                       const Framebuffer &drawnByServer) {
    for (ULONG y = 0; y < ours.height; ++y)
        for (ULONG x = 0; x < ours.width; ++x) {
            const ULONG want =
                xrgbOf(expectedStored(ours, storedAt(drawnByServer, x, y), kXvncReduction), ours.bytesPerPixel,
                       ours.colourTable);
            if (window.shown(LONG(x), LONG(y)) != want)
                return ::testing::AssertionFailure() << "window pixel " << x << "," << y << " shows " << std::hex
                                                     << window.shown(LONG(x), LONG(y)) << ", Xvnc drew " << want;
        }
    return ::testing::AssertionSuccess();
}

// Serves both connections until our window, with the cursor moved to where
// the pointer is (as the pointer handling does after sending it), shows what
// Xvnc drew for the other client in an update that came after the move.
::testing::AssertionResult showsServersCursor(LiveClient &ours, const DisplayWindow &window, LiveClient &oracle,
                                              Spot pointer) {
    LiveClient *clients[2] = {&ours, &oracle};
    ::testing::AssertionResult match = ::testing::AssertionFailure() << "the oracle had no update";
    bool oracleUpdated = false;
    for (int round = 0; round < kRounds; ++round) {
        moveCursor(ours.context.get(), pointer.x, pointer.y);
        if (oracleUpdated) {
            match = windowShows(window, ours.framebuffer(), oracle.framebuffer());
            if (match) return match;
        }
        pollfd sockets[2];
        for (int i = 0; i < 2; ++i) {
            ClientContext *context = clients[i]->context.get();
            if (context->updateOutstanding == kNoUpdateOutstanding) {
                context->updateOutstanding = kIncrementalOutstanding;
                if (sendUpdateRequest(context, true) <= 0) return ::testing::AssertionFailure() << "request not sent";
            }
            sockets[i] = {context->connection->descriptor, POLLIN, 0};
        }
        // A client with bytes already buffered is ready without a wait.
        bool buffered[2];
        for (int i = 0; i < 2; ++i) buffered[i] = bufferedServerBytes(clients[i]->context.get()) > 0;
        if (!buffered[0] && !buffered[1] && poll(sockets, 2, kPatienceMilliseconds) < 1)
            return ::testing::AssertionFailure() << "no update came while " << match.message();
        for (int i = 0; i < 2; ++i) {
            if (!buffered[i] && (sockets[i].revents & POLLIN) == 0) continue;
            ClientContext *context = clients[i]->context.get();
            const LONG status = clients[i]->tally != nullptr ? dispatchCounting(context, clients[i]->tally)
                                                            : dispatchServerMessage(context);
            if (status <= 0) return ::testing::AssertionFailure() << "server message ended with " << status;
            if (clients[i] == &oracle && context->updateOutstanding == kNoUpdateOutstanding) oracleUpdated = true;
        }
    }
    return match;
}

class CursorShapesXvnc : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char *tool : {"Xvnc", "xwd", "convert", "display", "xwud", "xterm", "xdotool", "xsetroot"})
            if (!programOnPath(tool)) return;
        server_ = new XvncServer;
        if (!server_->startSized(kWidth, kHeight)) {
            failure_ = server_->error();
            return;
        }
        desktop_ = new TestDesktop;
        if (!desktop_->populate(server_->display(), kWidth, kHeight, kImageSpot, kTerminalSpot) ||
            !desktop_->setRootCursor("left_ptr"))
            failure_ = desktop_->error();
    }
    static void TearDownTestSuite() {
        delete desktop_;
        delete server_;
        desktop_ = nullptr;
        server_ = nullptr;
    }
    void SetUp() override {
        if (server_ == nullptr) GTEST_SKIP() << "Xvnc or an X tool is not installed";
        ASSERT_TRUE(failure_.empty()) << failure_;
    }

    static XvncServer *server_;
    static TestDesktop *desktop_;
    static std::string failure_;
};
XvncServer *CursorShapesXvnc::server_ = nullptr;
TestDesktop *CursorShapesXvnc::desktop_ = nullptr;
std::string CursorShapesXvnc::failure_;

}  // namespace

TEST_F(CursorShapesXvnc, RichCursorsAreDrawnAsXvncDrawsThemAndNeverStayInTheFramebuffer) {
    // The oracle: 16M colours, no cursor encodings, and no decoder state of
    // its own (the zlib streams are ours).
    LiveClient oracle(server_->port(), false);
    ASSERT_TRUE(oracle.connected());
    ASSERT_GT(negotiate(oracle.context.get(), nullptr), 0);
    ASSERT_TRUE(oracle.useFormat(kFormat16MColours));
    ASSERT_TRUE(oracle.useEncodings({kEncodingRaw}));
    ASSERT_GT(oracle.fullUpdate(), 0);

    for (ULONG depth : kDepths) {
        SCOPED_TRACE(testing::Message() << "DEPTH " << depth);
        LiveClient ours(server_->port());
        ASSERT_TRUE(ours.connected());
        ASSERT_TRUE(ours.decodersReady);
        ASSERT_GT(negotiate(ours.context.get(), nullptr), 0);
        EncodingTally tally;
        ours.tally = &tally;
        ProtocolOptions wanted = ours.context->protocol;
        wanted.depth = depth;
        wanted.noLocalCursor = 0;
        ours.context->sentSettings = sentSettingsBaseline();
        ASSERT_GT(applyProtocolOptions(ours.context.get(), wanted), 0);
        DisplayWindow window(&ours.context->display);
        ASSERT_TRUE(window.ready());
        ASSERT_GT(sendPointerEvent(ours.context.get(), kWidth / 2, kHeight / 2, 0), 0);
        ASSERT_GT(ours.fullUpdate(), 0);

        Shape arrow, beam;
        for (const PointerCase &c : kPointerCases) {
            SCOPED_TRACE(c.where);
            ASSERT_GT(sendPointerEvent(ours.context.get(), ULONG(c.spot.x), ULONG(c.spot.y), 0), 0);
            ASSERT_TRUE(showsServersCursor(ours, window, oracle, c.spot)) << "seen: " << tally.describe();
            EXPECT_TRUE(showsScreen(ours.framebuffer(), dumpScreen(server_->display()), kXvncReduction, false));
            const Shape shape = shapeOf(ours.context->display.cursor, ours.framebuffer().bytesPerPixel);
            if (std::strcmp(c.where, "root") == 0) arrow = shape;
            if (std::strcmp(c.where, "terminal") == 0) beam = shape;
        }
        EXPECT_GT(tally.of(kEncodingRichCursor), 1u) << "seen: " << tally.describe();
        EXPECT_GT(opaquePixels(arrow), 0u);
        EXPECT_GT(opaquePixels(beam), 0u);
        EXPECT_FALSE(arrow == beam) << "the terminal's cursor is the root's";

        const ScreenImage screen = dumpScreen(server_->display());
        for (const Spot &spot : kLocalMoves) {
            SCOPED_TRACE(testing::Message() << "cursor moved to " << spot.x << "," << spot.y);
            moveCursor(ours.context.get(), spot.x, spot.y);
            EXPECT_TRUE(showsScreen(ours.framebuffer(), screen, kXvncReduction, false));
            EXPECT_TRUE(showsFramebufferAndCursor(window, ours.context->display));
        }
    }
}
