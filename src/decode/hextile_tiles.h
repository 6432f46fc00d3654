// What a Hextile (and ZlibHex) tile's subencoding byte says, for the decoder
// and for the reader that takes a rectangle's bytes ahead of it.
#pragma once

#include "platform/exec_types.h"

constexpr LONG kTileSize = 16;

enum : UBYTE {
    kTileRaw = 1,
    kTileBackgroundSpecified = 2,
    kTileForegroundSpecified = 4,
    kTileAnySubrects = 8,
    kTileSubrectsColoured = 16,
    kTileZlibRaw = 32,
    kTileZlibHextile = 64,
};

// Compressed tile data beyond twice the largest plain tile's data (background,
// foreground, count, 255 coloured subrectangles) is not ZlibHex we can follow.
inline ULONG compressedTileCapacity(ULONG n) { return 2 * (256 * (n + 2) + 9); }
