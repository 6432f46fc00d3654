// The drawing primitives: what each writes, and that none writes outside the
// framebuffer whatever it is given.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "decode/framebuffer.h"
#include "rfb/pixel_format.h"
#include "support/stored_pixels.h"

namespace {

// Sizes other than 1 and 2 give the format with 4 stored bytes.
PixelFormat formatOfStoredSize(ULONG bytes) {
    return bytes == 1 ? kFormat256Colours : bytes == 2 ? kFormat65536Colours : kFormat16MColours;
}

struct Canvas {
    Framebuffer fb{};
    Canvas(ULONG bytes, ULONG width, ULONG height) {
        // A local is enough, because allocateFramebuffer copies the format into the framebuffer.
        PixelFormat format = formatOfStoredSize(bytes);
        // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot
        // be used in a constructor.
        EXPECT_TRUE(allocateFramebuffer(&fb, &format, width, height));
    }
    ~Canvas() { freeFramebuffer(&fb); }
    std::vector<ULONG> pixels() const { return storedPixels(fb); }
};

// Takes 2 or 4 bytes. The value is narrowed before it is copied, so the low half is taken in
// either byte order; copying the first two bytes of the ULONG would give 0 for 0xBEEF on a
// big-endian machine.
void appendNative(std::vector<UBYTE> &out, ULONG value, ULONG bytes) {
    UBYTE buffer[4];
    if (bytes == 2) {
        UWORD narrow = static_cast<UWORD>(value);
        std::memcpy(buffer, &narrow, 2);
    } else {
        std::memcpy(buffer, &value, 4);
    }
    out.insert(out.end(), buffer, buffer + bytes);
}

}  // namespace

TEST(FramebufferDraw, PutRectForEveryStoredAndSourceWidth) {
    // Source pixels as convertRun leaves them: 1 byte, native 16 and 32 bits,
    // three bytes r, g, b. Expected stored values; kNothing: the combination
    // has no stored form and the framebuffer stays 0.
    constexpr ULONG kNothing = 0;
    // Four-byte sources are cut to their low bits: 0x12345678 gives 0x78 or 0x5678. Three bytes
    // are packed as a colour: 0x88, 0x33, 0x66 become 17, 12 and 12 in 5-6-5, which is 0x8800 +
    // 0x0180 + 0x000C = 0x898C.
    struct Case {
        ULONG stored, n;
        ULONG expected;
    } const cases[] = {
        {1, 1, 0xA5},     {1, 2, kNothing}, {1, 3, kNothing}, {1, 4, 0x78},
        {2, 1, kNothing}, {2, 2, 0xBEEF},   {2, 3, 0x898C},   {2, 4, 0x5678},
        {4, 1, kNothing}, {4, 2, kNothing}, {4, 3, 0x00883366}, {4, 4, 0x12345678},
    };
    // A row long enough for the conversions' blocks and the rest after them.
    constexpr ULONG kRow = 11;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " from " << c.n);
        // One column and one row more than the source. Both must stay 0, which shows that the row
        // starts exactly at (1, 1).
        Canvas canvas(c.stored, kRow + 1, 2);
        std::vector<UBYTE> source;
        for (ULONG i = 0; i < kRow; ++i) {
            if (c.n == 1) source.push_back(0xA5);
            if (c.n == 2) appendNative(source, 0xBEEF, 2);
            if (c.n == 3) source.insert(source.end(), {0x88, 0x33, 0x66});
            if (c.n == 4) appendNative(source, 0x12345678, 4);
        }
        putRect(&canvas.fb, source.data(), c.n, 1, 1, kRow, 1);
        // 13 zeros: the 12 pixels of the first row and the first of the second. The resize then
        // fills just the 11 new elements with the expected value.
        std::vector<ULONG> expected(kRow + 2, 0);
        expected.resize(2 * (kRow + 1), c.expected);
        EXPECT_EQ(canvas.pixels(), expected);
    }
}

