// Hextile, ZlibRaw and ZRLE from real servers: TigerVNC's Xvnc and x11vnc on
// Xvfb, both on 127.0.0.1, show a picture; the framebuffer decoded from a full
// update is compared pixel by pixel with the server's own screen (xwd). Every
// rectangle must come in the encoding asked for, so a server falling back to
// Raw cannot pass for one that speaks it.
#include <gtest/gtest.h>
#include <poll.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/update_request.h"
#include "rfb/pixel_format.h"
#include "rfb/client_messages.h"
#include "rfb/encodings.h"
#include "rfb/handshake.h"
#include "rfb/socket.h"
#include "shell/client_context.h"
#include "support/live_client.h"
#include "support/root_picture.h"
#include "support/stored_pixels.h"
#include "support/test_directory.h"
#include "support/x11vnc_server.h"
#include "support/xvnc_server.h"

namespace {

// Four ZRLE tiles and Hextile tiles cut at both edges.
constexpr ULONG kWidth = 100, kHeight = 70;

// Areas that make the servers use every kind of tile: a gradient (raw),
// a flat block (solid), two-colour stripes, a few-colour checker, noise.
ULONG pictureColour(ULONG x, ULONG y) {
    if (x < 30) return ((x * 8) << 16) | ((y * 3) << 8) | (((x ^ y) * 5) & 0xFF);
    if (x < 60 && y < 40) return 0xC81E5A;
    if (x < 60) return (y / 3) % 2 == 0 ? 0xFAFA28 : 0x0A0A28;
    if (y < 35) return 0xFF0000 >> (8 * ((x / 4 + y / 4) % 3));
    return ((x * 2654435761u) ^ (y * 40503u * 2654435761u)) >> 8;
}

void paintPicture(const std::string &display, const std::string &directory) {
    const std::string file = directory + "/picture.ppm";
    writePpm(file, kWidth, kHeight, pictureColour);
    paintRoot(display, file);
}

// Asks for the whole screen and decodes the one FramebufferUpdate that
// answers it, every rectangle in encoding. A silent server fails the test
// instead of hanging it.
::testing::AssertionResult fullUpdateIn(LiveClient &client, LONG encoding) {
    ClientContext *context = client.context.get();
    if (sendUpdateRequest(context, false) <= 0) return ::testing::AssertionFailure() << "request not sent";
    pollfd socket = {context->connection->descriptor, POLLIN, 0};
    if (bufferedServerBytes(context) == 0 && poll(&socket, 1, 30000) != 1)
        return ::testing::AssertionFailure() << "no answer";
    UBYTE header[4];
    LONG status = readExactly(context, header, 4);
    if (status <= 0 || header[0] != 0)
        return ::testing::AssertionFailure() << "no FramebufferUpdate (" << status << ", " << int(header[0]) << ")";
    const ULONG count = (ULONG{header[2]} << 8) | header[3];
    for (ULONG i = 0; i < count && status > 0; ++i) {
        UBYTE rectangle[12];
        status = readExactly(context, rectangle, 12);
        if (status <= 0) break;
        const LONG x = (rectangle[0] << 8) | rectangle[1], y = (rectangle[2] << 8) | rectangle[3];
        const LONG width = (rectangle[4] << 8) | rectangle[5], height = (rectangle[6] << 8) | rectangle[7];
        const LONG got = static_cast<LONG>((ULONG{rectangle[8]} << 24) | (ULONG{rectangle[9]} << 16) |
                                           (ULONG{rectangle[10]} << 8) | rectangle[11]);
        if (got != encoding) return ::testing::AssertionFailure() << "rectangle in encoding " << got;
        if (!rectangleInside(&client.framebuffer(), x, y, width, height))
            return ::testing::AssertionFailure() << "rectangle outside the screen";
        switch (encoding) {
        case kEncodingHextile: status = decodeHextile(context, serverInput(context), x, y, width, height, false); break;
        case kEncodingZlibRaw: status = decodeZlibRaw(context, serverInput(context), x, y, width, height); break;
        case kEncodingZrle: status = decodeZrle(context, serverInput(context), x, y, width, height); break;
        }
    }
    releaseScratch(context);
    if (status <= 0) return ::testing::AssertionFailure() << "decoding ended with " << status;
    return ::testing::AssertionSuccess();
}

// Exact: 32-bit pixels leave the server nothing to round.
::testing::AssertionResult matchesScreenExactly(const Framebuffer &fb, const std::vector<ULONG> &screen) {
    if (screen.size() != size_t{fb.width} * fb.height)
        return ::testing::AssertionFailure() << "screen dump of " << screen.size() << " pixels";
    for (ULONG y = 0; y < fb.height; ++y)
        for (ULONG x = 0; x < fb.width; ++x)
            if (storedAt(fb, x, y) != screen[size_t{y} * fb.width + x])
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                     << storedAt(fb, x, y) << ", server has "
                                                     << screen[size_t{y} * fb.width + x];
    return ::testing::AssertionSuccess();
}

// 32-bit formats, so the comparison is exact: the server's screen has 8 bits
// a colour and nothing is rounded.
struct FormatCase {
    const char *name;
    PixelFormat format;
};

const FormatCase kFormats[] = {
    {"16M colours big-endian", kFormat16MColours},
    {"xrgb8888 little-endian", {32, 24, 0, 1, 255, 255, 255, 16, 8, 0}},
    {"red low, blue high, little-endian", {32, 24, 0, 1, 255, 255, 255, 0, 8, 16}},
    {"colours in the high bytes, big-endian", {32, 24, 1, 1, 255, 255, 255, 24, 16, 8}},
    {"colours in the high bytes, little-endian", {32, 24, 0, 1, 255, 255, 255, 24, 16, 8}},
};
constexpr size_t kHighBytesLittleEndian = 4;

struct Peer {
    UWORD port;
    std::string display;
};

void expectEncodingsMatchTheScreen(const Peer &peer, const std::vector<LONG> &encodings,
                                   const std::set<size_t> &skippedFormats = {}) {
    const std::vector<ULONG> screen = serverScreen(peer.display, kWidth, kHeight);
    ASSERT_EQ(screen.size(), size_t{kWidth} * kHeight);
    ASSERT_GT(std::set<ULONG>(screen.begin(), screen.end()).size(), 200u) << "too few colours to prove much";
    for (LONG encoding : encodings) {
        for (size_t format = 0; format < std::size(kFormats); ++format) {
            if (skippedFormats.count(format) != 0) continue;
            const FormatCase &c = kFormats[format];
            SCOPED_TRACE(testing::Message() << "encoding " << encoding << ", " << c.name);
            LiveClient client(peer.port);
            ASSERT_TRUE(client.connected());
            ASSERT_TRUE(client.decodersReady);
            ASSERT_GT(negotiate(client.context.get(), nullptr), 0);
            ASSERT_TRUE(client.useFormat(c.format));
            ASSERT_TRUE(client.useEncodings({encoding}));
            // Twice on one connection: the second update inflates through
            // streams the first one has already run on.
            ASSERT_TRUE(fullUpdateIn(client, encoding));
            fillRect(&client.framebuffer(), 0, 0, kWidth, kHeight, 0);
            ASSERT_TRUE(fullUpdateIn(client, encoding));
            EXPECT_TRUE(matchesScreenExactly(client.framebuffer(), screen));
        }
    }
}

class ZlibFamilyWithServers : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *tool : {"xwd", "convert", "display"})
            if (!programOnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        directory_ = makeTestDirectory("farsight-zlib-family");
    }
    void TearDown() override { removeTestDirectory(directory_); }
    std::string directory_;
};

}  // namespace

