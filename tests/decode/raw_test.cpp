// Raw rectangles from a real socket: every pixel format the client can meet,
// delivery in pieces, and streams cut short.
#include <gtest/gtest.h>

#include <vector>

#include "decode/framebuffer.h"
#include "rfb/pixel_format.h"
#include "rfb/encodings.h"
#include "base/status.h"
#include "support/decode_cases.h"
#include "support/encode_basic.h"
#include "support/rfb_bytes.h"
#include "support/stored_pixels.h"
#include "support/update_runner.h"

namespace {

const FormatCase kFormats[] = {
    {"16M big-endian", kFormat16MColours},
    {"xrgb8888 little-endian", {32, 24, 0, 1, 255, 255, 255, 16, 8, 0}},
    {"red low blue high", {32, 24, 0, 1, 255, 255, 255, 0, 8, 16}},
    {"24 bits little-endian", {24, 24, 0, 1, 255, 255, 255, 16, 8, 0}},
    {"65536 big-endian", kFormat65536Colours},
    {"rgb565 little-endian", {16, 16, 0, 1, 31, 63, 31, 11, 5, 0}},
    {"5-5-5 little-endian", {16, 15, 0, 1, 31, 31, 31, 10, 5, 0}},
    {"256 colours", kFormat256Colours},
};

// A picture whose every pixel differs from its neighbours.
WirePicture testPicture(const PixelFormat &format, ULONG width, ULONG height) {
    WirePicture picture(width, height);
    for (ULONG y = 0; y < height; ++y)
        for (ULONG x = 0; x < width; ++x)
            picture.at(x, y) = pixelValueOf(format, (x * 37 + y * 91) * 0x010203 + 0x405060);
    return picture;
}

}  // namespace

TEST(RawDecoder, DecodesEveryFormatInPlace) {
    for (const FormatCase &c : kFormats) {
        SCOPED_TRACE(c.name);
        WirePicture picture = testPicture(c.format, 5, 3);
        UpdateRunner run(RfbBytes().rectangle(2, 1, 5, 3, kEncodingRaw).append(encodeRaw(c.format, picture)),
                         c.format, 8, 5);
        ASSERT_TRUE(run.ready());
        EXPECT_GT(run.update(1), 0);
        EXPECT_EQ(storedPixels(run.framebuffer()), expectedPixels(run.framebuffer(), picture, 2, 1));
    }
}

TEST(RawDecoder, KnownBytesGiveKnownStoredPixels) {
    // Little-endian 32-bit red-low format: bytes 11 22 33 00 are red 0x11,
    // green 0x22, blue 0x33.
    const PixelFormat redLow = {32, 24, 0, 1, 255, 255, 255, 0, 8, 16};
    UpdateRunner run(RfbBytes().rectangle(0, 0, 1, 1, kEncodingRaw).u8(0x11).u8(0x22).u8(0x33).u8(0x00), redLow, 1,
                     1);
    ASSERT_TRUE(run.ready());
    EXPECT_GT(run.update(1), 0);
    EXPECT_EQ(storedAt(run.framebuffer(), 0, 0), 0x00112233u);
}

TEST(RawDecoder, TallRectangleArrivingInPiecesDecodesWhole) {
    // 100 rows go through the read buffer in bands; the bytes arrive in
    // small pieces that do not line up with pixels or rows.
    const PixelFormat &format = kFormat16MColours;
    WirePicture picture = testPicture(format, 7, 100);
    RfbBytes bytes = RfbBytes().rectangle(1, 0, 7, 100, kEncodingRaw).append(encodeRaw(format, picture));
    Script script;
    for (size_t at = 0; at < bytes.size(); at += 997) {
        size_t end = at + 997 < bytes.size() ? at + 997 : bytes.size();
        script.send(std::vector<UBYTE>(bytes.bytes.begin() + at, bytes.bytes.begin() + end)).awaitClientRead();
    }
    UpdateRunner run(script.close(), format, 9, 100);
    ASSERT_TRUE(run.ready());
    EXPECT_GT(run.update(1), 0);
    EXPECT_EQ(storedPixels(run.framebuffer()), expectedPixels(run.framebuffer(), picture, 1, 0));
}

TEST(RawDecoder, EmptyRectangleReadsNothing) {
    // A 2 x 0 rectangle has no data: the pixel after it belongs to the next one.
    const PixelFormat &format = kFormat16MColours;
    UpdateRunner run(RfbBytes()
                         .rectangle(0, 0, 2, 0, kEncodingRaw)
                         .rectangle(0, 0, 0, 2, kEncodingRaw)
                         .rectangle(1, 1, 1, 1, kEncodingRaw)
                         .pixel(format, 0xABCDEF),
                     format, 2, 2);
    ASSERT_TRUE(run.ready());
    EXPECT_GT(run.update(3), 0);
    EXPECT_EQ(storedPixels(run.framebuffer()), (std::vector<ULONG>{0, 0, 0, 0xABCDEF}));
}

TEST(RawDecoder, StreamCutAnywhereFails) {
    const PixelFormat &format = kFormat65536Colours;
    WirePicture picture = testPicture(format, 3, 40);
    RfbBytes bytes = RfbBytes().rectangle(0, 0, 3, 40, kEncodingRaw).append(encodeRaw(format, picture));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        UpdateRunner run(std::vector<UBYTE>(bytes.bytes.begin(), bytes.bytes.begin() + cut), format, 3, 40);
        ASSERT_TRUE(run.ready());
        EXPECT_LE(run.update(1), 0);
        EXPECT_EQ(run.context()->readBuffer, nullptr);  // released after a failure too
    }
}
