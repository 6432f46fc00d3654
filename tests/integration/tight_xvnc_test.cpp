// Tight from TigerVNC's Xvnc on 127.0.0.1: lossless at several compression
// levels and pixel formats, and with JPEG, compared with the server's own
// screen (xwd); the server's zlib streams run on across updates.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rfb/pixel_format.h"
#include "rfb/encodings.h"
#include "rfb/handshake.h"
#include "support/live_client.h"
#include "support/root_picture.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

constexpr ULONG kWidth = 96, kHeight = 64;

// Flat areas (Tight fills them, or sends a palette) beside gradients and
// noise (basic compression, or JPEG). variant 1 changes the block and the
// gradient, variant 2 only the two-colour area.
ULONG pictureColour(ULONG x, ULONG y, ULONG variant) {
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
    return (ULONG{rgb[0]} << 16) | (ULONG{rgb[1]} << 8) | rgb[2];
}

class TightWithXvnc : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *tool : {"Xvnc", "xwd", "convert", "display"})
            if (!programOnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(server_.startSized(kWidth, kHeight)) << server_.error();
        directory_ = makeTestDirectory("farsight-tight");
        repaint(0);
    }
    void TearDown() override { removeTestDirectory(directory_); }
    void repaint(ULONG variant) {
        const std::string file = directory_ + "/picture.ppm";
        writePpm(file, kWidth, kHeight, [variant](ULONG x, ULONG y) { return pictureColour(x, y, variant); });
        paintRoot(server_.display(), file);
        screen_ = serverScreen(server_.display(), kWidth, kHeight);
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
        LiveClient client(server_.port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.decodersReady);
        ASSERT_GT(negotiate(client.context.get(), nullptr), 0);
        ASSERT_TRUE(client.useFormat(c.format));
        ASSERT_TRUE(client.useEncodings(c.encodings));
        ASSERT_GT(client.fullUpdate(), 0);
        EXPECT_TRUE(matchesScreen(client.framebuffer(), screen_, c.jpeg));
        // The server's streams go on from the first update into the next ones;
        // the last one carries only the changed two-colour area.
        repaint(1);
        ASSERT_GT(client.fullUpdate(), 0);
        EXPECT_TRUE(matchesScreen(client.framebuffer(), screen_, c.jpeg));
        repaint(2);
        client.context->incrementalAllowed = 1;
        ASSERT_GT(client.incrementalUpdate(), 0);
        EXPECT_TRUE(matchesScreen(client.framebuffer(), screen_, c.jpeg));
    }
}
