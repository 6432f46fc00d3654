#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/cybergraphics.h"
#include "platform/graphics.h"

namespace {

constexpr ULONG kSentinelPen = 0xEE;
constexpr ULONG kSentinelColour = 0x00123456;

// A bitmap of either kind with a colour map and a rastport drawing into it,
// cleared to a sentinel so that untouched pixels can be told apart.
struct Canvas {
    BitMap *bitMap = nullptr;
    ColorMap *colours = nullptr;
    RastPort rp{};

    Canvas(ULONG width, ULONG height, ULONG depth) {
        bitMap = AllocBitMap(width, height, depth, BMF_DISPLAYABLE, nullptr);
        colours = GetColorMap(256);
        bitMap->Colors = colours;
        InitRastPort(&rp);
        rp.BitMap = bitMap;
        if (isTrueColour()) {
            FillPixelArray(&rp, 0, 0, UWORD(width), UWORD(height), kSentinelColour);
        } else {
            SetAPen(&rp, kSentinelPen);
            RectFill(&rp, 0, 0, LONG(width) - 1, LONG(height) - 1);
        }
        LONG a, b, c, d;
        takeBitMapDamage(bitMap, &a, &b, &c, &d);
    }
    ~Canvas() {
        FreeBitMap(bitMap);
        FreeColorMap(colours);
    }
    bool isTrueColour() const { return GetCyberMapAttr(bitMap, CYBRMATTR_PIXFMT) != PIXFMT_LUT8; }
    LONG width() const { return LONG(bitMap->Width); }
    LONG height() const { return LONG(bitMap->Rows); }
    // The raw stored value: a pen, or a 0x00RRGGBB word.
    ULONG at(LONG x, LONG y) const {
        return isTrueColour() ? ReadRGBPixel(const_cast<RastPort *>(&rp), UWORD(x), UWORD(y))
                              : ULONG(ReadPixel(const_cast<RastPort *>(&rp), x, y));
    }
    ULONG sentinel() const { return isTrueColour() ? kSentinelColour : kSentinelPen; }
    std::vector<ULONG> snapshot() const {
        std::vector<ULONG> values;
        for (LONG y = 0; y < height(); ++y)
            for (LONG x = 0; x < width(); ++x) values.push_back(at(x, y));
        return values;
    }
};

// Checks that exactly the box (inclusive corners) differs from the sentinel
// and that inside it each pixel has the expected value.
template <typename Expected>
void expectOnlyBox(const Canvas &canvas, LONG minX, LONG minY, LONG maxX, LONG maxY, Expected expected) {
    for (LONG y = 0; y < canvas.height(); ++y) {
        for (LONG x = 0; x < canvas.width(); ++x) {
            const bool inside = x >= minX && x <= maxX && y >= minY && y <= maxY;
            ASSERT_EQ(canvas.at(x, y), inside ? expected(x, y) : canvas.sentinel()) << "at " << x << "," << y;
        }
    }
}

TEST(GraphicsBitMap, BothKindsDescribeThemselves) {
    struct Case {
        ULONG depth;
        ULONG pixelFormat, bytesPerPixel, reportedDepth;
    };
    for (const Case &c : {Case{8, PIXFMT_LUT8, 1, 8}, Case{4, PIXFMT_LUT8, 1, 4}, Case{24, PIXFMT_ARGB32, 4, 24},
                          Case{16, PIXFMT_ARGB32, 4, 24}}) {
        SCOPED_TRACE(c.depth);
        BitMap *bitMap = AllocBitMap(37, 11, c.depth, BMF_DISPLAYABLE | BMF_CLEAR, nullptr);
        ASSERT_NE(bitMap, nullptr);
        EXPECT_EQ(GetBitMapAttr(bitMap, BMA_WIDTH), 37u);
        EXPECT_EQ(GetBitMapAttr(bitMap, BMA_HEIGHT), 11u);
        EXPECT_EQ(GetBitMapAttr(bitMap, BMA_DEPTH), c.reportedDepth);
        EXPECT_EQ(GetBitMapAttr(bitMap, BMA_FLAGS) & BMF_STANDARD, 0u);
        EXPECT_NE(GetCyberMapAttr(bitMap, CYBRMATTR_ISCYBERGFX), 0u);
        EXPECT_EQ(GetCyberMapAttr(bitMap, CYBRMATTR_PIXFMT), c.pixelFormat);
        EXPECT_EQ(GetCyberMapAttr(bitMap, CYBRMATTR_BPPIX), c.bytesPerPixel);
        EXPECT_EQ(GetCyberMapAttr(bitMap, CYBRMATTR_XMOD), 37 * c.bytesPerPixel);
        EXPECT_EQ(GetCyberMapAttr(bitMap, CYBRMATTR_DEPTH), c.reportedDepth);

        // A friend with BMF_MINPLANES passes on its kind whatever depth is asked.
        BitMap *friendly = AllocBitMap(5, 5, 1, BMF_MINPLANES, bitMap);
        ASSERT_NE(friendly, nullptr);
        EXPECT_EQ(GetCyberMapAttr(friendly, CYBRMATTR_PIXFMT), c.pixelFormat);
        FreeBitMap(friendly);
        FreeBitMap(bitMap);
    }
}

TEST(GraphicsBitMap, RefusesSizesThatDoNotFit) {
    EXPECT_EQ(AllocBitMap(65536, 65536, 24, 0, nullptr), nullptr);
    EXPECT_EQ(AllocBitMap(10, 10, 0, 0, nullptr), nullptr);
    FreeBitMap(nullptr);
}

TEST(GraphicsPens, SharedPensAreCountedAndReused) {
    ColorMap *colours = GetColorMap(8);
    ASSERT_NE(colours, nullptr);
    const TagItem exact[] = {{OBP_Precision, uintptr_t(PRECISION_EXACT)}, {TAG_DONE, 0}};
    const LONG red = ObtainBestPenA(colours, 0xFFFFFFFF, 0, 0, exact);
    const LONG green = ObtainBestPenA(colours, 0, 0xFFFFFFFF, 0, exact);
    ASSERT_GE(red, 0);
    ASSERT_GE(green, 0);
    EXPECT_NE(red, green);
    EXPECT_EQ(colours->ColorTable[red], 0x00FF0000u);
    ULONG rgb[3];
    GetRGB32(colours, ULONG(green), 1, rgb);
    EXPECT_EQ(rgb[0], 0u);
    EXPECT_EQ(rgb[1], 0xFFFFFFFFu);

    // The same colour again shares the pen; it stays taken until both let go.
    EXPECT_EQ(ObtainBestPenA(colours, 0xFFFFFFFF, 0, 0, exact), red);
    ReleasePen(colours, ULONG(red));
    const LONG blue = ObtainBestPenA(colours, 0, 0, 0xFFFFFFFF, exact);
    EXPECT_NE(blue, red);
    ReleasePen(colours, ULONG(red));
    EXPECT_EQ(colours->PenStates[red], kPenFree);

    // Nonsense releases change nothing.
    ReleasePen(colours, 200);
    ReleasePen(colours, ULONG(red));
    EXPECT_EQ(colours->PenStates[green], kPenShared);
    FreeColorMap(colours);
}

TEST(GraphicsPens, PrecisionAndFullMaps) {
    ColorMap *colours = GetColorMap(4);
    const TagItem exact[] = {{OBP_Precision, uintptr_t(PRECISION_EXACT)}, {TAG_DONE, 0}};
    const TagItem exactOrFail[] = {
        {OBP_Precision, uintptr_t(PRECISION_EXACT)}, {OBP_FailIfBad, TRUE}, {TAG_DONE, 0}};
    const TagItem icon[] = {{OBP_Precision, uintptr_t(PRECISION_ICON)}, {TAG_DONE, 0}};
    auto grey = [](ULONG level) { return level * 0x01010101UL; };

    const LONG dark = ObtainBestPenA(colours, grey(0x40), grey(0x40), grey(0x40), exact);
    // Ten steps away is close enough for an icon, not for an exact match.
    EXPECT_EQ(ObtainBestPenA(colours, grey(0x4A), grey(0x4A), grey(0x4A), icon), dark);
    const LONG near = ObtainBestPenA(colours, grey(0x4A), grey(0x4A), grey(0x4A), exact);
    EXPECT_NE(near, dark);
    // An exclusive pen is never handed out, even for its very colour.
    const LONG mine = ObtainPen(colours, -1, grey(0xF0), grey(0xF0), grey(0xF0), PEN_EXCLUSIVE);
    ASSERT_GE(mine, 0);
    const LONG last = ObtainBestPenA(colours, grey(0xF0), grey(0xF0), grey(0xF0), exact);
    EXPECT_NE(last, mine);
    EXPECT_EQ(ObtainPen(colours, mine, 0, 0, 0, 0), -1);

    // Every pen taken: the closest shared pen, unless a bad match must fail.
    EXPECT_EQ(ObtainBestPenA(colours, grey(0x42), grey(0x42), grey(0x42), exactOrFail), -1);
    EXPECT_EQ(ObtainBestPenA(colours, grey(0x42), grey(0x42), grey(0x42), exact), dark);
    EXPECT_EQ(ObtainBestPenA(nullptr, 0, 0, 0, exact), -1);
    FreeColorMap(colours);
}

TEST(GraphicsDrawing, RectFillClipsOnBothKinds) {
    for (ULONG depth : {8u, 24u}) {
        SCOPED_TRACE(depth);
        Canvas canvas(20, 10, depth);
        SetRGB32CM(canvas.colours, 3, 0x11111111, 0x22222222, 0x33333333);
        SetAPen(&canvas.rp, 3);
        RectFill(&canvas.rp, -5, -7, 4, 2);
        RectFill(&canvas.rp, 17, 8, 400, 400);
        RectFill(&canvas.rp, 10, 5, 9, 6);  // inverted corners: nothing
        RectFill(&canvas.rp, 40, 40, 50, 50);  // wholly outside
        const ULONG pen = canvas.isTrueColour() ? 0x00112233u : 3u;
        for (LONG y = 0; y < 10; ++y)
            for (LONG x = 0; x < 20; ++x) {
                const bool filled = (x <= 4 && y <= 2) || (x >= 17 && y >= 8);
                ASSERT_EQ(canvas.at(x, y), filled ? pen : canvas.sentinel()) << x << "," << y;
            }
    }
}

TEST(GraphicsDrawing, WriteChunkyPixelsClipsAndShowsPens) {
    for (ULONG depth : {8u, 24u}) {
        SCOPED_TRACE(depth);
        Canvas canvas(8, 6, depth);
        for (ULONG pen = 0; pen < 256; ++pen) SetRGB32CM(canvas.colours, pen, pen << 24, 0, 0xFFFFFFFF);
        // A 5 × 4 block at (5, 4) with rows 7 bytes apart: only its top-left 3 × 2 fits.
        std::vector<UBYTE> pens(7 * 4);
        for (size_t i = 0; i < pens.size(); ++i) pens[i] = UBYTE(i * 3 + 1);
        WriteChunkyPixels(&canvas.rp, 5, 4, 9, 7, pens.data(), 7);
        WriteChunkyPixels(&canvas.rp, 8, 0, 12, 2, pens.data(), 7);  // starts beyond the right edge
        expectOnlyBox(canvas, 5, 4, 7, 5, [&](LONG x, LONG y) {
            const ULONG pen = pens[size_t(y - 4) * 7 + size_t(x - 5)];
            return canvas.isTrueColour() ? (pen << 16) | 0xFF : pen;
        });
    }
}

TEST(GraphicsCyber, WritePixelArrayTakesNativeWords) {
    Canvas canvas(6, 4, 24);
    // Source 4 × 3 words, modulo of 5 words; the rectangle starts at (1, 1) of it.
    std::vector<ULONG> words(5 * 3);
    for (size_t i = 0; i < words.size(); ++i) words[i] = 0xFF000000u | ULONG(i * 0x010203);
    const ULONG written = WritePixelArray(words.data(), 1, 1, 5 * 4, &canvas.rp, 4, 1, 3, 2, RECTFMT_ARGB);
    EXPECT_EQ(written, 4u);  // two columns fit, two rows
    expectOnlyBox(canvas, 4, 1, 5, 2, [&](LONG x, LONG y) {
        return words[size_t(y - 1 + 1) * 5 + size_t(x - 4 + 1)] & 0x00FFFFFFu;
    });

    // No colour into a colour-mapped bitmap; pens go in as they are.
    Canvas pens(6, 4, 8);
    EXPECT_EQ(WritePixelArray(words.data(), 0, 0, 5 * 4, &pens.rp, 0, 0, 3, 2, RECTFMT_ARGB), 0u);
    const UBYTE lut[] = {9, 8, 7, 6};
    EXPECT_EQ(WritePixelArray(lut, 0, 0, 2, &pens.rp, 1, 1, 2, 2, RECTFMT_LUT8), 4u);
    expectOnlyBox(pens, 1, 1, 2, 2, [&](LONG x, LONG y) { return ULONG(lut[(y - 1) * 2 + (x - 1)]); });
}

// 5-6-5 words widen with zeros below: the top bits of each component stay
// where an 8-bit component has them.
TEST(GraphicsCyber, WritePixelArrayWidensFiveSixFiveWords) {
    Canvas canvas(6, 4, 24);
    // A source row of 12 pixels (24 bytes), two rows; from (9, 0), 3 wide.
    std::vector<UWORD> words(12 * 2, 0);
    const UWORD shown[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8421};
    for (size_t i = 0; i < 3; ++i) {
        words[9 + i] = shown[i];
        words[12 + 9 + i] = shown[3 + i];
    }
    EXPECT_EQ(WritePixelArray(words.data(), 9, 0, 12 * 2, &canvas.rp, 4, 2, 3, 2, RECTFMT_RGB16), 4u);
    const ULONG expected[] = {0xF80000, 0x00FC00, 0x0000F8, 0xF8FCF8, 0x000000, 0x808408};
    expectOnlyBox(canvas, 4, 2, 5, 3, [&](LONG x, LONG y) { return expected[size_t(y - 2) * 3 + size_t(x - 4)]; });

    Canvas pens(6, 4, 8);
    EXPECT_EQ(WritePixelArray(words.data(), 0, 0, 12 * 2, &pens.rp, 0, 0, 3, 2, RECTFMT_RGB16), 0u);
}

TEST(GraphicsCyber, LookUpTableAndFill) {
    Canvas canvas(10, 5, 24);
    ULONG table[256];
    for (ULONG i = 0; i < 256; ++i) table[i] = 0xAB000000u | (i << 8) | (255 - i);
    std::vector<UBYTE> source(12 * 4);
    for (size_t i = 0; i < source.size(); ++i) source[i] = UBYTE(i * 7);
    // From (2, 1) of a 12-byte-wide source, 4 × 3 to (8, 3): 2 × 2 fit.
    EXPECT_EQ(WriteLUTPixelArray(source.data(), 2, 1, 12, &canvas.rp, table, 8, 3, 4, 3, CTABFMT_XRGB8), 4);
    expectOnlyBox(canvas, 8, 3, 9, 4, [&](LONG x, LONG y) {
        return table[source[size_t(y - 3 + 1) * 12 + size_t(x - 8 + 2)]] & 0x00FFFFFFu;
    });

    Canvas filled(10, 5, 24);
    EXPECT_EQ(FillPixelArray(&filled.rp, 7, 2, 100, 1, 0xFF445566), 3u);
    expectOnlyBox(filled, 7, 2, 9, 2, [](LONG, LONG) { return 0x00445566u; });

    Canvas pens(10, 5, 8);
    EXPECT_EQ(WriteLUTPixelArray(source.data(), 0, 0, 12, &pens.rp, table, 0, 0, 4, 3, CTABFMT_XRGB8), 0);
    EXPECT_EQ(FillPixelArray(&pens.rp, 0, 0, 4, 4, 0x00FFFFFF), 0u);
    EXPECT_EQ(pens.snapshot(), std::vector<ULONG>(50, kSentinelPen));
}

// Rows of an odd width: looked-up words go out two at a time, and the last
// one of each row alone.
TEST(GraphicsCyber, LookUpRowsOfOddWidthsEndOnTheirLastPixel) {
    ULONG table[256];
    for (ULONG i = 0; i < 256; ++i) table[i] = 0x00010203u * i;
    std::vector<UBYTE> source(7 * 3);
    for (size_t i = 0; i < source.size(); ++i) source[i] = UBYTE(3 + i * 11);
    for (ULONG width : {1u, 5u, 7u}) {
        SCOPED_TRACE(width);
        Canvas canvas(9, 5, 24);
        EXPECT_EQ(WriteLUTPixelArray(source.data(), 0, 0, 7, &canvas.rp, table, 1, 1, UWORD(width), 3,
                                     CTABFMT_XRGB8),
                  LONG(width * 3));
        expectOnlyBox(canvas, 1, 1, LONG(width), 3,
                      [&](LONG x, LONG y) { return table[source[size_t(y - 1) * 7 + size_t(x - 1)]]; });
    }
}

TEST(GraphicsBlit, OverlappingCopiesWithinOneBitMap) {
    struct Case {
        LONG sourceX, sourceY, x, y, width, height;
    };
    // Each direction of overlap, and boxes that stick out on every side.
    const Case cases[] = {{2, 2, 4, 3, 9, 6},   {4, 3, 2, 2, 9, 6},  {1, 5, 6, 5, 8, 3},  {6, 5, 1, 5, 8, 3},
                          {-3, -2, 4, 4, 9, 9}, {5, 4, -2, -1, 20, 20}, {0, 0, 10, 7, 30, 30}};
    for (ULONG depth : {8u, 24u}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << depth << ": " << c.sourceX << "," << c.sourceY << " -> " << c.x
                                              << "," << c.y);
            Canvas canvas(16, 12, depth);
            for (LONG y = 0; y < 12; ++y)
                for (LONG x = 0; x < 16; ++x) {
                    const UBYTE pen = UBYTE(y * 16 + x);
                    if (canvas.isTrueColour())
                        FillPixelArray(&canvas.rp, UWORD(x), UWORD(y), 1, 1, ULONG(pen) * 0x010101);
                    else
                        WriteChunkyPixels(&canvas.rp, ULONG(x), ULONG(y), ULONG(x), ULONG(y), &pen, 1);
                }
            const std::vector<ULONG> before = canvas.snapshot();
            std::vector<ULONG> expected = before;
            for (LONG j = 0; j < c.height; ++j)
                for (LONG i = 0; i < c.width; ++i) {
                    const LONG sx = c.sourceX + i, sy = c.sourceY + j, dx = c.x + i, dy = c.y + j;
                    if (sx < 0 || sy < 0 || sx >= 16 || sy >= 12 || dx < 0 || dy < 0 || dx >= 16 || dy >= 12) continue;
                    expected[size_t(dy * 16 + dx)] = before[size_t(sy * 16 + sx)];
                }
            ClipBlit(&canvas.rp, c.sourceX, c.sourceY, &canvas.rp, c.x, c.y, c.width, c.height, 0xC0);
            EXPECT_EQ(canvas.snapshot(), expected);
        }
    }
}

