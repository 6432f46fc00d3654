/*
 * Puts converted pixels, or one stored value as a solid box, into the window's RastPort, choosing
 * the cybergraphics or graphics call that suits the pixel form. Callers build bands in memory from
 * allocLineBuffer, with penBytes as the lookup for pen bands, and hand them to writeBand.
 */
#include "render/band_output.h"

#include <cstdint>

#include "platform/cybergraphics.h"
#include "platform/graphics.h"
#include "base/resources.h"
#include "render/display_value.h"
#include "render/render_target.h"

void writeBand(RenderTarget *display, BandForm form, const UBYTE *band, LONG left, LONG top, LONG width, LONG rows) {
    RastPort *rastPort = display->rastPort;
    switch (form) {
    case kBandPens:
        // The corners are inclusive: left 10 and width 32 end at column 41.
        WriteChunkyPixels(rastPort, ULONG(left), ULONG(top), ULONG(left + width - 1), ULONG(top + rows - 1), band,
                          width);
        break;
    case kBandTable:
        WriteLUTPixelArray(band, 0, 0, ULONG(width), rastPort, display->framebuffer.colourTable, UWORD(left),
                           UWORD(top), UWORD(width), UWORD(rows), CTABFMT_XRGB8);
        break;
    case kBandWords:
        // The source stride is in bytes, hence four for each pixel.
        WritePixelArray(band, 0, 0, ULONG(width) * 4, rastPort, UWORD(left), UWORD(top), UWORD(width), UWORD(rows),
                        RECTFMT_ARGB);
        break;
    }
}

bool allocLineBuffer(LONG viewWidth, UBYTE **buffer, ULONG *size) {
    constexpr uint64_t kLineBufferRows = 128;
    const uint64_t bytes = uint64_t(viewWidth) * kLineBufferRows;
    // The product is taken in 64 bits so that it can be checked before narrowing: 33554431 is the
    // widest view whose 128 rows still fit a ULONG.
    if (viewWidth < 1 || bytes > 0xFFFFFFFFULL) return false;
    *buffer = static_cast<UBYTE *>(allocClear(static_cast<ULONG>(bytes)));
    if (*buffer == nullptr) return false;
    *size = static_cast<ULONG>(bytes);
    return true;
}

void penBytes(const RenderTarget *display, UBYTE pens[256]) {
    for (size_t i = 0; i < 256; ++i) pens[i] = static_cast<UBYTE>(display->penTable[i]);
}

void fillWindowBox(RenderTarget *display, LONG left, LONG top, LONG width, LONG height, ULONG storedValue, LONG pen) {
    const Framebuffer &framebuffer = display->framebuffer;
    if (display->trueColour != 0) {
        FillPixelArray(display->rastPort, UWORD(left), UWORD(top), UWORD(width), UWORD(height),
                       xrgbOf(storedValue, framebuffer.bytesPerPixel, framebuffer.colourTable));
        return;
    }
    // For example, the 5-6-5 value 0xF800 has palette index 224.
    if (pen < 0) pen = display->penTable[paletteIndexOf(storedValue, framebuffer.bytesPerPixel)];
    SetAPen(display->rastPort, ULONG(pen) & 0xFF);
    RectFill(display->rastPort, left, top, left + width - 1, top + height - 1);
}
