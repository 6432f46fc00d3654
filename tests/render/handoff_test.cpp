// Rectangles decoded from a real socket reach the window through the
// hand-offs: what the window shows is the framebuffer, whichever way each
// rectangle got there (drawn, filled, or copied on the display).
#include <gtest/gtest.h>

#include <cstring>

#include "display/display.h"
#include "platform/cybergraphics.h"
#include "platform/graphics.h"
#include "render/direct.h"
#include "render/pixel_format.h"
#include "render/render.h"
#include "rfb/encodings.h"
#include "rfb/status.h"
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
        bytes.rectangle(20, 5, 14, 6, kEncodingCopyRect).append(encodeCopyRect(3, 2));
        bytes.rectangle(30, 1, 9, 5, kEncodingRre).append(encodeRre(c.format, blotchy(c.format)));
        bytes.rectangle(1, 7, 6, 4, kEncodingRaw).append(encodeRaw(c.format, picture(c.format, 6, 4, 11)));
        UpdateRunner run(bytes, c.format, kWidth, kHeight);
        ASSERT_TRUE(run.ready());

        // A 1:1 display with a two-pixel frame around the picture.
        Display &display = run.context()->display;
        BitMap *bitMap = AllocBitMap(kWidth + 4, kHeight + 4, c.trueColour ? 24 : 8, 0, nullptr);
        RastPort rp;
        InitRastPort(&rp);
        rp.BitMap = bitMap;
        display.rastPort = &rp;
        display.kind = c.kind;
        display.trueColour = c.trueColour ? 1 : 0;
        display.renderMode = kRenderDirect;
        display.viewWidth = LONG(kWidth);
        display.viewHeight = LONG(kHeight);
        display.marginLeft = display.marginTop = display.marginRight = display.marginBottom = 2;
        for (ULONG i = 0; i < 256; ++i) display.penTable[i] = LONG(i ^ 0x5A);
        ASSERT_TRUE(setUpDirect(&display));

        EXPECT_GE(run.update(4), kStatusOk);

        const Framebuffer &fb = run.framebuffer();
        for (LONG y = 0; y < LONG(kHeight); ++y)
            for (LONG x = 0; x < LONG(kWidth); ++x) {
                const ULONG v = storedAt(fb, x, y);
                ULONG wanted;
                if (c.trueColour) {
                    wanted = v & 0x00FFFFFF;
                } else {
                    // The 5-6-5 value's top 3 bits of red and green, top 2 of blue.
                    const ULONG index =
                        fb.bytesPerPixel == 1 ? v & 0xFF : ((v >> 8) & 0xE0) | ((v >> 6) & 0x1C) | ((v >> 3) & 0x03);
                    wanted = index ^ 0x5A;
                }
                const ULONG shown = c.trueColour ? ReadRGBPixel(&rp, UWORD(x + 2), UWORD(y + 2))
                                                 : ULONG(ReadPixel(&rp, x + 2, y + 2));
                ASSERT_EQ(shown, wanted) << x << "," << y;
            }
        freeDirect(&display);
        display.rastPort = nullptr;
        FreeBitMap(bitMap);
    }
}

}  // namespace