TEST(FramebufferDraw, FillsRunsBitmapsAndPalettes) {
    for (ULONG bytes : {1u, 2u, 4u}) {
        SCOPED_TRACE(bytes);
        Canvas canvas(bytes, 4, 3);
        fillRect(&canvas.fb, 1, 0, 2, 2, 7);
        setPixel(&canvas.fb, 3, 2, 9);
        EXPECT_EQ(canvas.pixels(), (std::vector<ULONG>{0, 7, 7, 0, 0, 7, 7, 0, 0, 0, 0, 9}));

        // A run in a 3-wide tile at (1, 0), from pixel 2 for 3 pixels: wraps.
        Canvas run(bytes, 4, 3);
        fillRun(&run.fb, 1, 0, 3, 2, 3, 5);
        EXPECT_EQ(run.pixels(), (std::vector<ULONG>{0, 0, 0, 5, 0, 5, 5, 0, 0, 0, 0, 0}));

        // 3 wide: each row padded to a byte, most significant bit first.
        Canvas mono(bytes, 4, 3);
        const UBYTE bits[] = {0xA0, 0x40};
        drawMonoBitmap(&mono.fb, bits, 1, 1, 3, 2, 2, 3);
        EXPECT_EQ(mono.pixels(), (std::vector<ULONG>{0, 0, 0, 0, 0, 3, 2, 3, 0, 2, 3, 2}));

        Canvas indexed(bytes, 4, 3);
        std::vector<ULONG> palette(256, 0);
        palette[1] = 0x11223344;
        palette[2] = 0x00000055;
        const UBYTE indices[] = {1, 2, 2, 1};
        drawIndexed(&indexed.fb, indices, 0, 1, 2, 2, palette.data(), 256);
        ULONG one = bytes == 1 ? 0x44 : bytes == 2 ? 0x3344 : 0x11223344;
        EXPECT_EQ(indexed.pixels(), (std::vector<ULONG>{0, 0, 0, 0, one, 0x55, 0, 0, 0x55, one, 0, 0}));
    }
}

TEST(FramebufferDraw, CopyRectOverItselfIsAnExactCopy) {
    // Both directions on each axis, because the safe copying order depends on the move. Going
    // down, a copy from the top row onwards would read rows it has already overwritten; going
    // right, the same happens within a row.
    struct Move {
        LONG dx, dy;
    } const moves[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-2, -1}};
    for (ULONG bytes : {1u, 2u, 4u}) {
        for (const Move &move : moves) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes, move " << move.dx << "," << move.dy);
            Canvas canvas(bytes, 8, 6);
            // The values run from 1 to 48, so they are distinct and non-zero and still fit a
            // one-byte pixel.
            for (LONG y = 0; y < 6; ++y)
                for (LONG x = 0; x < 8; ++x) setPixel(&canvas.fb, x, y, static_cast<ULONG>(y * 8 + x + 1));
            std::vector<ULONG> before = canvas.pixels();
            // Source (2, 2) 4 x 3 moved by (dx, dy): compare with a copy through a temporary.
            copyRect(&canvas.fb, 2, 2, 2 + move.dx, 2 + move.dy, 4, 3);
            // Built from the saved picture, so the overlap cannot influence what is expected.
            std::vector<ULONG> expected = before;
            for (LONG y = 0; y < 3; ++y)
                for (LONG x = 0; x < 4; ++x)
                    expected[(2 + move.dy + y) * 8 + 2 + move.dx + x] = before[(2 + y) * 8 + 2 + x];
            EXPECT_EQ(canvas.pixels(), expected);
        }
    }
}

