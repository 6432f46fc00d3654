// Tight from TigerVNC's Xvnc on 127.0.0.1: lossless at several compression
// levels and pixel formats, and with JPEG, compared with the server's own
// screen (xwd); the server's zlib streams run on across updates.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "decode/framebuffer.h"
#include "decode/zlib_streams.h"
#include "render/pixel_format.h"
#include "render/render.h"
#include "rfb/client_messages.h"
#include "rfb/encodings.h"
#include "rfb/handshake.h"
#include "rfb/server_dispatch.h"
#include "rfb/socket.h"
#include "rfb/status.h"
#include "shell/client_context.h"
#include "shell/resources.h"
#include "support/run_binary.h"
#include "support/scripted_server.h"
#include "support/stored_pixels.h"
#include "support/xvnc_server.h"

namespace {

constexpr ULONG kWidth = 96, kHeight = 64;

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

// Flat areas (Tight fills them, or sends a palette) beside gradients and
// noise (basic compression, or JPEG). variant 1 changes the block and the
// gradient, variant 2 only the two-colour area.
void paintRoot(const std::string &display, const std::string &directory, ULONG variant) {
    const std::string file = directory + "/picture.ppm";
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (ULONG y = 0; y < kHeight; ++y) {
        for (ULONG x = 0; x < kWidth; ++x) {
            UBYTE rgb[3];
            if (x >= 40 && x < 70 && y >= 10 && y < 30) {
                rgb[0] = 200, rgb[1] = static_cast<UBYTE>(variant != 0 ? 70 : 30), rgb[2] = 90;
            } else if (y >= 40 && x < 48) {
                const bool on = ((x / 3) + (y / 2)) % 2 == 0;  // two colours
                rgb[0] = on ? 255 : 0, rgb[1] = on ? 255 : 0, rgb[2] = on ? 255 : (variant == 2 ? 200 : 128);
            } else {
                rgb[0] = static_cast<UBYTE>(x * 2 + (variant != 0 ? 20 : 0)), rgb[1] = static_cast<UBYTE>(y * 3),
                rgb[2] = static_cast<UBYTE>(128 + ((x * y) % 32));
            }
            out.write(reinterpret_cast<const char *>(rgb), 3);
        }
    }
    out.close();
    runBinary("/bin/sh", {"-c", "display -display \"$1\" -window root \"$2\"", "sh", display, file});
}

struct Client {
    std::unique_ptr<ClientContext> context = makeClientContext();
    bool decodersReady = false;
    explicit Client(UWORD port) {
        copyString(context->host, "127.0.0.1", sizeof context->host);
        context->port = port;
        const TagItem tags[] = {{SOCKTAG_HOST, reinterpret_cast<uintptr_t>(context->host)},
                                {SOCKTAG_PORT, context->port},
                                {TAG_DONE, 0}};
        context->connection = createConnection(tags);
        decodersReady = setUpDecoders(context.get());
    }
    ~Client() {
        tearDownDecoders(context.get());
        freeFramebuffer(&context->display.framebuffer);
        closeConnection(context->connection);
    }
    Framebuffer &framebuffer() { return context->display.framebuffer; }

    bool useFormat(const PixelFormat &format) {
        UBYTE wire[16];
        serialisePixelFormat(format, wire);
        if (sendSetPixelFormat(context.get(), wire) <= 0) return false;
        buildColourTable(&framebuffer(), &format);
        return allocateFramebuffer(&framebuffer(), &format, context->serverWidth, context->serverHeight);
    }

    bool useEncodings(const std::vector<LONG> &encodings) {
        RfbBytes message;
        message.u8(kClientSetEncodings).u8(0).u16(static_cast<ULONG>(encodings.size()));
        for (LONG encoding : encodings) message.s32(encoding);
        return sendBytes(context->connection, message.data(), static_cast<ULONG>(message.size())) > 0;
    }

