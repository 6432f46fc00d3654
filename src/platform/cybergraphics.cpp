#include <algorithm>
#include <cstring>

#include "graphics_clip.h"
#include "pixel_rows.h"
#include "pixel_runs.h"

namespace {

// A source rectangle clipped to the destination bitmap: the first source
// byte of its top row, and where it lands.
struct SourceRun {
    const UBYTE *first;
    ClippedBox box;
};

bool clipSource(BitMap *bitMap, const void *source, UWORD sourceX, UWORD sourceY, ULONG sourceModulo,
                size_t bytesPerPixel, UWORD destinationX, UWORD destinationY, UWORD sizeX, UWORD sizeY,
                SourceRun *run) {
    if (source == nullptr || !clipToBitMap(bitMap, destinationX, destinationY, sizeX, sizeY, &run->box)) return false;
    run->first = static_cast<const UBYTE *>(source) + (size_t{sourceY} + run->box.skipY) * sourceModulo +
                 (size_t{sourceX} + run->box.skipX) * bytesPerPixel;
    return true;
}

ULONG pixelCount(const ClippedBox &box) { return static_cast<ULONG>(box.width) * static_cast<ULONG>(box.height); }

}  // namespace

ULONG GetCyberMapAttr(const BitMap *bitMap, ULONG attribute) {
    if (bitMap == nullptr) return 0;
    switch (attribute) {
    case CYBRMATTR_XMOD: return bitMap->BytesPerRow;
    case CYBRMATTR_BPPIX: return isTrueColour(bitMap) ? 4 : 1;
    case CYBRMATTR_PIXFMT: return bitMap->PixelFormat;
    case CYBRMATTR_WIDTH: return bitMap->Width;
    case CYBRMATTR_HEIGHT: return bitMap->Rows;
    case CYBRMATTR_DEPTH: return bitMap->Depth;
    case CYBRMATTR_ISCYBERGFX: return TRUE;
    case CYBRMATTR_ISLINEARMEM: return TRUE;
    default: return 0;
    }
}

ULONG WritePixelArray(const void *source, UWORD sourceX, UWORD sourceY, ULONG sourceModulo, RastPort *rastPort,
                      UWORD destinationX, UWORD destinationY, UWORD sizeX, UWORD sizeY, UBYTE sourceFormat) {
    BitMap *bitMap = drawableBitMap(rastPort);
    if (bitMap == nullptr) return 0;
    const bool trueColour = isTrueColour(bitMap);
    if (sourceFormat != RECTFMT_ARGB && sourceFormat != RECTFMT_LUT8 && sourceFormat != RECTFMT_RGB16) return 0;
    if (sourceFormat != RECTFMT_LUT8 && !trueColour) return 0;
    const size_t bytesPerPixel = sourceFormat == RECTFMT_ARGB ? 4 : sourceFormat == RECTFMT_RGB16 ? 2 : 1;
    SourceRun run;
    if (!clipSource(bitMap, source, sourceX, sourceY, sourceModulo, bytesPerPixel, destinationX, destinationY, sizeX,
                    sizeY, &run))
        return 0;
    const ClippedBox &box = run.box;
    const size_t width = static_cast<size_t>(box.width), rows = static_cast<size_t>(box.height);
    UBYTE *const first = pixelRow(bitMap, box.y) + box.x * (trueColour ? 4 : 1);
    if (!trueColour) {
        // Pens into a colour-mapped bitmap, as they are.
        for (size_t row = 0; row < rows; ++row)
            std::memcpy(first + row * bitMap->BytesPerRow, run.first + row * sourceModulo, width);
    } else if (sourceFormat == RECTFMT_LUT8) {
        ULONG palette[256];
        bitMapPalette(bitMap, palette);
        lookUpPixelRows(run.first, sourceModulo, first, bitMap->BytesPerRow, width, rows, palette);
    } else if (sourceFormat == RECTFMT_RGB16) {
        widenRgb16Rows(run.first, sourceModulo, first, bitMap->BytesPerRow, width, rows);
    } else {
        // Native words: the alpha byte carries nothing for the display.
        maskWordRows(run.first, sourceModulo, first, bitMap->BytesPerRow, width, rows, 0x00FFFFFFUL);
    }
    markDamage(bitMap, box);
    return pixelCount(box);
}

LONG WriteLUTPixelArray(const void *source, UWORD sourceX, UWORD sourceY, ULONG sourceModulo, RastPort *rastPort,
                        const void *colourTable, UWORD destinationX, UWORD destinationY, UWORD sizeX, UWORD sizeY,
                        UBYTE colourTableFormat) {
    BitMap *bitMap = drawableBitMap(rastPort);
    if (bitMap == nullptr || !isTrueColour(bitMap) || colourTable == nullptr || colourTableFormat != CTABFMT_XRGB8)
        return 0;
    SourceRun run;
    if (!clipSource(bitMap, source, sourceX, sourceY, sourceModulo, 1, destinationX, destinationY, sizeX, sizeY, &run))
        return 0;
    ULONG table[256];
    std::memcpy(table, colourTable, sizeof table);
    for (ULONG &colour : table) colour &= 0x00FFFFFFUL;
    const ClippedBox &box = run.box;
    lookUpPixelRows(run.first, sourceModulo, trueColourRow(bitMap, box.y) + box.x, bitMap->BytesPerRow,
                    static_cast<size_t>(box.width), static_cast<size_t>(box.height), table);
    markDamage(bitMap, box);
    return static_cast<LONG>(pixelCount(box));
}

ULONG FillPixelArray(RastPort *rastPort, UWORD destinationX, UWORD destinationY, UWORD sizeX, UWORD sizeY, ULONG argb) {
    BitMap *bitMap = drawableBitMap(rastPort);
    ClippedBox box;
    if (bitMap == nullptr || !isTrueColour(bitMap) ||
        !clipToBitMap(bitMap, destinationX, destinationY, sizeX, sizeY, &box))
        return 0;
    for (LONG row = 0; row < box.height; ++row)
        fillPixelRun<ULONG>(trueColourRow(bitMap, box.y + row) + box.x, static_cast<size_t>(box.width),
                            argb & 0x00FFFFFFUL);
    markDamage(bitMap, box);
    return pixelCount(box);
}

ULONG ReadRGBPixel(RastPort *rastPort, UWORD x, UWORD y) {
    return rastPort == nullptr ? 0 : bitMapColour(rastPort->BitMap, x, y);
}