TEST(FramebufferDraw, NothingIsWrittenOutsideTheFramebuffer) {
    // Each primitive aimed partly or wholly outside a 4 x 3 framebuffer of
    // 4-byte pixels: what lies inside is drawn, nothing else is touched (the
    // sanitizer build sees any stray write).
    const LONG kHuge = 0x7FFFFFFF;
    std::vector<UBYTE> source(64 * 4, 0x01);
    std::vector<ULONG> palette(256, 6);
    std::vector<UBYTE> bits(64, 0xFF);

    Canvas canvas(4, 4, 3);
    fillRect(&canvas.fb, -2, -1, 4, 3, 1);  // covers (0..1, 0..1)
    fillRect(&canvas.fb, 3, 2, kHuge, kHuge, 2);
    fillRect(&canvas.fb, -kHuge - 1, 0, kHuge, 1, 3);
    fillRect(&canvas.fb, 0, 0, -1, 5, 3);
    EXPECT_EQ(canvas.pixels(), (std::vector<ULONG>{1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 2}));

    Canvas put(4, 4, 3);
    putRect(&put.fb, source.data(), 4, 2, 1, 4, 4);
    putRect(&put.fb, source.data(), 4, -3, -3, 4, 4);
    EXPECT_EQ(put.pixels(), (std::vector<ULONG>{0x01010101, 0, 0, 0, 0, 0, 0x01010101, 0x01010101, 0, 0,
                                                0x01010101, 0x01010101}));

    Canvas others(4, 4, 3);
    setPixel(&others.fb, 4, 0, 9);
    setPixel(&others.fb, -1, 0, 9);
    setPixel(&others.fb, 0, 3, 9);
    fillRun(&others.fb, 2, 2, 4, 0, 0xFFFFFFFF, 4);  // runs off the bottom: ends there
    fillRun(&others.fb, -kHuge, -kHuge, kHuge, 0xFFFFFFFF, 0xFFFFFFFF, 4);
    drawMonoBitmap(&others.fb, bits.data(), -4, 2, 5, 5, 0, 5);  // only (0, 2)
    drawIndexed(&others.fb, nullptr, 0, 0, 2, 2, palette.data(), 256);
    EXPECT_EQ(others.pixels(), (std::vector<ULONG>{0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 4, 4}));

    Canvas copy(4, 4, 3);
    setPixel(&copy.fb, 0, 0, 8);
    copyRect(&copy.fb, 0, 0, 3, 2, 2, 2);        // destination leaves the framebuffer
    copyRect(&copy.fb, -1, 0, 1, 0, 2, 2);       // source does
    copyRect(&copy.fb, 0, 0, kHuge, kHuge, kHuge, kHuge);
    EXPECT_EQ(copy.pixels(), (std::vector<ULONG>{8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(FramebufferDraw, RectangleChecksAndClipping) {
    Canvas canvas(1, 10, 5);
    EXPECT_TRUE(rectangleInside(&canvas.fb, 0, 0, 10, 5));
    // An empty rectangle may lie on the far corner itself.
    EXPECT_TRUE(rectangleInside(&canvas.fb, 10, 5, 0, 0));
    EXPECT_FALSE(rectangleInside(&canvas.fb, 1, 0, 10, 5));
    EXPECT_FALSE(rectangleInside(&canvas.fb, 0, 0, 10, 6));
    EXPECT_FALSE(rectangleInside(&canvas.fb, -1, 0, 1, 1));
    EXPECT_FALSE(rectangleInside(&canvas.fb, 0, 0, -1, 1));
    EXPECT_FALSE(rectangleInside(&canvas.fb, 0x7FFFFFFF, 0, 0x7FFFFFFF, 1));  // sum overflows 32 bits

    struct Case {
        LONG x, y, w, h;
        LONG cx, cy, cw, ch;
    } const cases[] = {
        {8, 3, 5, 5, 8, 3, 2, 2},  {-3, -2, 5, 4, 0, 0, 2, 2}, {12, 0, 3, 3, 10, 0, 0, 3},
        {0, 0, 10, 5, 0, 0, 10, 5}, {2, 2, 0x7FFFFFFF, 0x7FFFFFFF, 2, 2, 8, 3},
    };
    for (const Case &c : cases) {
        // clipRectangle changes its arguments in place, so it works on copies and the case stays
        // intact for the trace.
        LONG x = c.x, y = c.y, w = c.w, h = c.h;
        clipRectangle(&canvas.fb, &x, &y, &w, &h);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        EXPECT_EQ(x, c.cx);
        EXPECT_EQ(y, c.cy);
        // When nothing remains, either side may be the one that is 0. Only the emptiness is
        // compared then, not the exact sizes.
        EXPECT_EQ(w == 0 || h == 0, c.cw == 0 || c.ch == 0);
        if (c.cw != 0 && c.ch != 0) {
            EXPECT_EQ(w, c.cw);
            EXPECT_EQ(h, c.ch);
        }
    }
}

namespace {

// Wide two-colour rows are drawn eight pixels at a time, long ones from a
// table of half-byte patterns: a row that starts mid-byte (clipped on the
// left) and ends mid-byte must still give each pixel its own bit, at every
// stored size.
TEST(FramebufferDraw, MonoBitmapRowsStartingAndEndingInsideABitmapByte) {
    constexpr LONG kLeft = -3;
    const ULONG colour0 = 0x00102030, colour1 = 0x00A0B0C0;
    for (LONG width : {37, 150}) {
        const LONG stride = (width + 7) / 8, canvasWidth = width + 3;
        std::vector<UBYTE> bits;
        for (LONG i = 0; i < stride * 2; ++i) bits.push_back(static_cast<UBYTE>(0x5A + 37 * i));
        for (ULONG bytes : {1u, 2u, 4u}) {
            SCOPED_TRACE(testing::Message() << width << " wide, " << bytes << " bytes");
            Canvas canvas(bytes, ULONG(canvasWidth), 2);
            drawMonoBitmap(&canvas.fb, bits.data(), kLeft, 0, width, 2, colour0, colour1);
            const ULONG mask = bytes == 4 ? 0xFFFFFFFF : (1u << (8 * bytes)) - 1;
            std::vector<ULONG> expected(size_t(canvasWidth) * 2, 0);
            for (LONG row = 0; row < 2; ++row)
                for (LONG column = -kLeft; column < width; ++column) {
                    const UBYTE byte = bits[size_t(row * stride + column / 8)];
                    expected[size_t(row * canvasWidth + column + kLeft)] =
                        ((byte >> (7 - column % 8)) & 1 ? colour1 : colour0) & mask;
                }
            EXPECT_EQ(canvas.pixels(), expected);
        }
    }
}

}  // namespace

namespace {

// Short fills are made of overlapping word stores: every width up to past
// the short ones, at every stored size and at an odd place, fills exactly its
// pixels and none beside them.
TEST(FramebufferDraw, FillsOfEveryShortWidthCoverExactlyTheirPixels) {
    for (ULONG bytes : {1u, 2u, 4u}) {
        for (LONG width = 1; width <= 40; ++width) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes, " << width << " wide");
            Canvas canvas(bytes, 48, 3);
            const ULONG value = bytes == 1 ? 0xA5 : bytes == 2 ? 0xBEEF : 0x00C0FFEE;
            fillRect(&canvas.fb, 3, 1, width, 1, value);
            std::vector<ULONG> expected(48 * 3, 0);
            for (LONG x = 3; x < 3 + width && x < 48; ++x) expected[48 + x] = value;
            EXPECT_EQ(canvas.pixels(), expected);
        }
    }
}

}  // namespace

namespace {

// ZRLE's three-byte little-endian pixels go in as they come: the same as
// turning them into r, g, b and putting those, clipped the same way, with a
// row's last pixel read without reaching past it.
TEST(FramebufferDraw, LittleEndianRgbRowsAreTheirSwappedRgb) {
    constexpr ULONG kWidth = 13, kHeight = 3;
    std::vector<UBYTE> wire;
    for (ULONG i = 0; i < kWidth * kHeight; ++i)
        wire.insert(wire.end(), {UBYTE(0x10 + i), UBYTE(0x80 + i), UBYTE(0xF0 - i)});
    std::vector<UBYTE> rgb = wire;
    for (size_t i = 0; i < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
    Canvas direct(4, 16, 4), swapped(4, 16, 4);
    putLittleEndianRgb(&direct.fb, wire.data(), -2, 1, kWidth, kHeight);
    putRect(&swapped.fb, rgb.data(), 3, -2, 1, kWidth, kHeight);
    EXPECT_EQ(direct.pixels(), swapped.pixels());
    EXPECT_EQ(direct.pixels()[16 * 1 + 0], 0x00EE8212u);  // the third pixel, the first shown
}

// A box of a whole palette, large enough to be looked up a box at a time,
// cut at the framebuffer's left and bottom edges: each shown pixel is its
// index's entry, and what lies outside stays.
TEST(FramebufferDraw, IndexedBoxesCutAtTheEdgesShowTheirEntries) {
    constexpr LONG kWidth = 150, kHeight = 40, kBoxWidth = 130, kBoxHeight = 30;
    std::vector<ULONG> palette(256);
    for (ULONG i = 0; i < 256; ++i) palette[i] = (i * 0x010305u + 0x00405060u) & 0x00FFFFFFu;
    std::vector<UBYTE> indices(size_t(kBoxWidth) * kBoxHeight);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = UBYTE(i * 37 + i / kBoxWidth);
    Canvas canvas(4, kWidth, kHeight);
    const LONG left = -3, top = kHeight - kBoxHeight + 5;
    drawIndexed(&canvas.fb, indices.data(), left, top, kBoxWidth, kBoxHeight, palette.data(), 256);
    const std::vector<ULONG> shown = canvas.pixels();
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) {
            const bool inside = x < left + kBoxWidth && y >= top;
            const ULONG wanted = inside ? palette[indices[size_t(y - top) * kBoxWidth + size_t(x - left)]] : 0;
            ASSERT_EQ(shown[size_t(y) * kWidth + size_t(x)], wanted) << x << "," << y;
        }
}

}  // namespace
