// What the graphics and cybergraphics calls share: clipping a box to a bitmap,
// the addresses of its pixels, the colour of a pen, and the damage box.
#pragma once

#include <cstdint>

#include "cybergraphics.h"
#include "graphics.h"

// A box inside a bitmap, with how far its top-left corner moved inwards
// (what the caller skips of its source).
struct ClippedBox {
    LONG x, y, width, height;
    LONG skipX, skipY;
};

// The part of the box (any values, kept wide so that nothing overflows) that
// lies inside the bitmap; false when nothing does.
bool clipToBitMap(const BitMap *bitMap, int64_t x, int64_t y, int64_t width, int64_t height, ClippedBox *box);

inline bool isTrueColour(const BitMap *bitMap) { return bitMap->PixelFormat == PIXFMT_ARGB32; }

inline UBYTE *pixelRow(const BitMap *bitMap, LONG y) {
    return bitMap->Memory + static_cast<size_t>(y) * bitMap->BytesPerRow;
}

inline ULONG *trueColourRow(const BitMap *bitMap, LONG y) { return reinterpret_cast<ULONG *>(pixelRow(bitMap, y)); }

// 0x00RRGGBB of a pen through the bitmap's colour map; black without one.
ULONG penColour(const BitMap *bitMap, ULONG pen);

void markDamage(BitMap *bitMap, const ClippedBox &box);

// The bitmap a rastport draws into, or none when it cannot draw.
inline BitMap *drawableBitMap(RastPort *rastPort) {
    if (rastPort == nullptr || rastPort->BitMap == nullptr || rastPort->BitMap->Memory == nullptr) return nullptr;
    return rastPort->BitMap;
}
