// RRE and CoRRE from a real socket: pictures through the encoder and back,
// clipping, and subrectangles the framebuffer cannot hold.
#include <gtest/gtest.h>

#include <vector>

#include "decode/framebuffer.h"
#include "rfb/pixel_format.h"
#include "rfb/encodings.h"
#include "base/status.h"
#include "support/encode_basic.h"
#include "support/rfb_bytes.h"
#include "support/stored_pixels.h"
#include "support/update_runner.h"

namespace {

// Runs the RRE and CoRRE decoders on hand-built or encoded rectangle bytes: each test gives the
// bytes, a pixel format and a framebuffer size to an UpdateRunner, checks ready(), then calls
// update(1) and judges its status and usually the stored pixels. Tests that hold for both
// encodings loop over a table pairing an encoding number with its encoder. Clipping and range
// tests use one encoding each, because CoRRE cuts what RRE rejects.
struct Variant {
    const char *name;
    LONG encoding;
    std::vector<UBYTE> (*encode)(const PixelFormat &, const WirePicture &);
};

const Variant kVariants[] = {{"RRE", kEncodingRre, encodeRre}, {"CoRRE", kEncodingCoRre, encodeCoRre}};

const PixelFormat kFormats[] = {
    kFormat16MColours,
    {32, 24, 0, 1, 255, 255, 255, 0, 8, 16},  // generic, little-endian
    {24, 24, 0, 1, 255, 255, 255, 16, 8, 0},
    {16, 16, 0, 1, 31, 63, 31, 11, 5, 0},
    kFormat256Colours,
};

// Mostly one colour with blocks and stray pixels: a background and a few
// subrectangles of several sizes.
WirePicture blockPicture(const PixelFormat &format) {
    WirePicture picture(9, 7, pixelValueOf(format, 0x204080));
    for (ULONG y = 1; y < 4; ++y)
        for (ULONG x = 2; x < 7; ++x) picture.at(x, y) = pixelValueOf(format, 0xFF0000);
    // The single pixels sit in opposite corners and the line at y = 5 spans the full width, so the
    // details touch all four edges of the 9 x 7 picture.
    picture.at(0, 0) = pixelValueOf(format, 0x00FF00);
    picture.at(8, 6) = pixelValueOf(format, 0xFFFFFF);
    for (ULONG x = 0; x < 9; ++x) picture.at(x, 5) = pixelValueOf(format, 0x0000FF);
    return picture;
}

std::vector<ULONG> converted(const Framebuffer &fb, const WirePicture &picture) {
    std::vector<ULONG> out;
    // The expected values go through convertPixel too, so the comparison tests which pixel lands
    // where, not the conversion itself.
    for (ULONG value : picture.values) out.push_back(convertPixel(&fb, value, fb.wireBytesPerPixel));
    return out;
}

}  // namespace

TEST(RreDecoders, PicturesComeBackPixelExact) {
    for (const Variant &v : kVariants) {
        for (const PixelFormat &format : kFormats) {
            // int{} makes the byte-sized fields print as numbers rather than characters.
            SCOPED_TRACE(testing::Message() << v.name << ", " << int{format.bitsPerPixel} << " bits, shifts "
                                            << int{format.redShift});
            WirePicture picture = blockPicture(format);
            UpdateRunner run(RfbBytes().rectangle(0, 0, 9, 7, v.encoding).append(v.encode(format, picture)), format,
                             9, 7);
            ASSERT_TRUE(run.ready());
            EXPECT_GT(run.update(1), 0);
            EXPECT_EQ(storedPixels(run.framebuffer()), converted(run.framebuffer(), picture));
        }
    }
}

TEST(RreDecoders, NoSubrectanglesIsJustTheBackground) {
    // Little-endian 5-6-5: background bytes 1F 00 are 0x001F, pure blue.
    const PixelFormat littleRgb565 = {16, 16, 0, 1, 31, 63, 31, 11, 5, 0};
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        // After the count of 0 comes only the background pixel. In a framebuffer 4 wide, (1, 1) is
        // index 1 * 4 + 1 = 5, so indices 5 and 6 are filled and the rest must stay 0.
        UpdateRunner run(RfbBytes().rectangle(1, 1, 2, 1, v.encoding).u32(0).u8(0x1F).u8(0x00), littleRgb565, 4, 2);
        ASSERT_TRUE(run.ready());
        EXPECT_GT(run.update(1), 0);
        EXPECT_EQ(storedPixels(run.framebuffer()), (std::vector<ULONG>{0, 0, 0, 0, 0, 0x001F, 0x001F, 0}));
    }
}

