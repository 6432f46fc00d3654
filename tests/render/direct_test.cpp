#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "display/display.h"
#include "platform/cybergraphics.h"
#include "platform/graphics.h"
#include "render/direct.h"
#include "render/render.h"
#include "render/render_screen.h"

namespace {

using namespace render_test;

TEST(DirectRender, ColourMappedPensGoThroughTheThreeThreeTwoIndex) {
    struct Case {
        ULONG bytesPerPixel, value, index;
    };
    const Case cases[] = {
        {2, 0xFFFF, 255}, {2, 0x0000, 0}, {2, 0xF800, 0xE0}, {2, 0x07E0, 0x1C}, {2, 0x001F, 0x03},
        {2, 0x8410, 0x92},  // mid grey: 100 100 10
        {4, 0x00FFFFFF, 255}, {4, 0x00FF0000, 0xE0}, {4, 0x0000FF00, 0x1C}, {4, 0x000000FF, 0x03},
        {4, 0x00204060, 0x29},  // 001 010 01
        {1, 7, 7}, {1, 200, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bytesPerPixel << " bytes, value " << std::hex << c.value);
        RenderScreen screen(false, c.bytesPerPixel, 32, 2);
        screen.set(0, 1, c.value);
        renderRect(screen.display.get(), 0, 1, 1, 1);
        EXPECT_EQ(screen.shown(0, 1), ULONG(penFor(c.index)));
        // Filling takes the same pen.
        fillDisplayRect(screen.display.get(), 5, 0, 1, 1, c.value);
        EXPECT_EQ(screen.shown(5, 0), ULONG(penFor(c.index)));
    }
}

TEST(DirectRender, ColourMappedRenderingRoundsToWholeColumnsOfThirtyTwo) {
    struct Case {
        bool trueColour;
        bool fill;
        LONG viewWidth;
        LONG firstColumn, endColumn;
    };
    const Case cases[] = {
        {false, false, 100, 32, 64},  // a 10 × 10 rectangle at x 40
        {false, false, 50, 32, 50},   // the rounding stops at the visible area
        {true, false, 100, 40, 50},   // true colour: exactly the rectangle
        {false, true, 100, 40, 50},   // fills are never rounded
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.trueColour << c.fill << c.viewWidth);
        Geometry g;
        g.viewWidth = c.viewWidth;
        RenderScreen screen(c.trueColour, 1, 100, 20, g);
        screen.pattern();
        if (c.fill) {
            fillDisplayRect(screen.display.get(), 40, 5, 10, 10, 77);
            for (LONG y = 0; y < 20; ++y)
                for (LONG x = 0; x < c.viewWidth; ++x) {
                    const bool inside = x >= c.firstColumn && x < c.endColumn && y >= 5 && y < 15;
                    ASSERT_EQ(screen.shown(x, y), inside ? screen.expected(77) : screen.sentinel()) << x << "," << y;
                }
        } else {
            renderRect(screen.display.get(), 40, 5, 10, 10);
            screen.expectShowsOnly(c.firstColumn, 5, c.endColumn, 15);
        }
    }
}

TEST(DirectRender, EveryStoredSizeOnBothKinds) {
    for (bool trueColour : {false, true}) {
        for (ULONG bytesPerPixel : {1u, 2u, 4u}) {
            SCOPED_TRACE(::testing::Message() << (trueColour ? "true colour " : "pens ") << bytesPerPixel);
            RenderScreen screen(trueColour, bytesPerPixel, 70, 9);
            screen.pattern();
            renderRect(screen.display.get(), 0, 0, 70, 9);
            screen.expectShowsOnly(0, 0, 70, 9);
        }
    }
}

TEST(DirectRender, TallRectanglesGoThroughTheLineBufferInBands) {
    // 64 columns give a line buffer of 8192 bytes: bands of 128 rows of pens;
    // true colour goes into the window without it.
    struct Case {
        bool trueColour;
        LONG height;
    };
    for (const Case &c : {Case{false, 300}, Case{true, 100}}) {
        SCOPED_TRACE(c.trueColour);
        RenderScreen screen(c.trueColour, 2, 64, ULONG(c.height));
        ASSERT_EQ(screen.display->direct.lineBufferSize, 64u * 128u);
        screen.pattern();
        renderRect(screen.display.get(), 0, 0, 64, c.height);
        screen.expectShowsOnly(0, 0, 64, c.height);
    }
}

TEST(DirectRender, ClipsToTheVisibleAreaWithMarginsAndViewOffset) {
    Geometry g;
    g.viewX = 8;
    g.viewY = 4;
    g.viewWidth = 20;
    g.viewHeight = 10;
    g.marginLeft = 3;
    g.marginTop = 5;
    g.marginRight = 2;
    g.marginBottom = 1;
    struct Case {
        LONG x, y, width, height;
        LONG x1, y1, x2, y2;  // what is shown, in framebuffer coordinates; empty when x2 is 0
        LONG roundedX1, roundedX2;  // the same on a colour-mapped display
    };
    const Case cases[] = {
        {0, 0, 64, 48, 8, 4, 28, 14, 8, 28},       // everything: exactly the view
        {25, 12, 10, 10, 25, 12, 28, 14, 8, 28},   // across the bottom-right corner
        {10, 6, 3, 2, 10, 6, 13, 8, 8, 28},        // inside the view
        {40, 30, 5, 5, 0, 0, 0, 0, 0, 0},          // wholly outside
        {0, 0, 8, 48, 0, 0, 0, 0, 8, 28},          // left of the view: only the pen columns reach in
        {-50, -50, 20, 20, 0, 0, 0, 0, 0, 0},
    };
    for (bool trueColour : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << trueColour << ": " << c.x << "," << c.y);
            RenderScreen screen(trueColour, 4, 64, 48, g);
            screen.pattern();
            renderRect(screen.display.get(), c.x, c.y, c.width, c.height);
            const LONG x1 = trueColour ? c.x1 : c.roundedX1, x2 = trueColour ? c.x2 : c.roundedX2;
            // A colour-mapped render that reaches the view at all covers its rows as the rectangle does.
            const LONG y1 = std::max(c.y, g.viewY), y2 = std::min(c.y + c.height, g.viewY + g.viewHeight);
            if (x2 == 0 || y2 <= y1)
                screen.expectShowsOnly(0, 0, 0, 0);
            else
                screen.expectShowsOnly(x1, y1, x2, y2);
        }
    }
}