TEST_F(ZlibFamilyWithServers, XvncHextileAndZrleMatchTheScreen) {
    if (!programOnPath("Xvnc")) GTEST_SKIP() << "Xvnc is not installed";
    XvncServer server;
    ASSERT_TRUE(server.startSized(kWidth, kHeight)) << server.error();
    paintPicture(server.display(), directory_);
    expectEncodingsMatchTheScreen({server.port(), server.display()}, {kEncodingHextile, kEncodingZrle});
}

TEST_F(ZlibFamilyWithServers, X11vncZlibRawHextileAndZrleMatchTheScreen) {
    for (const char *tool : {"Xvfb", "x11vnc"})
        if (!programOnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    X11vncServer server;
    ASSERT_TRUE(server.startDisplay(geometryOf(kWidth, kHeight))) << server.error();
    // Painted before x11vnc starts, so its first copy of the screen has it.
    paintPicture(server.display(), directory_);
    ASSERT_TRUE(server.startServer()) << server.error();
    // x11vnc's ZRLE sends the low three bytes of a little-endian pixel whose
    // colours lie in the high three, so red never reaches any client.
    expectEncodingsMatchTheScreen({server.port(), server.display()}, {kEncodingZlibRaw, kEncodingHextile});
    expectEncodingsMatchTheScreen({server.port(), server.display()}, {kEncodingZrle}, {kHighBytesLittleEndian});
}