TEST(RreDecoders, CoRreCutsSubrectanglesAtTheFramebufferEdge) {
    // A rectangle at the right edge whose subrectangle reaches 255 pixels on.
    const PixelFormat &format = kFormat256Colours;
    // Subrectangle positions count from the rectangle's corner: x = 1 in a rectangle at x = 2 is
    // column 3, the last one, so 1 of the 255 columns is drawn. The second starts at (202, 200)
    // and must be skipped without an error.
    UpdateRunner run(RfbBytes()
                         .rectangle(2, 0, 2, 2, kEncodingCoRre)
                         .u32(2)
                         .value(format, 1)
                         .value(format, 7)
                         .u8(1).u8(0).u8(255).u8(1)
                         .value(format, 9)
                         .u8(200).u8(200).u8(5).u8(5),  // wholly outside: nothing
                     format, 4, 2);
    ASSERT_TRUE(run.ready());
    EXPECT_GT(run.update(1), 0);
    EXPECT_EQ(storedPixels(run.framebuffer()), (std::vector<ULONG>{0, 0, 1, 7, 0, 0, 1, 1}));
}

TEST(RreDecoders, RreSubrectangleOutsideTheFramebufferIsCorrupted) {
    const PixelFormat &format = kFormat256Colours;
    // Each entry leaves the 4 x 2 framebuffer: 1 + 4 = 5 columns, 1 + 2 = 3 rows, the largest
    // values 16 bits can carry, and 3 + 2 = 5 columns.
    struct Sub {
        ULONG x, y, width, height;
    } const subs[] = {{1, 0, 4, 1}, {0, 1, 1, 2}, {65535, 65535, 65535, 65535}, {3, 1, 2, 1}};
    for (const Sub &s : subs) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y << " " << s.width << "x" << s.height);
        UpdateRunner run(RfbBytes()
                             .rectangle(0, 0, 4, 2, kEncodingRre)
                             .u32(2)
                             .value(format, 1)
                             .value(format, 5)
                             .u16(0).u16(0).u16(1).u16(1)
                             .value(format, 6)
                             .u16(s.x).u16(s.y).u16(s.width).u16(s.height),
                         format, 4, 2);
        ASSERT_TRUE(run.ready());
        EXPECT_EQ(run.update(1), kStatusCorruptedData);
        // What came before the bad subrectangle stays drawn.
        EXPECT_EQ(storedAt(run.framebuffer(), 0, 0), 5u);
        // For the entry at (3, 1) this pixel is the part that does lie inside: background 1 here
        // shows the subrectangle was rejected whole, not clipped.
        EXPECT_EQ(storedAt(run.framebuffer(), 3, 1), 1u);
    }
}

TEST(RreDecoders, HugeCountsNeedTheirDataAndCutsFail) {
    const PixelFormat &format = kFormat16MColours;
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        // Four billion subrectangles announced, one sent: a read failure, not a hang or an allocation.
        RfbBytes bytes =
            RfbBytes().rectangle(0, 0, 3, 3, v.encoding).u32(0xFFFFFFFF).pixel(format, 0).pixel(format, 0xFF);
        if (v.encoding == kEncodingRre)
            bytes.u16(0).u16(0).u16(1).u16(1);
        else
            bytes.u8(0).u8(0).u8(1).u8(1);
        UpdateRunner run(bytes, format, 3, 3);
        ASSERT_TRUE(run.ready());
        EXPECT_LE(run.update(1), 0);

        WirePicture picture = blockPicture(format);
        RfbBytes whole = RfbBytes().rectangle(0, 0, 9, 7, v.encoding).append(v.encode(format, picture));
        // The loop stops before the full size, so every run lacks data: cut 0 has not even a
        // rectangle header, and the last cut misses a single byte.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            UpdateRunner cutRun(std::vector<UBYTE>(whole.bytes.begin(), whole.bytes.begin() + cut), format, 9, 7);
            ASSERT_TRUE(cutRun.ready());
            EXPECT_LE(cutRun.update(1), 0);
        }
    }
}
