#include <algorithm>
#include <cstring>

#include "exec.h"
#include "graphics_clip.h"

namespace {

constexpr UBYTE kOurFlags = BMF_DISPLAYABLE | BMF_INTERLEAVED | BMF_MINPLANES;

}  // namespace

BitMap *AllocBitMap(ULONG sizeX, ULONG sizeY, ULONG depth, ULONG flags, const BitMap *friendBitMap) {
    ULONG pixelFormat = depth > 8 ? PIXFMT_ARGB32 : PIXFMT_LUT8;
    if ((flags & BMF_MINPLANES) && friendBitMap != nullptr) {
        pixelFormat = friendBitMap->PixelFormat;
        depth = friendBitMap->Depth;
    }
    if (depth == 0) return nullptr;
    // The bitmap's size is the caller's to choose, so guard the arithmetic
    // rather than trust it: rows and the whole block must fit what we index with.
    const uint64_t bytesPerPixel = pixelFormat == PIXFMT_ARGB32 ? 4 : 1;
    const uint64_t bytesPerRow = uint64_t{sizeX} * bytesPerPixel;
    const uint64_t total = bytesPerRow * sizeY;
    if (sizeX > 0x7FFFFFFFUL || sizeY > 0x7FFFFFFFUL || total > 0xFFFFFFFFULL) return nullptr;

    auto *bitMap = static_cast<BitMap *>(AllocVec(sizeof(BitMap), MEMF_CLEAR));
    if (bitMap == nullptr) return nullptr;
    if (total > 0) {
        bitMap->Memory = static_cast<UBYTE *>(AllocVec(static_cast<ULONG>(total), MEMF_CLEAR));
        if (bitMap->Memory == nullptr) {
            FreeVec(bitMap);
            return nullptr;
        }
    }
    bitMap->BytesPerRow = static_cast<ULONG>(bytesPerRow);
    bitMap->Rows = sizeY;
    bitMap->Width = sizeX;
    bitMap->Flags = static_cast<UBYTE>(flags & kOurFlags);
    bitMap->PixelFormat = pixelFormat;
    bitMap->Depth = static_cast<UBYTE>(pixelFormat == PIXFMT_ARGB32 ? std::max<ULONG>(24, std::min<ULONG>(depth, 32))
                                                                    : depth);
    return bitMap;
}

void FreeBitMap(BitMap *bitMap) {
    if (bitMap == nullptr) return;
    FreeVec(bitMap->Memory);
    FreeVec(bitMap);
}

ULONG GetBitMapAttr(const BitMap *bitMap, ULONG attribute) {
    if (bitMap == nullptr) return 0;
    switch (attribute) {
    case BMA_HEIGHT: return bitMap->Rows;
    case BMA_DEPTH: return bitMap->Depth;
    case BMA_WIDTH: return bitMap->Width;
    case BMA_FLAGS: return bitMap->Flags;
    default: return 0;
    }
}

ULONG bitMapColour(const BitMap *bitMap, LONG x, LONG y) {
    ClippedBox box;
    if (bitMap == nullptr || bitMap->Memory == nullptr || !clipToBitMap(bitMap, x, y, 1, 1, &box))
        return 0;
    if (isTrueColour(bitMap)) return trueColourRow(bitMap, y)[x] & 0x00FFFFFFUL;
    return penColour(bitMap, pixelRow(bitMap, y)[x]);
}

void bitMapPalette(const BitMap *bitMap, ULONG colours[256]) {
    for (ULONG pen = 0; pen < 256; ++pen) colours[pen] = penColour(bitMap, pen);
}

bool clipToBitMap(const BitMap *bitMap, int64_t x, int64_t y, int64_t width, int64_t height, ClippedBox *box) {
    if (bitMap == nullptr || width <= 0 || height <= 0) return false;
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(x + width, bitMap->Width);
    const int64_t bottom = std::min<int64_t>(y + height, bitMap->Rows);
    if (right <= left || bottom <= top) return false;
    box->x = static_cast<LONG>(left);
    box->y = static_cast<LONG>(top);
    box->width = static_cast<LONG>(right - left);
    box->height = static_cast<LONG>(bottom - top);
    box->skipX = static_cast<LONG>(left - x);
    box->skipY = static_cast<LONG>(top - y);
    return true;
}

ULONG penColour(const BitMap *bitMap, ULONG pen) {
    const ColorMap *colours = bitMap->Colors;
    if (colours == nullptr || pen >= colours->Count) return 0;
    return colours->ColorTable[pen];
}
