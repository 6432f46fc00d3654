// Pixel formats: the wire record, the formats the DEPTH option asks for, and
// the colour table from a format or from the server's colour map.
#include <gtest/gtest.h>

#include <vector>

#include "decode/framebuffer.h"
#include "render/colour_table.h"
#include "rfb/pixel_format.h"
#include "render/render.h"
#include "support/rfb_bytes.h"

namespace {

bool sameFormat(const PixelFormat &a, const PixelFormat &b) {
    UBYTE wireA[16], wireB[16];
    serialisePixelFormat(a, wireA);
    serialisePixelFormat(b, wireB);
    return std::vector<UBYTE>(wireA, wireA + 16) == std::vector<UBYTE>(wireB, wireB + 16);
}

}  // namespace

TEST(PixelFormat, WireFormRoundTrips) {
    // 32 bits, depth 24, little-endian, true colour, maxima 255/1023/7, shifts 16/8/0.
    const UBYTE wire[16] = {32, 24, 0, 1, 0x00, 0xFF, 0x03, 0xFF, 0x00, 0x07, 16, 8, 0, 0xEE, 0xEE, 0xEE};
    PixelFormat format = parsePixelFormat(wire);
    EXPECT_EQ(format.bitsPerPixel, 32);
    EXPECT_EQ(format.depth, 24);
    EXPECT_EQ(format.bigEndian, 0);
    EXPECT_EQ(format.trueColour, 1);
    EXPECT_EQ(format.redMax, 255);
    EXPECT_EQ(format.greenMax, 1023);
    EXPECT_EQ(format.blueMax, 7);
    EXPECT_EQ(format.redShift, 16);
    EXPECT_EQ(format.greenShift, 8);
    EXPECT_EQ(format.blueShift, 0);
    UBYTE out[16];
    std::fill(out, out + 16, 0x55);
    serialisePixelFormat(format, out);
    std::vector<UBYTE> expected(wire, wire + 13);
    expected.insert(expected.end(), {0, 0, 0});  // padding goes out as zeros
    EXPECT_EQ(std::vector<UBYTE>(out, out + 16), expected);
}

TEST(PixelFormat, DepthOptionChoosesTheFormat) {
    const PixelFormat server = {16, 15, 0, 1, 31, 31, 31, 10, 5, 0};
    struct Case {
        ULONG depth;
        const PixelFormat *format;
    } const cases[] = {
        {0, &server}, {2, &server}, {3, &kFormat8Colours}, {4, &kFormat64Colours}, {6, &kFormat64Colours},
        {7, &kFormat256Colours}, {8, &kFormat256Colours}, {9, &kFormat65536Colours}, {16, &kFormat65536Colours},
        {17, &kFormat16MColours}, {24, &kFormat16MColours}, {32, &kFormat16MColours},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        EXPECT_TRUE(sameFormat(formatForDepth(c.depth, server), *c.format));
    }
    // 256 colours: 8 bits, depth 8, maxima 7/7/3, shifts 5/2/0, big-endian true colour.
    EXPECT_TRUE(sameFormat(kFormat256Colours, PixelFormat{8, 8, 1, 1, 7, 7, 3, 5, 2, 0}));
    EXPECT_TRUE(sameFormat(kFormat16MColours, PixelFormat{32, 24, 1, 1, 255, 255, 255, 16, 8, 0}));
}

TEST(PixelFormat, BuiltInFormatsGiveTheirConversionKinds) {
    struct Case {
        const PixelFormat *format;
        ULONG kind;
    } const cases[] = {{&kFormat8Colours, kConvertByte},       {&kFormat64Colours, kConvertByte},
                       {&kFormat256Colours, kConvertByte},     {&kFormat65536Colours, kConvertRgb565},
                       {&kFormat16MColours, kConvertXrgb8888}};
    for (const Case &c : cases) {
        Framebuffer fb{};
        ASSERT_TRUE(allocateFramebuffer(&fb, c.format, 1, 1));
        EXPECT_EQ(fb.conversionKind, c.kind);
        freeFramebuffer(&fb);
    }
}

TEST(ColourTable, BuiltFromEachBuiltInFormat) {
    struct Entry {
        ULONG index, colour;
    };
    struct Case {
        const char *name;
        const PixelFormat *format;
        ULONG count;
        std::vector<Entry> entries;
    } const cases[] = {
        {"8 colours", &kFormat8Colours, 8, {{0, 0x000000}, {5, 0xFF00FF}, {7, 0xFFFFFF}, {4, 0xFF0000}}},
        // (2 << 4) + (1 << 2) + 3: red 2 * 255 / 3, green 85, blue 255.
        {"64 colours", &kFormat64Colours, 64, {{39, 0xAA55FF}, {63, 0xFFFFFF}}},
        {"256 colours", &kFormat256Colours, 256, {{0xFF, 0xFFFFFF}, {0x20, 0x240000}, {0x01, 0x000055}}},
        // Too many colours for a table: the 3-3-2 layout.
        {"65536 colours", &kFormat65536Colours, 256, {{0xE0, 0xFF0000}, {0x1C, 0x00FF00}, {0x03, 0x0000FF}}},
        {"16M colours", &kFormat16MColours, 256, {{0xFF, 0xFFFFFF}, {0x24, 0x242400}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Framebuffer fb{};
        for (ULONG &entry : fb.colourTable) entry = 0xDEAD;
        buildColourTable(&fb, c.format);
        EXPECT_EQ(fb.colourCount, c.count);
        for (const Entry &e : c.entries) EXPECT_EQ(fb.colourTable[e.index], e.colour) << "entry " << e.index;
        // Entries no combination reaches keep what they held.
        if (c.count < 256) {
            EXPECT_EQ(fb.colourTable[c.count], 0xDEADu);
        }
    }
}

TEST(ColourTable, ServerShiftsBeyondTheTableAreSkipped) {
    // A "like server" one-byte format with a shift that throws fields out of range.
    const PixelFormat odd = {8, 8, 0, 1, 1, 1, 1, 200, 7, 0};
    Framebuffer fb{};
    buildColourTable(&fb, &odd);
    EXPECT_EQ(fb.colourCount, 8u);
    EXPECT_EQ(fb.colourTable[0x80 | 1], 0x00FFFFu);  // red thrown out: green and blue only
    EXPECT_EQ(fb.colourTable[1], 0x0000FFu);
}

TEST(ColourTable, ServerColourMapTakesHighBytesAndSkipsBeyond255) {
    Framebuffer fb{};
    buildColourTable(&fb, &kFormat256Colours);
    const ULONG before249 = fb.colourTable[249];
    RfbBytes colours;
    for (ULONG i = 0; i < 10; ++i) colours.u16(0x1200 + i).u16(0x34FF).u16(0x5601);
    setColourMapEntries(&fb, 250, 10, colours.data());
    EXPECT_EQ(fb.colourCount, 10u);
    EXPECT_EQ(fb.colourTable[249], before249);
    for (ULONG i = 250; i < 256; ++i) EXPECT_EQ(fb.colourTable[i], 0x123456u) << i;

    setColourMapEntry(&fb, 3, 0xFFFF, 0x0080, 0x8000);
    EXPECT_EQ(fb.colourTable[3], 0xFF0080u);
    setColourMapEntry(&fb, 256, 0xFFFF, 0xFFFF, 0xFFFF);  // nothing to write
}
