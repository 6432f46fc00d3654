/*
 * Checks the nearest and smooth scalers by drawing into a bitmap with margins and comparing what
 * it shows with separately computed values. A RenderScreen is built for a display kind, a stored
 * pixel size, a view geometry and a mode, its framebuffer gets known pixels, and renderRect or
 * fillDisplayRect draws. expectShows then walks the bitmap and asks wanted for the pixels that
 * should be drawn; wanted picks one source pixel in nearest mode and averages through
 * smoothReference in smooth mode. Other tests compare single pixels with constants worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "render/render_screen.h"
#include "render/scale_geometry.h"
#include "support/scaled_reference.h"

namespace {

using namespace render_test;

// The smooth average of display pixel (i, j) from the stored pixels' components.
Rgb smoothReference(const RenderScreen &screen, LONG i, LONG j) {
    const Display &d = *screen.display;
    return smoothAverage(d.framebuffer.width, d.framebuffer.height, ULONG(d.viewWidth), ULONG(d.viewHeight), ULONG(i),
                         ULONG(j), [&](ULONG x, ULONG y) {
                             const ULONG v = screen.get(LONG(x), LONG(y));
                             // An 8-bit pixel is an index, so its table entry is averaged and not
                             // the index: the mean of two indices would name an unrelated colour.
                             if (screen.bytesPerPixel() == 1) {
                                 const ULONG colour = d.framebuffer.colourTable[v];
                                 return Rgb{colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF};
                             }
                             // 5-6-5 components move to the top of a byte and their low bits stay
                             // zero, so a stored 0xFFFF enters the average as 0xF8, 0xFC, 0xF8 and
                             // not as full white.
                             if (screen.bytesPerPixel() == 2)
                                 return Rgb{(v >> 8) & 0xF8, (v >> 3) & 0xFC, (v & 0x1F) << 3};
                             return Rgb{v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF};
                         });
}

// What the display pixel (i, j) of the visible area should show in each mode.
ULONG wanted(const RenderScreen &screen, LONG mode, LONG i, LONG j) {
    const Display &d = *screen.display;
    if (mode == kRenderScaled) {
        // Multiplying before dividing keeps the fraction to the end: with 64 columns shown in 40,
        // display column 10 takes 640 / 40 = 16 and column 39 takes 2496 / 40 = 62. As i is below
        // viewWidth, the result stays below the framebuffer width.
        const ULONG x = ULONG(i) * d.framebuffer.width / ULONG(d.viewWidth);
        const ULONG y = ULONG(j) * d.framebuffer.height / ULONG(d.viewHeight);
        return screen.expected(screen.get(LONG(x), LONG(y)));
    }
    const Rgb c = smoothReference(screen, i, j);
    if (screen.trueColour()) {
        const bool fiveSixFive = screen.bytesPerPixel() == 2;
        return ((c.red & (fiveSixFive ? 0xF8 : 0xFF)) << 16) | ((c.green & (fiveSixFive ? 0xFC : 0xFF)) << 8) | c.blue;
    }
    // For pens the average is cut to three bits per component and packed into nine: red 0xFF,
    // green 0x80 and blue 0x20 give 448 + 32 + 1 = 481.
    const ULONG k = ((c.red >> 5) << 6) + ((c.green >> 5) << 3) + (c.blue >> 5);
    // Each 3-bit step is spread over 0 to 255 again before the nearest entry is sought: steps 7, 4
    // and 1 become 255, 145 and 36.
    const ULONG entry =
        nearestColour(d.framebuffer.colourTable, 256, (k >> 6) * 255 / 7, ((k >> 3) & 7) * 255 / 7, (k & 7) * 255 / 7);
    return ULONG(penFor(entry)) & 0xFF;
}

// Inside the visible area, the display pixels of the box (visible-area
// coordinates, inclusive; the whole area by default) show what the mode
// makes of the framebuffer, the others the sentinel; the margins always do.
void expectShows(RenderScreen &screen, LONG mode, ViewBox box = {0, 0, 1 << 20, 1 << 20}) {
    const Display &d = *screen.display;
    for (LONG wy = 0; wy < LONG(screen.bitMap->Rows); ++wy)
        for (LONG wx = 0; wx < LONG(screen.bitMap->Width); ++wx) {
            // Bitmap coordinates start at the outer corner, so i is negative in the left margin
            // and j in the top one; the right and bottom margins fail at viewWidth and viewHeight.
            const LONG i = wx - d.marginLeft, j = wy - d.marginTop;
            const bool inView = i >= 0 && i < d.viewWidth && j >= 0 && j < d.viewHeight;
            // Both ends are inclusive, so {0, 0, -1, -1} is an empty box, with which a test
            // demands that nothing was drawn.
            const bool inBox = inView && i >= box.left && i <= box.right && j >= box.top && j <= box.bottom;
            ASSERT_EQ(screen.shown(wx, wy), inBox ? wanted(screen, mode, i, j) : screen.sentinel())
                << "display " << i << "," << j;
        }
}

// The four margins differ, so that mixing up two sides shows. Tests that read single pixels
// address display pixel (i, j) as shown(3 + i, 5 + j); those literals and the left and top margins
// here must change together.
Geometry viewOf(LONG width, LONG height) {
    Geometry g;
    g.viewWidth = width;
    g.viewHeight = height;
    g.marginLeft = 3;
    g.marginTop = 5;
    g.marginRight = 2;
    g.marginBottom = 1;
    return g;
}

struct Sizes {
    ULONG sourceWidth, sourceHeight;
    LONG viewWidth, viewHeight;
};
// An exact half, an exact double, an uneven reduction, and one that enlarges across (30 to 100)
// while it reduces down (20 to 7).
constexpr Sizes kSizes[] = {{64, 48, 32, 24}, {40, 30, 80, 60}, {50, 40, 37, 29}, {30, 20, 100, 7}};

TEST(Scalers, WholeFramebufferOnEveryStoredSizeAndDisplayKind) {
    for (LONG mode : {kRenderScaled, kRenderSmooth})
        for (bool trueColour : {true, false})
            for (ULONG bytesPerPixel : {1u, 2u, 4u})
                for (const Sizes &s : kSizes) {
                    SCOPED_TRACE(::testing::Message()
                                 << (mode == kRenderScaled ? "nearest " : "smooth ") << (trueColour ? "colours " : "pens ")
                                 << bytesPerPixel << " bytes, " << s.sourceWidth << "x" << s.sourceHeight << " in "
                                 << s.viewWidth << "x" << s.viewHeight);
                    RenderScreen screen(trueColour, bytesPerPixel, s.sourceWidth, s.sourceHeight,
                                        viewOf(s.viewWidth, s.viewHeight), mode);
                    screen.pattern();
                    renderRect(screen.display.get(), 0, 0, LONG(s.sourceWidth), LONG(s.sourceHeight));
                    expectShows(screen, mode);
                }
}

// At twice the size each display pixel lies within one source pixel, so there is nothing to mix:
// display columns 78 and 79 both show source column 39. With true colour and 4-byte pixels the
// stored value can be compared unconverted.
TEST(Scalers, SmoothAtDoubleSizeShowsEverySourcePixelAsItIs) {
    RenderScreen screen(true, 4, 40, 30, viewOf(80, 60), kRenderSmooth);
    screen.pattern();
    renderRect(screen.display.get(), 0, 0, 40, 30);
    for (LONG j = 0; j < 60; ++j)
        for (LONG i = 0; i < 80; ++i) ASSERT_EQ(screen.shown(3 + i, 5 + j), screen.get(i / 2, j / 2)) << i << "," << j;
}

TEST(Scalers, SmoothAtThreeQuartersWeighsTheFirstColumnByItsShare) {
    // Display column 1 of 1024 → 768 covers source columns 1 (weight 2^7)
    // and 2 (weight 2^8): a third of the one and two thirds of the other.
    RenderScreen screen(true, 4, 1024, 2, viewOf(768, 2), kRenderSmooth);
    screen.set(1, 0, 0x00300060);
    screen.set(2, 0, 0x00F000C0);
    renderRect(screen.display.get(), 0, 0, 3, 1);
    // The weighted sum is divided by the total weight 384 through a 24-bit reciprocal, rounded by
    // the added half. For 0x30 and 0xF0 the sum is 67584 and k is 43690; the product is just under
    // 176 × 2^24, so without the half the truncated reciprocal would give 175 instead of 176.
    const auto third = [](ULONG p, ULONG q) {
        const uint64_t k = 0x1000000 / 384;
        return ULONG(((p * 128 + q * 256) * k + 0x7FFFFF) >> 24);
    };
    EXPECT_EQ(third(0x30, 0xF0), 0xB0u);  // 48 / 3 + 240 × 2 / 3
    // Components are weighed apart: red becomes 0xB0, blue (96 × 128 + 192 × 256) / 384 = 160, or
    // 0xA0, and green stays 0.
    EXPECT_EQ(screen.shown(3 + 1, 5), (third(0x30, 0xF0) << 16) | third(0x60, 0xC0));
}

// The source is white throughout, so a darker result comes from rounding alone. With a 24-bit
// reciprocal as in the test above, 144 pixels of weight 2^8 give 2^24 / 36864 = 455 and still
// round to 255. For 400 such pixels the reciprocal 163.84 is cut to 163, and 255 × 102400 × 163
// comes to 254 after rounding.
TEST(Scalers, WhiteStaysWhiteUpToTwelveTimesAndGreysBeyond) {
    struct Case {
        ULONG sourceWidth, sourceHeight;
        LONG viewWidth, viewHeight;
        ULONG shown;
    };
    const Case cases[] = {
        {1920, 24, 160, 2, 0x00FFFFFF},   // shrunk twelve times
        {20, 10, 240, 120, 0x00FFFFFF},   // enlarged twelve times
        {1920, 36, 240, 3, 0x00FFFFFF},   // eight times
        {1920, 40, 100, 2, 0x00FEFEFE},   // 20 × 20 pixels of weight 2^8: 254
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " in " << c.viewWidth << "x"
                                          << c.viewHeight);
        RenderScreen screen(true, 4, c.sourceWidth, c.sourceHeight, viewOf(c.viewWidth, c.viewHeight), kRenderSmooth);
        for (LONG y = 0; y < LONG(c.sourceHeight); ++y)
            for (LONG x = 0; x < LONG(c.sourceWidth); ++x) screen.set(x, y, 0x00FFFFFF);
        renderRect(screen.display.get(), 0, 0, LONG(c.sourceWidth), LONG(c.sourceHeight));
        // White is demanded of the whole view. The grey case has 1920 / 100 = 19.2 source columns
        // per display column, not a whole number, so just two columns whose cover is known are
        // checked.
        if (c.shown == 0x00FFFFFF) {
            for (LONG j = 0; j < c.viewHeight; ++j)
                for (LONG i = 0; i < c.viewWidth; ++i) ASSERT_EQ(screen.shown(3 + i, 5 + j), c.shown) << i << "," << j;
        } else {
            // Columns 0 and 1 cover exactly 20 source columns each.
            EXPECT_EQ(screen.shown(3 + 0, 5), c.shown);
            EXPECT_EQ(screen.shown(3 + 1, 5), c.shown);
        }
    }
}

// At weight 2^8 a block of 683 × 683 pixels weighs 119421184, more than 2^24, so an integer 24-bit
// reciprocal would be 0 and turn the whole block black.
TEST(Scalers, BlocksTooLargeForTheReciprocalAreAveragedNotBlack) {
    // 2048 × 2048 into 3 × 3: blocks of 683 × 683 source pixels.
    RenderScreen screen(true, 4, 2048, 2048, viewOf(3, 3), kRenderSmooth);
    for (LONG y = 0; y < 2048; ++y)
        for (LONG x = 0; x < 2048; ++x) screen.set(x, y, 0x00FFFFFF);
    renderRect(screen.display.get(), 0, 0, 2048, 2048);
    for (LONG j = 0; j < 3; ++j)
        for (LONG i = 0; i < 3; ++i) EXPECT_EQ(screen.shown(3 + i, 5 + j), 0x00FFFFFFu) << i << "," << j;
}

// The first case maps columns 16 to 24 onto 10 to 15 and rows 8 to 24 onto 5 to 15, the mapped end
// being part of the box. In the second, 60 × 5 / 8 = 37.5 is rounded down to 37, and the end 40 is
// held to 39, the last visible column.
TEST(Scalers, AChangedRectangleRedrawsOnlyItsMappedBox) {
    struct Case {
        bool trueColour;
        LONG x, y, width, height;
        ViewBox box;  // mapped by hand: 64 × 48 into 40 × 30 (× 5/8)
    };
    const Case cases[] = {
        {true, 16, 8, 8, 16, {10, 5, 15, 15}},
        {true, 60, 44, 4, 4, {37, 27, 39, 29}},   // at the edge: nothing past the visible area
        {false, 16, 8, 8, 16, {0, 5, 32, 15}},    // pens: whole groups of 32 columns
    };
    for (LONG mode : {kRenderScaled, kRenderSmooth})
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << mode << " " << c.trueColour << " " << c.x << "," << c.y);
            RenderScreen screen(c.trueColour, 4, 64, 48, viewOf(40, 30), mode);
            screen.pattern();
            renderRect(screen.display.get(), c.x, c.y, c.width, c.height);
            // Nothing was rendered before the rectangle, so this fails both for a pixel missing
            // inside the box and for one drawn outside it.
            expectShows(screen, mode, c.box);
        }
}

// The fill has to leave the same picture as a full render of the changed framebuffer. In smooth
// mode that includes the rim, where display pixels mix the fill with its neighbours.
TEST(Scalers, FillsShowWhatRenderingTheFilledFramebufferShows) {
    for (LONG mode : {kRenderScaled, kRenderSmooth})
        for (bool trueColour : {true, false})
            for (ULONG bytesPerPixel : {1u, 2u, 4u})
                for (const Sizes &s : kSizes) {
                    SCOPED_TRACE(::testing::Message() << mode << " " << trueColour << " " << bytesPerPixel << " "
                                                      << s.sourceWidth << " in " << s.viewWidth);
                    RenderScreen screen(trueColour, bytesPerPixel, s.sourceWidth, s.sourceHeight,
                                        viewOf(s.viewWidth, s.viewHeight), mode);
                    screen.pattern();
                    renderRect(screen.display.get(), 0, 0, LONG(s.sourceWidth), LONG(s.sourceHeight));
                    // The framebuffer holds the fill before the display hears of it.
                    const ULONG value = bytesPerPixel == 1 ? 0xA7 : bytesPerPixel == 2 ? 0xB5E3 : 0x00ABCDEF;
                    for (LONG y = 7; y < 7 + 9; ++y)
                        for (LONG x = 5; x < 5 + 11; ++x) screen.set(x, y, value);
                    fillDisplayRect(screen.display.get(), 5, 7, 11, 9, value);
                    expectShows(screen, mode);
                }
}

TEST(Scalers, TablesMadeForAnotherSizeDrawNothing) {
    for (LONG mode : {kRenderScaled, kRenderSmooth}) {
        SCOPED_TRACE(mode);
        RenderScreen screen(true, 4, 64, 48, viewOf(32, 24), mode);
        // The framebuffer has just shrunk; the render mode is not chosen again yet.
        screen.pixels.assign(16 * 12 * 4, 0xFF);
        // Assigning the vector may move its storage, so the framebuffer's pointer is taken again
        // after it.
        screen.display->framebuffer.pixels = screen.pixels.data();
        screen.display->framebuffer.width = 16;
        screen.display->framebuffer.height = 12;
        renderRect(screen.display.get(), 0, 0, 16, 12);
        fillDisplayRect(screen.display.get(), 0, 0, 16, 12, 0);
        // Tables for 64 × 48 would lead outside a 16 × 12 framebuffer, so both the render and the
        // fill have to leave every sentinel in place.
        expectShows(screen, mode, {0, 0, -1, -1});
        // Made again, they draw.
        ASSERT_TRUE(screen.setUp());
        renderRect(screen.display.get(), 0, 0, 16, 12);
        expectShows(screen, mode);
    }
}

// The buffer size follows the 40 visible columns, not the 64 stored ones, and is the same for
// colours and pens.
TEST(Scalers, SetUpSizesByTheVisibleAreaAndNeedsNothingWhenItIsEmpty) {
    RenderScreen scaled(true, 2, 64, 48, viewOf(40, 30), kRenderScaled);
    EXPECT_EQ(scaled.display->scaledState.lineBufferSize, 40u * 128u);
    RenderScreen smooth(false, 2, 64, 48, viewOf(40, 30), kRenderSmooth);
    EXPECT_EQ(smooth.display->smoothState.lineBufferSize, 40u * 128u);
    // With no visible width setUp still succeeds, and the buffers made for the earlier size must
    // be gone in the states of both modes.
    for (RenderScreen *screen : {&scaled, &smooth}) {
        screen->display->viewWidth = 0;
        EXPECT_TRUE(screen->setUp());
        EXPECT_EQ(screen->display->scaledState.lineBuffer, nullptr);
        EXPECT_EQ(screen->display->smoothState.lineBuffer, nullptr);
        EXPECT_EQ(screen->display->smoothState.xSpans, nullptr);
    }
}

}  // namespace

namespace {

TEST(Scalers, SmoothPensComeFromTheColoursTheScreenHas) {
    // A two-colour map: every average shows as whichever of black and white
    // is nearer, through that entry's pen.
    RenderScreen screen(false, 4, 512, 8, viewOf(256, 4), kRenderSmooth);
    Framebuffer &fb = screen.display->framebuffer;
    fb.colourTable[0] = 0x00000000;
    fb.colourTable[1] = 0x00FFFFFF;
    fb.colourCount = 2;
    // The pen lookup depends on the colour table, so it is made again after the table changes and
    // before anything is drawn.
    ASSERT_TRUE(screen.setUp());
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 512; ++x) screen.set(x, y, x < 256 ? 0x00303030 : 0x00D0D0D0);
    // 0x30 is cut to step 1, which spreads to 36 and is nearer black; 0xD0 is cut to step 6, or
    // 218, and is nearer white. At half size, display column 2 lies in the dark part and column
    // 200 in the light one.
    renderRect(screen.display.get(), 0, 0, 512, 8);
    EXPECT_EQ(screen.shown(3 + 2, 5 + 1), ULONG(penFor(0)) & 0xFF);
    EXPECT_EQ(screen.shown(3 + 200, 5 + 1), ULONG(penFor(1)) & 0xFF);
    // A fill takes its pen from the same lookup: display columns 50 to 200,
    // of which the edges drawn again take 32 to 64 and 192 to 224.
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 100; x < 400; ++x) screen.set(x, y, 0x00E0E0E0);
    fillDisplayRect(screen.display.get(), 100, 0, 300, 8, 0x00E0E0E0);
    // Display column 100 shows source columns 200 and 201, which were dark before. It lies outside
    // both redrawn edge groups, so its white pen can only come from the fill itself.
    EXPECT_EQ(screen.shown(3 + 100, 5 + 1), ULONG(penFor(1)) & 0xFF);
}

}  // namespace
