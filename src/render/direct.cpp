#include "render/direct.h"

#include <algorithm>
#include <cstdint>

#include "platform/cybergraphics.h"
#include "platform/graphics.h"
#include "base/resources.h"
#include "render/band_output.h"
#include "render/display_value.h"
#include "render/render_target.h"

namespace {

// Colour-mapped screens take chunky pens fastest in whole groups of 32 columns
// (their conversion to bitplanes works a 32-bit word at a time), so rendering
// widens a rectangle to such groups; the extra pixels are the framebuffer's own.
constexpr int64_t kPenColumn = 32;

// A framebuffer rectangle cut to the visible area, and where it lands in the window.
struct ViewPart {
    LONG x, y, width, height;
    LONG left, top;
};

int64_t roundDownToColumn(int64_t value) {
    return value >= 0 ? value / kPenColumn * kPenColumn : -((-value + kPenColumn - 1) / kPenColumn) * kPenColumn;
}

int64_t clampTo(int64_t value, int64_t low, int64_t high) { return std::min(std::max(value, low), high); }

bool clipToView(const RenderTarget *display, LONG x, LONG y, LONG width, LONG height, bool roundToColumns,
                ViewPart *part) {
    int64_t x1 = x;
    int64_t x2 = int64_t{x} + width;
    if (roundToColumns) {
        x1 = roundDownToColumn(x1);
        x2 = -roundDownToColumn(-x2);
    }
    // The view can lag the framebuffer for a moment after a size change, so it
    // is also kept within the pixels that exist.
    const Framebuffer &framebuffer = display->framebuffer;
    const int64_t left = std::max<int64_t>(display->viewX, 0);
    const int64_t right = std::min<int64_t>(int64_t{display->viewX} + display->viewWidth, framebuffer.width);
    const int64_t top = std::max<int64_t>(display->viewY, 0);
    const int64_t bottom = std::min<int64_t>(int64_t{display->viewY} + display->viewHeight, framebuffer.height);
    if (right <= left || bottom <= top) return false;
    x1 = clampTo(x1, left, right);
    x2 = clampTo(x2, left, right);
    const int64_t y1 = clampTo(y, top, bottom);
    const int64_t y2 = clampTo(int64_t{y} + height, top, bottom);
    if (x2 - x1 < 1 || y2 - y1 < 1) return false;
    part->x = static_cast<LONG>(x1);
    part->y = static_cast<LONG>(y1);
    part->width = static_cast<LONG>(x2 - x1);
    part->height = static_cast<LONG>(y2 - y1);
    part->left = display->marginLeft + part->x - display->viewX;
    part->top = display->marginTop + part->y - display->viewY;
    return true;
}

bool canDraw(const RenderTarget *display) {
    return display->rastPort != nullptr && display->framebuffer.pixels != nullptr;
}

template <typename Stored>
const Stored *storedRow(const Framebuffer &framebuffer, LONG x, LONG y) {
    return reinterpret_cast<const Stored *>(framebuffer.pixels) + (size_t(y) * framebuffer.width + size_t(x));
}

// Colour-mapped screens: each band's pixels become pens, packed width bytes a row.
template <typename Stored>
void renderPens(RenderTarget *display, const ViewPart &part) {
    const Framebuffer &framebuffer = display->framebuffer;
    const ULONG bandRows = display->direct.lineBufferSize / ULONG(part.width);
    if (display->direct.lineBuffer == nullptr || bandRows < 1) return;
    UBYTE pens[256];
    penBytes(display, pens);
    const size_t width = size_t(part.width);
    for (LONG done = 0; done < part.height;) {
        const LONG rows = LONG(std::min(ULONG(part.height - done), bandRows));
        UBYTE *out = display->direct.lineBuffer;
        for (LONG row = 0; row < rows; ++row, out += width) {
            const Stored *in = storedRow<Stored>(framebuffer, part.x, part.y + done + row);
            for (size_t column = 0; column < width; ++column) out[column] = pens[paletteIndexOf(in[column], sizeof(Stored))];
        }
        const ULONG top = ULONG(part.top + done);
        WriteChunkyPixels(display->rastPort, ULONG(part.left), top, ULONG(part.left + part.width - 1),
                          top + ULONG(rows) - 1, display->direct.lineBuffer, part.width);
        done += rows;
    }
}

void renderColours(RenderTarget *display, const ViewPart &part) {
    Framebuffer &framebuffer = display->framebuffer;
    switch (framebuffer.bytesPerPixel) {
    case 1:
        WriteLUTPixelArray(framebuffer.pixels, UWORD(part.x), UWORD(part.y), framebuffer.width, display->rastPort,
                           framebuffer.colourTable, UWORD(part.left), UWORD(part.top), UWORD(part.width),
                           UWORD(part.height), CTABFMT_XRGB8);
        break;
    case 2:
        WritePixelArray(framebuffer.pixels, UWORD(part.x), UWORD(part.y), framebuffer.width * 2, display->rastPort,
                        UWORD(part.left), UWORD(part.top), UWORD(part.width), UWORD(part.height), RECTFMT_RGB16);
        break;
    case 4:
        WritePixelArray(framebuffer.pixels, UWORD(part.x), UWORD(part.y), framebuffer.width * 4, display->rastPort,
                        UWORD(part.left), UWORD(part.top), UWORD(part.width), UWORD(part.height), RECTFMT_ARGB);
        break;
    default: break;
    }
}

}  // namespace

bool setUpDirect(RenderTarget *display) {
    freeDirect(display);
    if (display->viewWidth < 1 || display->viewHeight < 1) return true;
    return allocLineBuffer(display->viewWidth, &display->direct.lineBuffer, &display->direct.lineBufferSize);
}

void freeDirect(RenderTarget *display) {
    freeMemory(display->direct.lineBuffer);
    display->direct.lineBuffer = nullptr;
    display->direct.lineBufferSize = 0;
}

void renderDirect(RenderTarget *display, LONG x, LONG y, LONG width, LONG height) {
    ViewPart part;
    if (!canDraw(display) || !clipToView(display, x, y, width, height, display->trueColour == 0, &part)) return;
    if (display->trueColour != 0) {
        renderColours(display, part);
        return;
    }
    switch (display->framebuffer.bytesPerPixel) {
    case 1: renderPens<UBYTE>(display, part); break;
    case 2: renderPens<UWORD>(display, part); break;
    case 4: renderPens<ULONG>(display, part); break;
    default: break;
    }
}

bool directWindowBox(const RenderTarget *display, LONG x, LONG y, LONG width, LONG height, DamageBox *box) {
    ViewPart part;
    if (!canDraw(display) || !clipToView(display, x, y, width, height, display->trueColour == 0, &part)) return false;
    *box = {part.left, part.top, part.width, part.height};
    return true;
}

void fillDirect(RenderTarget *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue) {
    ViewPart part;
    if (!canDraw(display) || !clipToView(display, x, y, width, height, false, &part)) return;
    fillWindowBox(display, part.left, part.top, part.width, part.height, storedValue);
}
