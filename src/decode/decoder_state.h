// The decoders' state for one connection: the inflate streams whose
// dictionaries run on from rectangle to rectangle, Tight's palette, the JPEG
// decompressor, and the fixed buffers that compressed data is inflated into.
// Connection set-up makes it (setUpDecoders), clean-up frees it; the client
// context holds it in between, and only the decoders look inside.
#pragma once

#include "decode/zlib_streams.h"
#include "platform/exec_types.h"

struct JpegDecompressor;

constexpr ULONG kTightStreamCount = 4;
// Room for the largest palette, so that any index byte finds an entry.
constexpr ULONG kTightPaletteEntries = 256;
// Inflated bytes are produced into this much room as a decoder reads them.
constexpr ULONG kInflateBufferSize = 32768;
// A ZRLE tile's widened pixels or index bytes: 64 x 64 pixels of 4 bytes.
constexpr ULONG kTileWorkSize = 64 * 64 * 4;

struct DecoderState {
    ZStream zlibRaw;
    ZStream zlibHexRaw;   // ZlibHex tiles compressed as raw pixels
    ZStream zlibHexTile;  // ZlibHex tiles compressed as Hextile data
    ZStream zrle;
    ZStream tight[kTightStreamCount];  // started on first use, ended by a reset
    // Tight's palette lasts from one palette rectangle to the next.
    ULONG tightPalette[kTightPaletteEntries];
    ULONG tightPaletteSize;
    JpegDecompressor *jpeg;
    UBYTE inflated[kInflateBufferSize];
    UBYTE tileWork[kTileWorkSize];
};
