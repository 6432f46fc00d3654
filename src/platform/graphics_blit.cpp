#include <cstring>

#include "graphics_clip.h"

namespace {

constexpr ULONG kPlainCopy = 0xC0;

// The minterm's upper four bits give the result for each pair of source (B)
// and destination (C) bits; the A channel is always on.
ULONG combine(ULONG minterm, ULONG b, ULONG c) {
    ULONG result = 0;
    if (minterm & 0x80) result |= b & c;
    if (minterm & 0x40) result |= b & ~c;
    if (minterm & 0x20) result |= ~b & c;
    if (minterm & 0x10) result |= ~b & ~c;
    return result;
}

ULONG valueMask(const BitMap *bitMap) {
    return isTrueColour(bitMap) ? 0x00FFFFFFUL : (1UL << bitMap->Depth) - 1;
}

ULONG readValue(const BitMap *bitMap, LONG x, LONG y) {
    return isTrueColour(bitMap) ? trueColourRow(bitMap, y)[x] : pixelRow(bitMap, y)[x];
}

void writeValue(BitMap *bitMap, LONG x, LONG y, ULONG value) {
    if (isTrueColour(bitMap))
        trueColourRow(bitMap, y)[x] = value;
    else
        pixelRow(bitMap, y)[x] = static_cast<UBYTE>(value);
}

}  // namespace

void ClipBlit(RastPort *source, LONG sourceX, LONG sourceY, RastPort *destination, LONG destinationX,
              LONG destinationY, LONG sizeX, LONG sizeY, ULONG minterm) {
    BitMap *from = drawableBitMap(source);
    BitMap *to = drawableBitMap(destination);
    if (from == nullptr || to == nullptr || (isTrueColour(from) && !isTrueColour(to))) return;

    // Clip against both bitmaps, moving the other corner by what each clip cut off.
    ClippedBox inSource;
    ClippedBox box;
    if (!clipToBitMap(from, sourceX, sourceY, sizeX, sizeY, &inSource)) return;
    if (!clipToBitMap(to, int64_t{destinationX} + inSource.skipX, int64_t{destinationY} + inSource.skipY,
                      inSource.width, inSource.height, &box))
        return;
    const LONG fromX = inSource.x + box.skipX;
    const LONG fromY = inSource.y + box.skipY;

    // Within one bitmap the boxes may overlap: walk away from the side being written.
    const bool upwards = from == to && box.y > fromY;
    const bool leftwards = from == to && box.x > fromX;
    const bool convert = isTrueColour(to) && !isTrueColour(from);
    const ULONG mask = valueMask(to);
    const size_t bytesPerPixel = isTrueColour(to) ? 4 : 1;

    for (LONG step = 0; step < box.height; ++step) {
        const LONG row = upwards ? box.height - 1 - step : step;
        if (minterm == kPlainCopy && !convert) {
            std::memmove(pixelRow(to, box.y + row) + box.x * bytesPerPixel,
                         pixelRow(from, fromY + row) + fromX * bytesPerPixel, box.width * bytesPerPixel);
            continue;
        }
        for (LONG across = 0; across < box.width; ++across) {
            const LONG column = leftwards ? box.width - 1 - across : across;
            ULONG value = readValue(from, fromX + column, fromY + row);
            if (convert) value = penColour(from, value);
            const ULONG old = readValue(to, box.x + column, box.y + row);
            writeValue(to, box.x + column, box.y + row, combine(minterm, value, old) & mask);
        }
    }
    markDamage(to, box);
}
