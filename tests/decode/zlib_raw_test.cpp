// ZlibRaw rectangles from a real socket, through the connection's stream:
// pictures in every format, a dictionary shared between rectangles, and
// broken or cut-short data.
#include <gtest/gtest.h>

#include <vector>

#include "decode/framebuffer.h"
#include "rfb/pixel_format.h"
#include "rfb/encodings.h"
#include "base/status.h"
#include "support/decode_cases.h"
#include "support/decoder_session.h"
#include "support/encode_zlib.h"
#include "support/rfb_bytes.h"
#include "support/script_pieces.h"
#include "support/stored_pixels.h"
#include "support/update_runner.h"

namespace {

const FormatCase kFormats[] = {
    {"xrgb8888 little-endian", kXrgbLittle},
    {"16M big-endian", kFormat16MColours},
    {"24 bits little-endian", {24, 24, 0, 1, 255, 255, 255, 16, 8, 0}},
    {"rgb565 little-endian", {16, 16, 0, 1, 31, 63, 31, 11, 5, 0}},
    {"256 colours", kFormat256Colours},
};

// Pixels that follow no pattern deflate can use within one picture.
WirePicture noisePicture(const PixelFormat &format, ULONG width, ULONG height, ULONG seed) {
    WirePicture picture(width, height);
    ULONG state = seed;
    for (ULONG &value : picture.values) {
        state = state * 1103515245u + 12345u;
        value = pixelValueOf(format, state >> 8);
    }
    return picture;
}

void expectPictureAt(const Framebuffer &fb, const WirePicture &picture, ULONG left, ULONG top) {
    for (ULONG y = 0; y < fb.height; ++y)
        for (ULONG x = 0; x < fb.width; ++x) {
            const bool inside = x >= left && x < left + picture.width && y >= top && y < top + picture.height;
            const ULONG expected =
                inside ? convertPixel(&fb, picture.at(x - left, y - top), fb.wireBytesPerPixel) : 0;
            ASSERT_EQ(storedAt(fb, x, y), expected) << x << "," << y;
        }
}

std::vector<UBYTE> zlibRawRectangle(Deflater &deflater, const PixelFormat &format, const WirePicture &picture, ULONG x,
                                    ULONG y) {
    return RfbBytes()
        .rectangle(x, y, picture.width, picture.height, kEncodingZlibRaw)
        .append(encodeZlibRaw(deflater, format, picture))
        .bytes;
}

}  // namespace

TEST(ZlibRawDecoder, DecodesEveryFormatInPlace) {
    for (const FormatCase &c : kFormats) {
        SCOPED_TRACE(c.name);
        const WirePicture picture = noisePicture(c.format, 13, 7, 99);
        Deflater deflater;
        UpdateRunner run(zlibRawRectangle(deflater, c.format, picture, 4, 2), c.format, 20, 12);
        ASSERT_TRUE(run.ready());
        DecoderSession session(run.context());
        EXPECT_GT(run.update(1), 0);
        expectPictureAt(run.framebuffer(), picture, 4, 2);
    }
}

TEST(ZlibRawDecoder, SecondRectangleUsesTheFirstOnesDictionary) {
    // The second rectangle repeats the first's noise, so the server's stream
    // codes it almost entirely as references back into the first. It arrives
    // in small pieces as well.
    const WirePicture picture = noisePicture(kXrgbLittle, 32, 16, 7);
    Deflater deflater;
    std::vector<UBYTE> bytes = zlibRawRectangle(deflater, kXrgbLittle, picture, 0, 0);
    const size_t firstSize = bytes.size();
    const std::vector<UBYTE> second = zlibRawRectangle(deflater, kXrgbLittle, picture, 32, 16);
    ASSERT_LT(second.size() * 8, firstSize) << "the fixture must refer back";
    bytes.insert(bytes.end(), second.begin(), second.end());

    {
        UpdateRunner run(inPieces(bytes, 11), kXrgbLittle, 64, 32);
        ASSERT_TRUE(run.ready());
        DecoderSession session(run.context());
        EXPECT_GT(run.update(2), 0);
        for (ULONG y = 0; y < 16; ++y)
            for (ULONG x = 0; x < 32; ++x) {
                ASSERT_EQ(storedAt(run.framebuffer(), x, y), picture.at(x, y));
                ASSERT_EQ(storedAt(run.framebuffer(), 32 + x, 16 + y), picture.at(x, y));
            }
    }

    // The same second rectangle on a fresh stream has nothing to refer to.
    UpdateRunner fresh(second, kXrgbLittle, 64, 32);
    ASSERT_TRUE(fresh.ready());
    DecoderSession freshSession(fresh.context());
    EXPECT_EQ(fresh.update(1), kStatusCorruptedData);
}

TEST(ZlibRawDecoder, BrokenDataIsCorrupted) {
    // Each is the data of a 4 x 2 rectangle, 4-byte pixels (32 bytes inflated).
    Deflater shortStream;
    const std::vector<UBYTE> tooShort = shortStream.compress(std::vector<UBYTE>(20, 0x55));
    struct Case {
        const char *name;
        RfbBytes data;
    } const cases[] = {
        {"not zlib data", RfbBytes().u32(4).u32(0xDEADBEEF)},
        {"no data at all", RfbBytes().u32(0)},
        {"fewer pixels than the rectangle",
         RfbBytes().u32(static_cast<ULONG>(tooShort.size())).append(tooShort)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRunner run(RfbBytes().rectangle(0, 0, 4, 2, kEncodingZlibRaw).append(c.data.bytes), kXrgbLittle, 4, 2);
        ASSERT_TRUE(run.ready());
        DecoderSession session(run.context());
        EXPECT_EQ(run.update(1), kStatusCorruptedData);
    }
}

TEST(ZlibRawDecoder, DataCutShortAnywhereFails) {
    const WirePicture picture = noisePicture(kXrgbLittle, 9, 5, 3);
    Deflater deflater;
    const std::vector<UBYTE> bytes = zlibRawRectangle(deflater, kXrgbLittle, picture, 0, 0);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut after " << cut << " of " << bytes.size());
        UpdateRunner run(std::vector<UBYTE>(bytes.begin(), bytes.begin() + cut), kXrgbLittle, 9, 5);
        ASSERT_TRUE(run.ready());
        DecoderSession session(run.context());
        ASSERT_LE(run.update(1), 0);
    }
}