TEST(GraphicsBlit, BetweenKindsAndOtherMinterms) {
    Canvas pens(4, 2, 8);
    Canvas rgb(4, 2, 24);
    SetRGB32CM(pens.colours, 5, 0xFFFFFFFF, 0x80808080, 0);
    SetAPen(&pens.rp, 5);
    RectFill(&pens.rp, 0, 0, 1, 1);
    // Pens show their colour in a true-colour bitmap.
    ClipBlit(&pens.rp, 0, 0, &rgb.rp, 1, 0, 2, 2, 0xC0);
    expectOnlyBox(rgb, 1, 0, 2, 1, [](LONG, LONG) { return 0x00FF8000u; });
    // Colour cannot become pens: the colour-mapped bitmap stays as it was.
    const std::vector<ULONG> before = pens.snapshot();
    ClipBlit(&rgb.rp, 0, 0, &pens.rp, 0, 0, 4, 2, 0xC0);
    EXPECT_EQ(pens.snapshot(), before);
    // 0x30 writes the inverted source, kept within the bitmap's depth.
    ClipBlit(&pens.rp, 0, 0, &pens.rp, 2, 0, 1, 1, 0x30);
    EXPECT_EQ(pens.at(2, 0), 0xFFu & ~5u);
    ClipBlit(&rgb.rp, 1, 0, &rgb.rp, 3, 1, 1, 1, 0x30);
    EXPECT_EQ(rgb.at(3, 1), 0x00FFFFFFu & ~0x00FF8000u);
}