TEST(DirectRender, FillsPaintThePenOrColourOfTheValue) {
    struct Case {
        bool trueColour;
        ULONG bytesPerPixel, value, shown;
    };
    const Case cases[] = {
        {true, 1, 9, (9u << 16) | (246u << 8) | 63u},  // through the colour table
        {true, 2, 0xF81F, 0x00F800F8},
        {true, 4, 0x00ABCDEF, 0x00ABCDEF},
        {false, 1, 9, ULONG(penFor(9))},
        {false, 2, 0xF81F, ULONG(penFor(0xE3))},
        {false, 4, 0x00ABCDEF, ULONG(penFor(0xBB))},  // 101 110 11
    };
    Geometry g;
    g.viewX = 2;
    g.viewY = 1;
    g.viewWidth = 10;
    g.viewHeight = 6;
    g.marginLeft = 4;
    g.marginTop = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.trueColour << " " << c.bytesPerPixel);
        RenderScreen screen(c.trueColour, c.bytesPerPixel, 32, 16, g);
        // Framebuffer (0, 4) to (4, 9) inclusive, cut by the view to (2, 4) to (4, 6).
        fillDisplayRect(screen.display.get(), 0, 4, 5, 6, c.value);
        for (LONG y = 0; y < LONG(screen.bitMap->Rows); ++y)
            for (LONG x = 0; x < LONG(screen.bitMap->Width); ++x) {
                const bool inside = x >= 4 && x <= 6 && y >= 6 && y <= 8;
                ASSERT_EQ(screen.shown(x, y), inside ? c.shown : screen.sentinel()) << x << "," << y;
            }
    }
}

TEST(DirectRender, CopyBlitsOnOwnScreensAndRedrawsInWindows) {
    Geometry g;
    g.marginTop = 2;  // a toolbar above the picture
    for (LONG kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        RenderScreen screen(true, 4, 16, 8, g);
        screen.pattern();
        renderRect(screen.display.get(), 0, 0, 16, 8);
        const ULONG sourceShown = screen.shown(1, 2 + 1);
        const ULONG destinationShown = screen.shown(10, 2 + 4);
        // The framebuffer copy has happened, but its destination is made to
        // disagree with the source so that a blit and a redraw differ.
        screen.set(10, 4, 0x00FFFFFF);
        screen.display->kind = kind;
        copyDisplayRect(screen.display.get(), 1, 1, 10, 4, 1, 1);
        const ULONG shown = screen.shown(10, 2 + 4);
        const ULONG wanted = kind == 2 ? sourceShown : kind == 1 ? 0x00FFFFFFu : destinationShown;
        EXPECT_EQ(shown, wanted);
    }
}

TEST(DirectRender, ModesWhoseRendererIsNotSetUpDrawNothing) {
    for (LONG mode : {kRenderNone, kRenderScaled, kRenderSmooth, kRenderOverlay}) {
        SCOPED_TRACE(mode);
        RenderScreen screen(false, 1, 32, 4);
        screen.pattern();
        screen.display->renderMode = mode;
        renderRect(screen.display.get(), 0, 0, 32, 4);
        fillDisplayRect(screen.display.get(), 0, 0, 32, 4, 1);
        screen.display->kind = 2;
        copyDisplayRect(screen.display.get(), 0, 0, 1, 1, 4, 2);
        screen.expectShowsOnly(0, 0, 0, 0);
    }
}

TEST(DirectRender, SetUpSizesTheLineBufferByTheVisibleWidth) {
    RenderScreen screen(false, 1, 40, 10);
    EXPECT_EQ(screen.display->direct.lineBufferSize, 40u * 128u);
    EXPECT_NE(screen.display->direct.lineBuffer, nullptr);
    // An empty visible area needs nothing.
    screen.display->viewHeight = 0;
    EXPECT_TRUE(setUpDirect(screen.display.get()));
    EXPECT_EQ(screen.display->direct.lineBuffer, nullptr);
    EXPECT_EQ(screen.display->direct.lineBufferSize, 0u);
    // Without its buffer the renderer draws nothing rather than loop.
    screen.display->viewHeight = 10;
    screen.pattern();
    renderRect(screen.display.get(), 0, 0, 40, 10);
    screen.expectShowsOnly(0, 0, 0, 0);
    freeDirect(screen.display.get());
    freeDirect(screen.display.get());
}

TEST(DirectRender, AViewLeftLargerThanAShrunkFramebufferReadsOnlyItsPixels) {
    // The viewport still has the old 64 × 16 area while the framebuffer has
    // just become 40 × 10; the pen columns would round out to 64.
    Geometry g;
    g.viewWidth = 64;
    g.viewHeight = 16;
    RenderScreen screen(false, 4, 40, 10, g);
    screen.pattern();
    renderRect(screen.display.get(), 0, 0, 40, 10);
    screen.expectShowsOnly(0, 0, 40, 10);
}

}  // namespace