    // A server that stays silent fails the test instead of hanging it.
    LONG update(bool incremental) {
        context->updateOutstanding = incremental ? kIncrementalOutstanding : kFullOutstanding;
        LONG status = sendUpdateRequest(context.get(), incremental);
        while (status > 0 && context->updateOutstanding != kNoUpdateOutstanding) {
            pollfd socket = {context->connection->descriptor, POLLIN, 0};
            if (poll(&socket, 1, 30000) != 1) return kStatusNetworkError;
            status = dispatchServerMessage(context.get());
        }
        return status;
    }
};

struct Shown {
    ULONG rgb;
    LONG tolerance[3];
};

// The colour a stored pixel shows, and one step of each stored field: the
// server rounds into narrow fields its own way.
Shown shownColour(const Framebuffer &fb, ULONG stored) {
    if (fb.bytesPerPixel == 4) return {stored, {0, 0, 0}};
    if (fb.bytesPerPixel == 2) {
        const ULONG r = (stored >> 11) & 31, g = (stored >> 5) & 63, b = stored & 31;
        return {((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31), {9, 5, 9}};
    }
    return {fb.colourTable[stored & 0xFF], {37, 37, 85}};
}

// Lossless: every pixel within its format's step. JPEG: a mean error per
// channel under 3 and no pixel off by more than 40 on top of that step.
::testing::AssertionResult matchesScreen(const Framebuffer &fb, const std::vector<ULONG> &screen, bool jpeg) {
    if (screen.size() != size_t{fb.width} * fb.height)
        return ::testing::AssertionFailure() << "screen dump of " << screen.size() << " pixels";
    double sums[3] = {0, 0, 0};
    for (ULONG y = 0; y < fb.height; ++y) {
        for (ULONG x = 0; x < fb.width; ++x) {
            const Shown shown = shownColour(fb, storedAt(fb, x, y));
            const ULONG want = screen[size_t{y} * fb.width + x];
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                const LONG difference = std::abs(static_cast<LONG>((shown.rgb >> shift) & 0xFF) -
                                                 static_cast<LONG>((want >> shift) & 0xFF));
                sums[c] += difference;
                if (difference > shown.tolerance[c] + (jpeg ? 40 : 0))
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " shows " << std::hex
                                                         << shown.rgb << ", server has " << want;
            }
        }
    }
    for (int c = 0; c < 3 && jpeg; ++c) {
        const double mean = sums[c] / (static_cast<double>(fb.width) * fb.height);
        if (mean >= 3.0) return ::testing::AssertionFailure() << "mean error " << mean << " in channel " << c;
    }
    return ::testing::AssertionSuccess();
}

class TightWithXvnc : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *tool : {"Xvnc", "xwd", "convert", "display"})
            if (!programOnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        XvncOptions options;
        options.geometry = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        ASSERT_TRUE(server_.start(options)) << server_.error();
        directory_ = std::filesystem::temp_directory_path() / ("farsight-tight-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_);
        repaint(0);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
    }
    void repaint(ULONG variant) {
        paintRoot(server_.display(), directory_, variant);
        screen_ = serverScreen(server_.display());
        ASSERT_EQ(screen_.size(), size_t{kWidth} * kHeight);
        ASSERT_GT(std::set<ULONG>(screen_.begin(), screen_.end()).size(), 200u);
    }

    XvncServer server_;
    std::string directory_;
    std::vector<ULONG> screen_;
};

struct Case {
    const char *name;
    PixelFormat format;
    std::vector<LONG> encodings;
    bool jpeg;
};

}  // namespace

TEST_F(TightWithXvnc, EachUpdateMatchesTheServersScreen) {
    const PixelFormat redLow{32, 24, 0, 1, 255, 255, 255, 0, 8, 16};
    const Case cases[] = {
        {"16M colours, compression 1", kFormat16MColours, {kEncodingTight, kEncodingCompressLevel0 + 1}, false},
        {"16M colours, compression 9", kFormat16MColours, {kEncodingTight, kEncodingCompressLevel0 + 9}, false},
        {"red low, blue high, compression 6", redLow, {kEncodingTight, kEncodingCompressLevel0 + 6}, false},
        {"65536 colours", kFormat65536Colours, {kEncodingTight}, false},
        {"256 colours", kFormat256Colours, {kEncodingTight}, false},
        {"16M colours, JPEG quality 9", kFormat16MColours, {kEncodingTight, kEncodingQualityLevel0 + 9}, true},
        {"red low, blue high, JPEG quality 9", redLow, {kEncodingTight, kEncodingQualityLevel0 + 9}, true},
        {"65536 colours, JPEG quality 9", kFormat65536Colours, {kEncodingTight, kEncodingQualityLevel0 + 9}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        repaint(0);
        Client client(server_.port());
        ASSERT_NE(client.context->connection, nullptr);
        ASSERT_TRUE(client.decodersReady);
        ASSERT_GT(negotiate(client.context.get(), nullptr), 0);
        ASSERT_TRUE(client.useFormat(c.format));
        ASSERT_TRUE(client.useEncodings(c.encodings));
        ASSERT_GT(client.update(false), 0);
        EXPECT_TRUE(matchesScreen(client.framebuffer(), screen_, c.jpeg));
        // The server's streams go on from the first update into the next ones;
        // the last one carries only the changed two-colour area.
        repaint(1);
        ASSERT_GT(client.update(false), 0);
        EXPECT_TRUE(matchesScreen(client.framebuffer(), screen_, c.jpeg));
        repaint(2);
        client.context->incrementalAllowed = 1;
        ASSERT_GT(client.update(true), 0);
        EXPECT_TRUE(matchesScreen(client.framebuffer(), screen_, c.jpeg));
    }
}