TEST(GraphicsBitMap, DamageCollectsWhatWasDrawn) {
    Canvas canvas(50, 40, 24);
    LONG minX, minY, maxX, maxY;
    EXPECT_FALSE(takeBitMapDamage(canvas.bitMap, &minX, &minY, &maxX, &maxY));
    FillPixelArray(&canvas.rp, 10, 20, 5, 5, 0);
    SetAPen(&canvas.rp, 1);
    RectFill(&canvas.rp, -4, 2, 3, 3);
    FillPixelArray(&canvas.rp, 60, 60, 5, 5, 0);  // outside: no damage
    ASSERT_TRUE(takeBitMapDamage(canvas.bitMap, &minX, &minY, &maxX, &maxY));
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 2);
    EXPECT_EQ(maxX, 14);
    EXPECT_EQ(maxY, 24);
    EXPECT_FALSE(takeBitMapDamage(canvas.bitMap, &minX, &minY, &maxX, &maxY));
}

// Whoever holds the damage shows what it drew itself: nothing of it is noted
// meanwhile, and what others draw before and after still is.
TEST(GraphicsBitMap, HeldDamageNotesNothing) {
    Canvas canvas(50, 40, 24);
    LONG minX, minY, maxX, maxY;
    FillPixelArray(&canvas.rp, 1, 1, 2, 2, 0);
    holdBitMapDamage(canvas.bitMap, true);
    holdBitMapDamage(canvas.bitMap, true);
    FillPixelArray(&canvas.rp, 30, 30, 5, 5, 0);
    holdBitMapDamage(canvas.bitMap, false);
    const ULONG word = 0x00123456;
    WritePixelArray(&word, 0, 0, 4, &canvas.rp, 40, 1, 1, 1, RECTFMT_ARGB);  // still held once
    holdBitMapDamage(canvas.bitMap, false);
    holdBitMapDamage(canvas.bitMap, false);  // one release too many holds nothing back
    ASSERT_TRUE(takeBitMapDamage(canvas.bitMap, &minX, &minY, &maxX, &maxY));
    EXPECT_EQ(minX, 1);
    EXPECT_EQ(minY, 1);
    EXPECT_EQ(maxX, 2);
    EXPECT_EQ(maxY, 2);
    SetAPen(&canvas.rp, 1);
    RectFill(&canvas.rp, 5, 6, 7, 8);
    ASSERT_TRUE(takeBitMapDamage(canvas.bitMap, &minX, &minY, &maxX, &maxY));
    EXPECT_EQ(minX, 5);
    EXPECT_EQ(maxY, 8);
}

}  // namespace

