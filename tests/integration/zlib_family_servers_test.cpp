// Hextile, ZlibRaw and ZRLE from real servers: TigerVNC's Xvnc and x11vnc on
// Xvfb, both on 127.0.0.1, show a picture; the framebuffer decoded from a full
// update is compared pixel by pixel with the server's own screen (xwd). Every
// rectangle must come in the encoding asked for, so a server falling back to
// Raw cannot pass for one that speaks it.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/zlib_streams.h"
#include "render/pixel_format.h"
#include "render/render.h"
#include "rfb/client_messages.h"
#include "rfb/encodings.h"
#include "rfb/handshake.h"
#include "rfb/socket.h"
#include "rfb/status.h"
#include "shell/client_context.h"
#include "shell/resources.h"
#include "support/rfb_bytes.h"
#include "support/run_binary.h"
#include "support/scripted_server.h"
#include "support/stored_pixels.h"
#include "support/x11vnc_server.h"
#include "support/xvnc_server.h"

namespace {

// Four ZRLE tiles and Hextile tiles cut at both edges.
constexpr ULONG kWidth = 100, kHeight = 70;

std::vector<ULONG> serverScreen(const std::string &display) {
    ProgramRun dump = runBinary("/bin/sh", {"-c", "xwd -root -silent -display \"$1\" | convert xwd:- rgb:-", "sh",
                                            display});
    std::vector<ULONG> pixels;
    if (dump.out.size() != size_t{kWidth} * kHeight * 3) return pixels;
    for (size_t i = 0; i < dump.out.size(); i += 3)
        pixels.push_back((ULONG{static_cast<UBYTE>(dump.out[i])} << 16) |
                         (ULONG{static_cast<UBYTE>(dump.out[i + 1])} << 8) | static_cast<UBYTE>(dump.out[i + 2]));
    return pixels;
}

// Areas that make the servers use every kind of tile: a gradient (raw),
// a flat block (solid), two-colour stripes, a few-colour checker, noise.
ULONG pictureColour(ULONG x, ULONG y) {
    if (x < 30) return ((x * 8) << 16) | ((y * 3) << 8) | (((x ^ y) * 5) & 0xFF);
    if (x < 60 && y < 40) return 0xC81E5A;
    if (x < 60) return (y / 3) % 2 == 0 ? 0xFAFA28 : 0x0A0A28;
    if (y < 35) return 0xFF0000 >> (8 * ((x / 4 + y / 4) % 3));
    return ((x * 2654435761u) ^ (y * 40503u * 2654435761u)) >> 8;
}

void paintRoot(const std::string &display, const std::string &directory) {
    const std::string file = directory + "/picture.ppm";
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (ULONG y = 0; y < kHeight; ++y)
        for (ULONG x = 0; x < kWidth; ++x) {
            const ULONG colour = pictureColour(x, y);
            const char rgb[3] = {static_cast<char>(colour >> 16), static_cast<char>(colour >> 8),
                                 static_cast<char>(colour)};
            out.write(rgb, 3);
        }
    out.close();
    // display may report failure after setting the background; the screen
    // dump is what counts.
    runBinary("/bin/sh", {"-c", "display -display \"$1\" -window root \"$2\"", "sh", display, file});
}

struct Client {
    std::unique_ptr<ClientContext> context = makeClientContext();
    bool decodersSetUp = false;

    explicit Client(UWORD port) {
        copyString(context->host, "127.0.0.1", sizeof context->host);
        context->port = port;
        const TagItem tags[] = {{SOCKTAG_HOST, reinterpret_cast<uintptr_t>(context->host)},
                                {SOCKTAG_PORT, context->port},
                                {TAG_DONE, 0}};
        context->connection = createConnection(tags);
        if (context->connection != nullptr) decodersSetUp = setUpDecoders(context.get());
    }
    ~Client() {
        if (decodersSetUp) tearDownDecoders(context.get());
        freeFramebuffer(&context->display.framebuffer);
        closeConnection(context->connection);
    }
    Framebuffer &framebuffer() { return context->display.framebuffer; }

    bool useFormat(const PixelFormat &format) {
        UBYTE wire[16];
        serialisePixelFormat(format, wire);
        if (sendSetPixelFormat(context.get(), wire) <= 0) return false;
        return allocateFramebuffer(&framebuffer(), &format, context->serverWidth, context->serverHeight);
    }

    bool useEncoding(LONG encoding) {
        RfbBytes message;
        message.u8(kClientSetEncodings).u8(0).u16(1).s32(encoding);
        return sendBytes(context->connection, message.data(), static_cast<ULONG>(message.size())) > 0;
    }

