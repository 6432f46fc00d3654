#include <algorithm>
#include <cstring>

#include "graphics_clip.h"
#include "pixel_runs.h"

void InitRastPort(RastPort *rastPort) {
    if (rastPort == nullptr) return;
    std::memset(rastPort, 0, sizeof *rastPort);
    rastPort->FgPen = 0xFF;
    rastPort->BgPen = 0;
    rastPort->DrawMode = JAM2;
}

void SetAPen(RastPort *rastPort, ULONG pen) {
    if (rastPort != nullptr) rastPort->FgPen = static_cast<UBYTE>(pen);
}

namespace {

// A row of the area pattern: set bits the A pen, clear ones the B pen (JAM2)
// or left alone (JAM1). The pattern repeats from the bitmap's origin.
void patternRow(BitMap *bitMap, const RastPort *rastPort, LONG y, LONG x0, LONG width) {
    const LONG rows = LONG{1} << std::clamp<BYTE>(rastPort->AreaPtSz, 0, 8);
    const UWORD bits = rastPort->AreaPtrn[y % rows];
    const bool jam2 = (rastPort->DrawMode & JAM2) != 0;
    for (LONG x = x0; x < x0 + width; ++x) {
        const bool set = (bits & (0x8000U >> (x % 16))) != 0;
        if (!set && !jam2) continue;
        const UBYTE pen = set ? rastPort->FgPen : rastPort->BgPen;
        if (isTrueColour(bitMap)) {
            trueColourRow(bitMap, y)[x] = penColour(bitMap, pen);
        } else {
            pixelRow(bitMap, y)[x] = pen;
        }
    }
}

}  // namespace

void RectFill(RastPort *rastPort, LONG xMin, LONG yMin, LONG xMax, LONG yMax) {
    BitMap *bitMap = drawableBitMap(rastPort);
    ClippedBox box;
    if (bitMap == nullptr ||
        !clipToBitMap(bitMap, xMin, yMin, int64_t{xMax} - xMin + 1, int64_t{yMax} - yMin + 1, &box))
        return;
    if (rastPort->AreaPtrn != nullptr) {
        for (LONG row = 0; row < box.height; ++row) patternRow(bitMap, rastPort, box.y + row, box.x, box.width);
    } else if (isTrueColour(bitMap)) {
        const ULONG colour = penColour(bitMap, rastPort->FgPen);
        for (LONG row = 0; row < box.height; ++row)
            fillPixelRun<ULONG>(trueColourRow(bitMap, box.y + row) + box.x, static_cast<size_t>(box.width), colour);
    } else {
        for (LONG row = 0; row < box.height; ++row)
            std::memset(pixelRow(bitMap, box.y + row) + box.x, rastPort->FgPen, static_cast<size_t>(box.width));
    }
    markDamage(bitMap, box);
}

void WriteChunkyPixels(RastPort *rastPort, ULONG xStart, ULONG yStart, ULONG xStop, ULONG yStop, const UBYTE *array,
                       LONG bytesPerRow) {
    BitMap *bitMap = drawableBitMap(rastPort);
    ClippedBox box;
    if (bitMap == nullptr || array == nullptr ||
        !clipToBitMap(bitMap, xStart, yStart, int64_t{xStop} - xStart + 1, int64_t{yStop} - yStart + 1, &box))
        return;
    ULONG palette[256];
    if (isTrueColour(bitMap)) bitMapPalette(bitMap, palette);
    const size_t width = static_cast<size_t>(box.width);
    for (LONG row = 0; row < box.height; ++row) {
        const UBYTE *source = array + (int64_t{box.skipY} + row) * bytesPerRow + box.skipX;
        if (isTrueColour(bitMap)) {
            ULONG *target = trueColourRow(bitMap, box.y + row) + box.x;
            for (size_t column = 0; column < width; ++column) target[column] = palette[source[column]];
        } else {
            std::memcpy(pixelRow(bitMap, box.y + row) + box.x, source, static_cast<size_t>(box.width));
        }
    }
    markDamage(bitMap, box);
}

LONG ReadPixel(RastPort *rastPort, LONG x, LONG y) {
    BitMap *bitMap = drawableBitMap(rastPort);
    ClippedBox box;
    if (bitMap == nullptr || isTrueColour(bitMap) || !clipToBitMap(bitMap, x, y, 1, 1, &box))
        return -1;
    return pixelRow(bitMap, y)[x];
}
