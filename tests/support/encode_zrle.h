// ZRLE on the server's side: a picture in 64 x 64 tiles, each coded as the
// caller asks, deflated through a stream that runs on across rectangles.
#pragma once

#include <vector>

#include "platform/exec_types.h"
#include "rfb/pixel_format.h"
#include "support/encode_zlib.h"
#include "support/wire_picture.h"

enum class ZrleTile {
    Raw,            // 0
    Solid,          // 1: the tile must be one colour
    SolidPalette,   // 129: the same, as a palette of one
    PackedPalette,  // 2-16 colours, 1, 2 or 4 bits per index
    PlainRle,       // 128
    PaletteRle,     // 130-255: at most 127 colours
};

// Bytes of one CPIXEL: three for a 32-bit true-colour format of depth 24 or
// less whose colours fit in the low or the high three bytes, else the pixel.
std::vector<UBYTE> compactPixelBytes(const PixelFormat &format, ULONG value);
// A run length: the length less 1 in bytes of 255 and a final byte below 255.
std::vector<UBYTE> runLengthBytes(ULONG length);

// The uncompressed tile data for picture, tile i coded as kinds[i % size].
std::vector<UBYTE> zrleTiles(const PixelFormat &format, const WirePicture &picture, const std::vector<ZrleTile> &kinds);
// A ZRLE rectangle's data: compressed length u32, then tiles deflated.
std::vector<UBYTE> zrleRectangle(Deflater &deflater, const std::vector<UBYTE> &tiles);
inline std::vector<UBYTE> encodeZrle(Deflater &deflater, const PixelFormat &format, const WirePicture &picture,
                                     const std::vector<ZrleTile> &kinds) {
    return zrleRectangle(deflater, zrleTiles(format, picture, kinds));
}
