// How a scaled view lines up with the framebuffer: the display rectangle a
// framebuffer rectangle touches, and the tables and spans the two scalers
// read. The whole framebuffer (W × H) fills the visible area (V × U).
#pragma once

#include "platform/exec_types.h"
#include "render/render_target.h"

// A rectangle of the visible area, corners inclusive, relative to its top left.
struct ViewBox {
    LONG left, top, right, bottom;
    LONG width() const { return right - left + 1; }
    LONG height() const { return bottom - top + 1; }
};

// The display rectangle to draw again when framebuffer rectangle (x, y, w, h)
// changed: its image, one column and one row wider, so that no display pixel
// reading a changed pixel is missed. roundTo32 widens the columns to whole
// groups of 32 (colour-mapped screens take those fastest). False when nothing
// of it is on the display.
[[nodiscard]] bool mapToView(const RenderTarget *display, LONG x, LONG y, LONG width, LONG height, bool roundTo32,
                             ViewBox *box);

// The sizes of the framebuffer and the visible area now, and whether tables
// made for fit still serve them.
ScaleFit fitOf(const RenderTarget *display);
bool stillFits(const ScaleFit &fit, const RenderTarget *display);

// The weight exponent of a source column covered by fraction/256.
constexpr ULONG shiftOf(LONG fraction) {
    return fraction > 191  ? 8
           : fraction > 95 ? 7
           : fraction > 47 ? 6
           : fraction > 15 ? 5
           : fraction > 7  ? 4
           : fraction > 3  ? 3
           : fraction > 1  ? 2
           : fraction == 1 ? 1
                           : 0;
}

// Nearest pixel: the source column of display column i, and (times
// sourceWidth) the pixel offset of display row j's source row.
ULONG nearestColumn(ULONG i, ULONG sourceSize, ULONG viewSize);
ULONG nearestRowOffset(ULONG j, ULONG sourceHeight, ULONG viewHeight, ULONG sourceWidth);

// The smooth span of display column (or row) i; rowStride 1 for columns,
// the framebuffer's width for rows (word 2 is then a pixel offset).
SmoothSpan smoothSpan(ULONG i, ULONG sourceSize, ULONG viewSize, ULONG rowStride);

// The sum of the weights 1 << s over the source block of two spans.
uint64_t blockWeightSum(const SmoothSpan &column, const SmoothSpan &row);

// The index of the colour-table entry closest to the colour, among the
// first count; ties keep the earlier entry.
ULONG nearestColour(const ULONG colourTable[256], ULONG count, ULONG red, ULONG green, ULONG blue);
