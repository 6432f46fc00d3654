#include "render/scaled.h"

#include <algorithm>
#include <cstring>

#include "base/resources.h"
#include "render/band_output.h"
#include "render/display_value.h"
#include "render/render_target.h"
#include "render/scale_geometry.h"

namespace {

bool tablesFit(const RenderTarget *display) {
    const ScaledState &state = display->scaledState;
    return state.xTable != nullptr && display->rastPort != nullptr && display->framebuffer.pixels != nullptr &&
           stillFits(state.fit, display);
}

// The box's rows in bands through the line buffer. A display row showing
// the same source row as the one above it (enlarging) is a copy of it.
template <typename Stored, typename Out, typename Convert>
void scaleBox(RenderTarget *display, const ViewBox &box, BandForm form, Convert convert) {
    const ScaledState &state = display->scaledState;
    const LONG width = box.width(), height = box.height();
    const ULONG bandRows = state.lineBufferSize / (ULONG(width) * sizeof(Out));
    if (bandRows < 1) return;
    const Stored *pixels = reinterpret_cast<const Stored *>(display->framebuffer.pixels);
    const ULONG *columns = state.xTable + box.left;
    const size_t rowBytes = size_t(width) * sizeof(Out);
    for (LONG done = 0; done < height;) {
        const LONG rows = LONG(std::min(ULONG(height - done), bandRows));
        Out *out = reinterpret_cast<Out *>(state.lineBuffer);
        for (LONG row = 0; row < rows; ++row, out += width) {
            const LONG j = box.top + done + row;
            if (row > 0 && state.yTable[j] == state.yTable[j - 1]) {
                std::memcpy(out, out - width, rowBytes);
                continue;
            }
            const Stored *source = pixels + state.yTable[j];
            for (LONG i = 0; i < width; ++i) out[i] = convert(source[columns[i]]);
        }
        writeBand(display, form, state.lineBuffer, display->marginLeft + box.left, display->marginTop + box.top + done,
                  width, rows);
        done += rows;
    }
}

template <typename Stored>
void scalePens(RenderTarget *display, const ViewBox &box) {
    UBYTE pens[256];
    penBytes(display, pens);
    scaleBox<Stored, UBYTE>(display, box, kBandPens,
                            [&pens](Stored v) { return pens[paletteIndexOf(v, sizeof(Stored))]; });
}

void scaleColours(RenderTarget *display, const ViewBox &box) {
    switch (display->framebuffer.bytesPerPixel) {
    case 1: scaleBox<UBYTE, UBYTE>(display, box, kBandTable, [](UBYTE v) { return v; }); break;
    case 2: scaleBox<UWORD, ULONG>(display, box, kBandWords, [](UWORD v) { return xrgbOf565(v); }); break;
    case 4: scaleBox<ULONG, ULONG>(display, box, kBandWords, [](ULONG v) { return v; }); break;
    default: break;
    }
}

}  // namespace

bool setUpScaled(RenderTarget *display) {
    freeScaled(display);
    const LONG viewWidth = display->viewWidth, viewHeight = display->viewHeight;
    const ULONG sourceWidth = display->framebuffer.width, sourceHeight = display->framebuffer.height;
    if (viewWidth < 1 || viewHeight < 1 || sourceWidth < 1 || sourceHeight < 1) return true;
    ScaledState &state = display->scaledState;
    state.xTable = static_cast<ULONG *>(allocClear(ULONG(viewWidth) * sizeof(ULONG)));
    state.yTable = static_cast<ULONG *>(allocClear(ULONG(viewHeight) * sizeof(ULONG)));
    if (state.xTable == nullptr || state.yTable == nullptr ||
        !allocLineBuffer(viewWidth, &state.lineBuffer, &state.lineBufferSize)) {
        freeScaled(display);
        return false;
    }
    for (LONG i = 0; i < viewWidth; ++i) state.xTable[i] = nearestColumn(ULONG(i), sourceWidth, ULONG(viewWidth));
    for (LONG j = 0; j < viewHeight; ++j)
        state.yTable[j] = nearestRowOffset(ULONG(j), sourceHeight, ULONG(viewHeight), sourceWidth);
    state.fit = fitOf(display);
    return true;
}

void freeScaled(RenderTarget *display) {
    ScaledState &state = display->scaledState;
    freeMemory(state.lineBuffer);
    freeMemory(state.xTable);
    freeMemory(state.yTable);
    state = ScaledState{};
}

void renderScaled(RenderTarget *display, LONG x, LONG y, LONG width, LONG height) {
    ViewBox box;
    if (!tablesFit(display) || !mapToView(display, x, y, width, height, display->trueColour == 0, &box)) return;
    if (display->trueColour != 0) {
        scaleColours(display, box);
        return;
    }
    switch (display->framebuffer.bytesPerPixel) {
    case 1: scalePens<UBYTE>(display, box); break;
    case 2: scalePens<UWORD>(display, box); break;
    case 4: scalePens<ULONG>(display, box); break;
    default: break;
    }
}

void fillScaled(RenderTarget *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue) {
    ViewBox box;
    if (width < 1 || height < 1 || !tablesFit(display) || !mapToView(display, x, y, width, height, false, &box)) return;
    fillWindowBox(display, display->marginLeft + box.left, display->marginTop + box.top, box.width(), box.height(),
                  storedValue);
    // The fill reaches a column and a row past the rectangle's image: its
    // edges drawn again show the neighbours there.
    renderScaled(display, x, y, 1, height);
    renderScaled(display, x + width - 1, y, 1, height);
    renderScaled(display, x, y, width, 1);
    renderScaled(display, x, y + height - 1, width, 1);
}