// True colour: the glyphs' edges are shades between the B pen and the A pen;
// colour-mapped: the two pens alone, nothing between. Text drawn again in
// JAM1 (a label at every refresh) stays as it was, and nothing is drawn
// outside its line.
TEST(GraphicsText, SmoothOnTrueColourCrispOnPensAndTheSameWhenDrawnAgain) {
    const TextAttr system{"topaz.font", 8, FS_NORMAL, 0};
    TextFont *font = OpenFont(&system);
    ASSERT_NE(font, nullptr);
    const char *text = "Legible 127";
    const ULONG count = ULONG(std::strlen(text));
    for (ULONG depth : {8u, 24u}) {
        SCOPED_TRACE(depth);
        Canvas canvas(120, 30, depth);
        SetRGB32CM(canvas.colours, 1, 0, 0, 0);
        SetRGB32CM(canvas.colours, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        SetFont(&canvas.rp, font);
        const LONG left = 4, top = 5, width = TextLength(&canvas.rp, text, count);
        SetAPen(&canvas.rp, 2);
        RectFill(&canvas.rp, left, top, left + width - 1, top + font->tf_YSize - 1);
        SetAPen(&canvas.rp, 1);
        SetBPen(&canvas.rp, 2);
        SetDrMd(&canvas.rp, JAM1);
        Move(&canvas.rp, left, top + font->tf_Baseline);
        Text(&canvas.rp, text, count);
        EXPECT_EQ(canvas.rp.cp_x, left + width);
        const std::vector<ULONG> once = canvas.snapshot();

        const ULONG ink = canvas.isTrueColour() ? 0u : 1u, paper = canvas.isTrueColour() ? 0xFFFFFFu : 2u;
        int inked = 0, between = 0;
        for (LONG y = 0; y < canvas.height(); ++y) {
            for (LONG x = 0; x < canvas.width(); ++x) {
                const ULONG value = canvas.at(x, y);
                const bool inLine = x >= left && x < left + width && y >= top && y < top + font->tf_YSize;
                if (!inLine) {
                    ASSERT_EQ(value, canvas.sentinel()) << x << "," << y;
                    continue;
                }
                inked += value == ink;
                if (value == ink || value == paper) continue;
                ++between;
                ASSERT_TRUE(canvas.isTrueColour()) << "a third pen at " << x << "," << y;
                // A shade of grey: mixed with the B pen, white.
                EXPECT_TRUE((value >> 16) == (value & 0xFF) && ((value >> 8) & 0xFF) == (value & 0xFF)) << value;
            }
        }
        EXPECT_GT(inked, 10);
        if (canvas.isTrueColour()) {
            EXPECT_GT(between, 20);
        }

        Move(&canvas.rp, left, top + font->tf_Baseline);
        Text(&canvas.rp, text, count);
        EXPECT_EQ(canvas.snapshot(), once);
    }
    CloseFont(font);
}
