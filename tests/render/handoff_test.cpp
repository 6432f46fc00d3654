// Rectangles decoded from a real socket reach the window through the
// hand-offs: what the window shows is the framebuffer, whichever way each
// rectangle got there (drawn, filled, or copied on the display).
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "display/display.h"
#include "platform/cybergraphics.h"
#include "platform/graphics.h"
#include "render/direct.h"
#include "rfb/pixel_format.h"
#include "render/render.h"
#include "rfb/encodings.h"
#include "base/status.h"
#include "support/encode_basic.h"
#include "support/rfb_bytes.h"
#include "support/update_runner.h"

namespace {

constexpr ULONG kWidth = 40;
constexpr ULONG kHeight = 12;

WirePicture picture(const PixelFormat &format, ULONG width, ULONG height, ULONG seed) {
    WirePicture result(width, height);
    for (ULONG y = 0; y < height; ++y)
        for (ULONG x = 0; x < width; ++x) result.at(x, y) = pixelValueOf(format, (x * 53 + y * 97 + seed) * 0x030507);
    return result;
}

// Mostly one colour with a few others: RRE gives a background fill and subrectangles.
WirePicture blotchy(const PixelFormat &format) {
    WirePicture result(9, 5, pixelValueOf(format, 0x20C040));
    result.at(1, 1) = result.at(2, 1) = pixelValueOf(format, 0xFF0000);
    result.at(7, 3) = pixelValueOf(format, 0x0000FF);
    return result;
}

ULONG storedAt(const Framebuffer &fb, LONG x, LONG y) {
    const UBYTE *at = fb.pixels + (size_t(y) * fb.width + size_t(x)) * fb.bytesPerPixel;
    if (fb.bytesPerPixel == 1) return *at;
    if (fb.bytesPerPixel == 2) {
        UWORD v;
        std::memcpy(&v, at, 2);
        return v;
    }
    ULONG v;
    std::memcpy(&v, at, 4);
    return v;
}

// A 1:1 display over a client context's framebuffer, drawing into a bitmap
// with a two-pixel frame around the picture.
struct FramedDisplay {
    Display &display;
    BitMap *bitMap;
    RastPort rp;

    FramedDisplay(Display &shown, bool trueColour, LONG kind) : display(shown) {
        bitMap = AllocBitMap(kWidth + 4, kHeight + 4, trueColour ? 24 : 8, 0, nullptr);
        InitRastPort(&rp);
        rp.BitMap = bitMap;
        display.rastPort = &rp;
        display.kind = kind;
        display.trueColour = trueColour ? 1 : 0;
        display.renderMode = kRenderDirect;
        display.viewWidth = LONG(kWidth);
        display.viewHeight = LONG(kHeight);
        display.marginLeft = display.marginTop = display.marginRight = display.marginBottom = 2;
        for (ULONG i = 0; i < 256; ++i) display.penTable[i] = LONG(i ^ 0x5A);
        EXPECT_TRUE(setUpDirect(&display));
    }
    ~FramedDisplay() {
        freeDirect(&display);
        display.rastPort = nullptr;
        FreeBitMap(bitMap);
    }

