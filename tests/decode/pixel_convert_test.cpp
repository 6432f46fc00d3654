// Wire pixels into stored pixels: byte order, the conversion kinds, and the
// reading of single pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "decode/framebuffer.h"
#include "rfb/socket.h"
#include "rfb/pixel_format.h"
#include "base/status.h"
#include "support/rfb_bytes.h"
#include "support/scripted_server.h"

namespace {

PixelFormat trueColour(UBYTE bits, UWORD redMax, UWORD greenMax, UWORD blueMax, UBYTE redShift, UBYTE greenShift,
                       UBYTE blueShift, UBYTE bigEndian) {
    return PixelFormat{bits, bits, bigEndian, 1, redMax, greenMax, blueMax, redShift, greenShift, blueShift};
}

ULONG native32(const UBYTE *bytes) {
    ULONG value;
    std::memcpy(&value, bytes, 4);
    return value;
}

ULONG native16(const UBYTE *bytes) {
    UWORD value;
    std::memcpy(&value, bytes, 2);
    return value;
}

struct RunCase {
    const char *name;
    PixelFormat format;
    std::vector<UBYTE> wire;  // one pixel
    ULONG stored;             // host-order stored value (3-byte pixels: r << 16 | g << 8 | b of the bytes)
};

const RunCase kRunCases[] = {
    {"xrgb8888 little-endian", trueColour(32, 255, 255, 255, 16, 8, 0, 0), {0x33, 0x22, 0x11, 0x00}, 0x112233},
    {"xrgb8888 big-endian", trueColour(32, 255, 255, 255, 16, 8, 0, 1), {0x00, 0x11, 0x22, 0x33}, 0x112233},
    // Red in the low byte, blue in the third: the generic path puts them in place.
    {"red low blue high", trueColour(32, 255, 255, 255, 0, 8, 16, 0), {0x11, 0x22, 0x33, 0x00}, 0x112233},
    {"red low blue high big-endian", trueColour(32, 255, 255, 255, 0, 8, 16, 1), {0x00, 0x33, 0x22, 0x11},
     0x112233},
    {"rgb565 little-endian", trueColour(16, 31, 63, 31, 11, 5, 0, 0), {0x1F, 0x00}, 0x001F},
    {"rgb565 big-endian", trueColour(16, 31, 63, 31, 11, 5, 0, 1), {0xF8, 0x00}, 0xF800},
    // 5-5-5: green moves to bits 10-6, bit 5 stays clear.
    {"5-5-5 green", trueColour(16, 31, 31, 31, 10, 5, 0, 0), {0xE0, 0x03}, 0x07C0},
    {"5-5-5 white", trueColour(16, 31, 31, 31, 10, 5, 0, 1), {0x7F, 0xFF}, 0xFFDF},
    {"24-bit little-endian", trueColour(24, 255, 255, 255, 16, 8, 0, 0), {0x33, 0x22, 0x11}, 0x112233},
    {"24-bit big-endian", trueColour(24, 255, 255, 255, 16, 8, 0, 1), {0x11, 0x22, 0x33}, 0x112233},
    {"24-bit generic", trueColour(24, 255, 255, 255, 0, 8, 16, 0), {0x11, 0x22, 0x33}, 0x112233},
    // 4-bit fields land in the top of each stored byte, low bits zero.
    {"4-4-4 in 16 bits", trueColour(16, 15, 15, 15, 8, 4, 0, 0), {0xBC, 0x0A}, 0xA598},
    {"one byte", trueColour(8, 7, 7, 3, 5, 2, 0, 0), {0xA7}, 0xA7},
};

}  // namespace

TEST(PixelConversion, RunsOfEveryKindAndByteOrder) {
    for (const RunCase &c : kRunCases) {
        SCOPED_TRACE(c.name);
        Framebuffer fb{};
        ASSERT_TRUE(allocateFramebuffer(&fb, &c.format, 1, 1));
        ULONG n = fb.wireBytesPerPixel;
        ASSERT_EQ(c.wire.size(), n);
        // Enough pixels for the conversion's blocks and the rest after them,
        // so that one that strays into its neighbour shows.
        constexpr ULONG kPixels = 19;
        std::vector<UBYTE> run;
        for (ULONG i = 0; i < kPixels; ++i) run.insert(run.end(), c.wire.begin(), c.wire.end());
        convertRun(&fb, run.data(), n, c.format.bigEndian != 0, kPixels);
        for (ULONG i = 0; i < kPixels; ++i) {
            const UBYTE *pixel = run.data() + i * n;
            ULONG stored = n == 4   ? native32(pixel)
                           : n == 3 ? (ULONG{pixel[0]} << 16) | (ULONG{pixel[1]} << 8) | pixel[2]
                           : n == 2 ? native16(pixel)
                                    : pixel[0];
            EXPECT_EQ(stored, c.stored) << "pixel " << i;
        }
        // One pixel read as a value converts to the same stored value.
        ULONG value;
        parsePixel(n, c.format.bigEndian != 0, c.wire.data(), &value);
        EXPECT_EQ(convertPixel(&fb, value, n), c.stored);
        freeFramebuffer(&fb);
    }
}

TEST(PixelConversion, ParseAndSwapFollowTheByteOrder) {
    const UBYTE bytes[] = {0x11, 0x22, 0x33, 0x44};
    struct Case {
        ULONG n;
        ULONG little, big;
    } const cases[] = {{1, 0x11, 0x11}, {2, 0x2211, 0x1122}, {3, 0x332211, 0x112233}, {4, 0x44332211, 0x11223344}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        ULONG value = 0;
        EXPECT_EQ(parsePixel(c.n, false, bytes, &value), bytes + c.n);
        EXPECT_EQ(value, c.little);
        EXPECT_EQ(parsePixel(c.n, true, bytes, &value), bytes + c.n);
        EXPECT_EQ(value, c.big);
        EXPECT_EQ(parsePixelBigEndian(c.n, bytes, &value), bytes + c.n);
        EXPECT_EQ(value, c.big);
    }

    UBYTE buffer[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    swapPixelBytes(buffer, 3, 2);
    EXPECT_EQ(std::vector<UBYTE>(buffer, buffer + 6), (std::vector<UBYTE>{3, 2, 1, 6, 5, 4}));
    swapPixelBytes(buffer, 4, 3);
    EXPECT_EQ(std::vector<UBYTE>(buffer, buffer + 12), (std::vector<UBYTE>{6, 1, 2, 3, 8, 7, 4, 5, 12, 11, 10, 9}));
    swapPixelBytes(buffer, 2, 1);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 6);
    swapPixelBytes(buffer, 1, 12);
    EXPECT_EQ(buffer[0], 1);
}

TEST(PixelConversion, ReadPixelReadsExactlyItsBytes) {
    ScriptedConnection peer(RfbBytes().u8(0x12).u8(0x34).u8(0x56).u8(0x78).u8(0x9A));
    ASSERT_TRUE(peer.connected());
    ULONG value = 0;
    EXPECT_GT(readPixel(serverInput(peer.context()), 2, true, &value), 0);
    EXPECT_EQ(value, 0x1234u);
    EXPECT_GT(readPixel(serverInput(peer.context()), 2, false, &value), 0);
    EXPECT_EQ(value, 0x7856u);
    // One byte left: a 4-byte pixel cannot be had, and value stays.
    EXPECT_LE(readPixel(serverInput(peer.context()), 4, false, &value), 0);
    EXPECT_EQ(value, 0x7856u);
    EXPECT_EQ(readPixel(serverInput(peer.context()), 5, false, &value), kStatusCorruptedData);
}
