// A display of the renderers' tests: a framebuffer with pens and colours of
// its own, drawn into a real bitmap whose pixels a test reads back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "display/display.h"
#include "platform/cybergraphics.h"
#include "platform/graphics.h"
#include "render/direct.h"
#include "render/render.h"
#include "render/scaled.h"
#include "render/smooth.h"

namespace render_test {

constexpr ULONG kSentinelPen = 0xEE;
constexpr ULONG kSentinelColour = 0x00123456;

// Pens that differ from the colour-table index they show, so that a missed
// look-up cannot pass.
inline LONG penFor(ULONG index) { return LONG(index ^ 0xA5); }

struct Geometry {
    LONG viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;  // 0: the framebuffer's size
    LONG marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
};

// A display over a framebuffer of the given stored size, drawing into a
// window bitmap of the visible area plus margins, cleared to a sentinel; its
// renderer (1:1 unless another mode is given) set up.
struct RenderScreen {
    std::unique_ptr<Display> display = std::make_unique<Display>();
    std::vector<UBYTE> pixels;  // exactly the framebuffer, so that a stray read shows under the sanitizers
    BitMap *bitMap = nullptr;
    ColorMap *colours = nullptr;
    RastPort rp{};

    RenderScreen(bool trueColour, ULONG bytesPerPixel, ULONG width, ULONG height, Geometry g = {},
                 LONG mode = kRenderDirect) {
        Framebuffer &fb = display->framebuffer;
        fb.width = width;
        fb.height = height;
        fb.bytesPerPixel = bytesPerPixel;
        pixels.assign(size_t(width) * height * bytesPerPixel, 0);
        fb.pixels = pixels.data();
        for (ULONG i = 0; i < 256; ++i) fb.colourTable[i] = (i << 16) | ((255 - i) << 8) | (i * 7 & 0xFF);
        fb.colourCount = 256;
        for (ULONG i = 0; i < 256; ++i) display->penTable[i] = penFor(i);

        Display &d = *display;
        d.renderMode = mode;
        d.kind = 1;
        d.trueColour = trueColour ? 1 : 0;
        d.viewX = g.viewX;
        d.viewY = g.viewY;
        d.viewWidth = g.viewWidth > 0 ? g.viewWidth : LONG(width);
        d.viewHeight = g.viewHeight > 0 ? g.viewHeight : LONG(height);
        d.marginLeft = g.marginLeft;
        d.marginTop = g.marginTop;
        d.marginRight = g.marginRight;
        d.marginBottom = g.marginBottom;

        bitMap = AllocBitMap(ULONG(d.marginLeft + d.viewWidth + d.marginRight),
                             ULONG(d.marginTop + d.viewHeight + d.marginBottom), trueColour ? 24 : 8, 0, nullptr);
        colours = GetColorMap(256);
        bitMap->Colors = colours;
        InitRastPort(&rp);
        rp.BitMap = bitMap;
        if (trueColour) {
            FillPixelArray(&rp, 0, 0, UWORD(bitMap->Width), UWORD(bitMap->Rows), kSentinelColour);
        } else {
            SetAPen(&rp, kSentinelPen);
            RectFill(&rp, 0, 0, LONG(bitMap->Width) - 1, LONG(bitMap->Rows) - 1);
        }
        d.rastPort = &rp;
        EXPECT_TRUE(setUp());
    }
    ~RenderScreen() {
        freeDirect(display.get());
        freeScaled(display.get());
        freeSmooth(display.get());
        FreeBitMap(bitMap);
        FreeColorMap(colours);
    }

    void set(LONG x, LONG y, ULONG value) {
        UBYTE *at = pixels.data() + (size_t(y) * display->framebuffer.width + size_t(x)) * bytesPerPixel();
        if (bytesPerPixel() == 1) *at = UBYTE(value);
        if (bytesPerPixel() == 2) {
            const UWORD v = UWORD(value);
            std::memcpy(at, &v, 2);
        }
        if (bytesPerPixel() == 4) std::memcpy(at, &value, 4);
    }
    ULONG get(LONG x, LONG y) const {
        const UBYTE *at = pixels.data() + (size_t(y) * display->framebuffer.width + size_t(x)) * bytesPerPixel();
        if (bytesPerPixel() == 1) return *at;
        if (bytesPerPixel() == 2) {
            UWORD v;
            std::memcpy(&v, at, 2);
            return v;
        }
        ULONG v;
        std::memcpy(&v, at, 4);
        return v;
    }
    // Every framebuffer pixel a different value of its stored size.
    void pattern() {
        const Framebuffer &fb = display->framebuffer;
        for (LONG y = 0; y < LONG(fb.height); ++y)
            for (LONG x = 0; x < LONG(fb.width); ++x) {
                const ULONG n = ULONG(y) * fb.width + ULONG(x);
                set(x, y, bytesPerPixel() == 1 ? n * 13 : bytesPerPixel() == 2 ? n * 0x9E37 : (n * 0x9E3779B1u) >> 8);
            }
    }
    // The renderer of the display's mode, for its present sizes.
    bool setUp() {
        switch (display->renderMode) {
        case kRenderScaled: return setUpScaled(display.get());
        case kRenderSmooth: return setUpSmooth(display.get());
        default: return setUpDirect(display.get());
        }
    }
    ULONG bytesPerPixel() const { return display->framebuffer.bytesPerPixel; }
    bool trueColour() const { return display->trueColour != 0; }
    // What the window pixel holds: a pen or a 0x00RRGGBB word.
    ULONG shown(LONG x, LONG y) {
        return trueColour() ? ReadRGBPixel(&rp, UWORD(x), UWORD(y)) : ULONG(ReadPixel(&rp, x, y));
    }
    ULONG sentinel() const { return trueColour() ? kSentinelColour : kSentinelPen; }

    // Independent of the renderer: how a stored value should look.
    ULONG expected(ULONG v) const {
        const ULONG r8 = bytesPerPixel() == 4 ? (v >> 16) & 0xFF : bytesPerPixel() == 2 ? ((v >> 11) & 0x1F) << 3 : 0;
        const ULONG g8 = bytesPerPixel() == 4 ? (v >> 8) & 0xFF : bytesPerPixel() == 2 ? ((v >> 5) & 0x3F) << 2 : 0;
        const ULONG b8 = bytesPerPixel() == 4 ? v & 0xFF : bytesPerPixel() == 2 ? (v & 0x1F) << 3 : 0;
        if (trueColour())
            return bytesPerPixel() == 1 ? display->framebuffer.colourTable[v] : (r8 << 16) | (g8 << 8) | b8;
        const ULONG index = bytesPerPixel() == 1 ? v : (r8 & 0xE0) | ((g8 >> 3) & 0x1C) | (b8 >> 6);
        return ULONG(penFor(index)) & 0xFF;
    }

    // The window shows the framebuffer (through the view) exactly in the given
    // framebuffer box (end exclusive), and the sentinel everywhere else.
    void expectShowsOnly(LONG x1, LONG y1, LONG x2, LONG y2) {
        const Display &d = *display;
        for (LONG wy = 0; wy < LONG(bitMap->Rows); ++wy)
            for (LONG wx = 0; wx < LONG(bitMap->Width); ++wx) {
                const LONG fx = wx - d.marginLeft + d.viewX, fy = wy - d.marginTop + d.viewY;
                const bool inside = fx >= x1 && fx < x2 && fy >= y1 && fy < y2;
                ASSERT_EQ(shown(wx, wy), inside ? expected(get(fx, fy)) : sentinel())
                    << "window " << wx << "," << wy << " framebuffer " << fx << "," << fy;
            }
    }
};

}  // namespace render_test