    // What the framebuffer pixel at (x, y) should show: its colour, or the
    // pen of its 3-3-2 colour (5-6-5: the top 3 bits of red and green, 2 of blue).
    ULONG wanted(LONG x, LONG y) const {
        const Framebuffer &fb = display.framebuffer;
        const ULONG v = storedAt(fb, x, y);
        if (display.trueColour != 0) return v & 0x00FFFFFF;
        const ULONG index =
            fb.bytesPerPixel == 1 ? v & 0xFF : ((v >> 8) & 0xE0) | ((v >> 6) & 0x1C) | ((v >> 3) & 0x03);
        return index ^ 0x5A;
    }
    ULONG shown(LONG x, LONG y) {
        return display.trueColour != 0 ? ReadRGBPixel(&rp, UWORD(x + 2), UWORD(y + 2))
                                       : ULONG(ReadPixel(&rp, x + 2, y + 2));
    }
};

TEST(RenderHandoff, DecodedRectanglesReachTheWindow) {
    struct Case {
        const char *name;
        PixelFormat format;
        bool trueColour;
        LONG kind;
    };
    const Case cases[] = {
        {"16M window", kFormat16MColours, true, 1},
        {"16M own screen", kFormat16MColours, true, 2},
        {"65536 pens on an own screen", kFormat65536Colours, false, 2},
        {"256 pens in a window", kFormat256Colours, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RfbBytes bytes;
        bytes.rectangle(0, 0, kWidth, kHeight, kEncodingRaw)
            .append(encodeRaw(c.format, picture(c.format, kWidth, kHeight, 0)));
        // An update with a CopyRect from pixels it has just changed, which
        // the display does not show yet, to pixels it does not change.
        bytes.rectangle(1, 7, 6, 4, kEncodingRaw).append(encodeRaw(c.format, picture(c.format, 6, 4, 11)));
        bytes.rectangle(20, 6, 6, 4, kEncodingCopyRect).append(encodeCopyRect(1, 7));
        bytes.rectangle(30, 1, 9, 5, kEncodingRre).append(encodeRre(c.format, blotchy(c.format)));
        // The next: a CopyRect from pixels on the display (an own screen blits them).
        bytes.rectangle(2, 0, 10, 4, kEncodingCopyRect).append(encodeCopyRect(22, 6));
        UpdateRunner run(bytes, c.format, kWidth, kHeight);
        ASSERT_TRUE(run.ready());
        FramedDisplay framed(run.context()->display, c.trueColour, c.kind);

        EXPECT_GE(run.update(1), kStatusOk);
        EXPECT_GE(run.update(3), kStatusOk);
        EXPECT_GE(run.update(1), kStatusOk);

        for (LONG y = 0; y < LONG(kHeight); ++y)
            for (LONG x = 0; x < LONG(kWidth); ++x) ASSERT_EQ(framed.shown(x, y), framed.wanted(x, y)) << x << "," << y;
    }
}

// Within an update only the local cursor, which lives on the display alone,
// is drawn at once; the rest comes at the end, in one go.
TEST(RenderHandoff, AnUpdateIsDrawnAtItsEnd) {
    UpdateRunner run(RfbBytes(), kFormat16MColours, kWidth, kHeight);
    ASSERT_TRUE(run.ready());
    FramedDisplay framed(run.context()->display, true, 1);
    Display &display = framed.display;
    LONG x0, y0, x1, y1;
    (void)takeBitMapDamage(framed.bitMap, &x0, &y0, &x1, &y1);
    fillRect(&display.framebuffer, 0, 0, LONG(kWidth), LONG(kHeight), 0x00336699);

    beginDisplayUpdate(&display);
    renderRect(&display, 0, 0, 8, 8);
    fillDisplayRect(&display, 10, 2, 5, 5, 0x00336699);
    copyDisplayRect(&display, 0, 0, 20, 0, 8, 8);
    EXPECT_FALSE(takeBitMapDamage(framed.bitMap, &x0, &y0, &x1, &y1));
    renderRectNow(&display, 30, 1, 2, 2);
    ASSERT_TRUE(takeBitMapDamage(framed.bitMap, &x0, &y0, &x1, &y1));
    EXPECT_EQ(framed.shown(30, 1), 0x00336699u);
    EXPECT_NE(framed.shown(0, 0), 0x00336699u);

    finishDisplayUpdate(&display);
    for (const auto &[x, y] : {std::pair{0, 0}, {7, 7}, {10, 2}, {14, 6}, {20, 0}, {27, 7}})
        EXPECT_EQ(framed.shown(x, y), 0x00336699u) << x << "," << y;
    EXPECT_NE(framed.shown(16, 0), 0x00336699u);  // never handed over
}

// The local cursor lives on the display alone: drawn during an update over
// changes the update has not drawn yet, it is not covered by them when the
// update ends, and what it covers of them is on the display already.
TEST(RenderHandoff, TheCursorStaysOverTheUpdateUnderIt) {
    UpdateRunner run(RfbBytes(), kFormat16MColours, kWidth, kHeight);
    ASSERT_TRUE(run.ready());
    FramedDisplay framed(run.context()->display, true, 1);
    Display &display = framed.display;
    fillRect(&display.framebuffer, 0, 0, LONG(kWidth), LONG(kHeight), 0x00336699);

    beginDisplayUpdate(&display);
    renderRect(&display, 0, 0, 10, 10);
    renderRect(&display, 30, 0, 4, 4);
    fillRect(&display.framebuffer, 2, 2, 2, 2, 0x00FFFFFF);  // the cursor painted in
    renderRectNow(&display, 2, 2, 2, 2);
    fillRect(&display.framebuffer, 2, 2, 2, 2, 0x00336699);  // and taken out again
    EXPECT_EQ(framed.shown(0, 0), 0x00336699u);  // the box under it went first
    EXPECT_NE(framed.shown(30, 0), 0x00336699u);  // the other waits
    finishDisplayUpdate(&display);

    EXPECT_EQ(framed.shown(2, 2), 0x00FFFFFFu);
    EXPECT_EQ(framed.shown(9, 9), 0x00336699u);
    EXPECT_EQ(framed.shown(33, 3), 0x00336699u);
}

}  // namespace
