#include "render/scale_geometry.h"

#include <algorithm>

namespace {

constexpr int64_t kPenColumn = 32;

int64_t roundDown(int64_t value) {
    return value >= 0 ? value / kPenColumn * kPenColumn : -((-value + kPenColumn - 1) / kPenColumn) * kPenColumn;
}

int64_t roundUp(int64_t value) { return -roundDown(-value); }

}  // namespace

bool mapToView(const RenderTarget *display, LONG x, LONG y, LONG width, LONG height, bool roundTo32, ViewBox *box) {
    const int64_t sourceWidth = display->framebuffer.width, sourceHeight = display->framebuffer.height;
    const int64_t viewWidth = display->viewWidth, viewHeight = display->viewHeight;
    if (sourceWidth < 1 || sourceHeight < 1 || viewWidth < 1 || viewHeight < 1) return false;
    int64_t x1 = int64_t{x} * viewWidth / sourceWidth;
    int64_t x2 = (int64_t{x} + width) * viewWidth / sourceWidth;
    const int64_t y1 = int64_t{y} * viewHeight / sourceHeight;
    const int64_t y2 = (int64_t{y} + height) * viewHeight / sourceHeight;
    if (roundTo32 && x1 <= x2) {
        x1 = roundDown(x1);
        x2 = roundUp(x2);
    }
    // Rectangles reaching out of the framebuffer are kept on the display too.
    box->left = static_cast<LONG>(std::max<int64_t>(x1, 0));
    box->top = static_cast<LONG>(std::max<int64_t>(y1, 0));
    box->right = static_cast<LONG>(std::min(x2, viewWidth - 1));
    box->bottom = static_cast<LONG>(std::min(y2, viewHeight - 1));
    return box->width() >= 1 && box->height() >= 1;
}

ScaleFit fitOf(const RenderTarget *display) {
    return {display->framebuffer.width, display->framebuffer.height, display->viewWidth, display->viewHeight};
}

bool stillFits(const ScaleFit &fit, const RenderTarget *display) {
    const ScaleFit now = fitOf(display);
    return fit.sourceWidth == now.sourceWidth && fit.sourceHeight == now.sourceHeight &&
           fit.viewWidth == now.viewWidth && fit.viewHeight == now.viewHeight;
}

ULONG nearestColumn(ULONG i, ULONG sourceSize, ULONG viewSize) {
    return static_cast<ULONG>(uint64_t{i} * sourceSize / viewSize);
}

ULONG nearestRowOffset(ULONG j, ULONG sourceHeight, ULONG viewHeight, ULONG sourceWidth) {
    return nearestColumn(j, sourceHeight, viewHeight) * sourceWidth;
}

SmoothSpan smoothSpan(ULONG i, ULONG sourceSize, ULONG viewSize, ULONG rowStride) {
    const uint64_t start = uint64_t{i} * sourceSize * 256 / viewSize;
    const uint64_t end = (uint64_t{i} + 1) * sourceSize * 256 / viewSize;
    // Enlarged more than 256 times, a span can start and end on one boundary:
    // it still shows the source column it starts in.
    const ULONG count = std::max<ULONG>(static_cast<ULONG>(((end + 255) >> 8) - (start >> 8)), 1);
    return {count, shiftOf(static_cast<LONG>(256 - (start & 255))), static_cast<ULONG>((start >> 8) * rowStride)};
}

uint64_t blockWeightSum(const SmoothSpan &column, const SmoothSpan &row) {
    const ULONG fx = column.firstWeight, fy = row.firstWeight;
    const uint64_t firstRow = (uint64_t{1} << ((fx * fy) >> 3)) + uint64_t{column.count - 1} * (uint64_t{1} << fy);
    const uint64_t otherRow = (uint64_t{1} << fx) + uint64_t{column.count - 1} * 256;
    return firstRow + uint64_t{row.count - 1} * otherRow;
}

ULONG nearestColour(const ULONG colourTable[256], ULONG count, ULONG red, ULONG green, ULONG blue) {
    count = std::min<ULONG>(count, 256);
    LONG best = 3 * 255 * 255;
    ULONG result = 0;
    for (ULONG i = 0; i < count; ++i) {
        const ULONG entry = colourTable[i];
        const LONG db = LONG(blue) - LONG(entry & 0xFF);
        const LONG blueDistance = db * db;
        if (blueDistance > best) continue;
        const LONG dg = LONG(green) - LONG((entry >> 8) & 0xFF);
        const LONG blueGreen = blueDistance + dg * dg;
        if (blueGreen > best) continue;
        const LONG dr = LONG(red) - LONG((entry >> 16) & 0xFF);
        const LONG distance = blueGreen + dr * dr;
        if (distance < best) {
            best = distance;
            result = i;
        }
    }
    return result;
}