    // Asks for the whole screen and decodes the one FramebufferUpdate that
    // answers it, every rectangle in encoding. A silent server fails the test
    // instead of hanging it.
    ::testing::AssertionResult fullUpdate(LONG encoding) {
        if (sendUpdateRequest(context.get(), false) <= 0) return ::testing::AssertionFailure() << "request not sent";
        pollfd socket = {context->connection->descriptor, POLLIN, 0};
        if (poll(&socket, 1, 30000) != 1) return ::testing::AssertionFailure() << "no answer";
        UBYTE header[4];
        LONG status = readExactly(context.get(), header, 4);
        if (status <= 0 || header[0] != 0)
            return ::testing::AssertionFailure() << "no FramebufferUpdate (" << status << ", " << int(header[0]) << ")";
        const ULONG count = (ULONG{header[2]} << 8) | header[3];
        for (ULONG i = 0; i < count && status > 0; ++i) {
            UBYTE rectangle[12];
            status = readExactly(context.get(), rectangle, 12);
            if (status <= 0) break;
            const LONG x = (rectangle[0] << 8) | rectangle[1], y = (rectangle[2] << 8) | rectangle[3];
            const LONG width = (rectangle[4] << 8) | rectangle[5], height = (rectangle[6] << 8) | rectangle[7];
            const LONG got = static_cast<LONG>((ULONG{rectangle[8]} << 24) | (ULONG{rectangle[9]} << 16) |
                                               (ULONG{rectangle[10]} << 8) | rectangle[11]);
            if (got != encoding) return ::testing::AssertionFailure() << "rectangle in encoding " << got;
            if (!rectangleInside(&framebuffer(), x, y, width, height))
                return ::testing::AssertionFailure() << "rectangle outside the screen";
            switch (encoding) {
            case kEncodingHextile: status = decodeHextile(context.get(), x, y, width, height, false); break;
            case kEncodingZlibRaw: status = decodeZlibRaw(context.get(), x, y, width, height); break;
            case kEncodingZrle: status = decodeZrle(context.get(), x, y, width, height); break;
            }
        }
        releaseScratch(context.get());
        if (status <= 0) return ::testing::AssertionFailure() << "decoding ended with " << status;
        return ::testing::AssertionSuccess();
    }
};

::testing::AssertionResult matchesScreen(const Framebuffer &fb, const std::vector<ULONG> &screen) {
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
    const std::vector<ULONG> screen = serverScreen(peer.display);
    ASSERT_EQ(screen.size(), size_t{kWidth} * kHeight);
    ASSERT_GT(std::set<ULONG>(screen.begin(), screen.end()).size(), 200u) << "too few colours to prove much";
    for (LONG encoding : encodings) {
        for (size_t format = 0; format < std::size(kFormats); ++format) {
            if (skippedFormats.count(format) != 0) continue;
            const FormatCase &c = kFormats[format];
            SCOPED_TRACE(testing::Message() << "encoding " << encoding << ", " << c.name);
            Client client(peer.port);
            ASSERT_NE(client.context->connection, nullptr);
            ASSERT_TRUE(client.decodersSetUp);
            ASSERT_GT(negotiate(client.context.get(), nullptr), 0);
            ASSERT_TRUE(client.useFormat(c.format));
            ASSERT_TRUE(client.useEncoding(encoding));
            // Twice on one connection: the second update inflates through
            // streams the first one has already run on.
            ASSERT_TRUE(client.fullUpdate(encoding));
            fillRect(&client.framebuffer(), 0, 0, kWidth, kHeight, 0);
            ASSERT_TRUE(client.fullUpdate(encoding));
            EXPECT_TRUE(matchesScreen(client.framebuffer(), screen));
        }
    }
}

class ZlibFamilyWithServers : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *tool : {"xwd", "convert", "display"})
            if (!programOnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        directory_ = std::filesystem::temp_directory_path() / ("farsight-zlib-family-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
    }
    std::string directory_;
};

}  // namespace

TEST_F(ZlibFamilyWithServers, XvncHextileAndZrleMatchTheScreen) {
    if (!programOnPath("Xvnc")) GTEST_SKIP() << "Xvnc is not installed";
    XvncServer server;
    XvncOptions options;
    options.geometry = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    ASSERT_TRUE(server.start(options)) << server.error();
    paintRoot(server.display(), directory_);
    expectEncodingsMatchTheScreen({server.port(), server.display()}, {kEncodingHextile, kEncodingZrle});
}

TEST_F(ZlibFamilyWithServers, X11vncZlibRawHextileAndZrleMatchTheScreen) {
    for (const char *tool : {"Xvfb", "x11vnc"})
        if (!programOnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    X11vncServer server;
    ASSERT_TRUE(server.startDisplay(std::to_string(kWidth) + "x" + std::to_string(kHeight))) << server.error();
    // Painted before x11vnc starts, so its first copy of the screen has it.
    paintRoot(server.display(), directory_);
    ASSERT_TRUE(server.startServer()) << server.error();
    // x11vnc's ZRLE sends the low three bytes of a little-endian pixel whose
    // colours lie in the high three, so red never reaches any client.
    expectEncodingsMatchTheScreen({server.port(), server.display()}, {kEncodingZlibRaw, kEncodingHextile});
    expectEncodingsMatchTheScreen({server.port(), server.display()}, {kEncodingZrle}, {kHighBytesLittleEndian});
}
