// Hextile and ZlibHex on the server's side: a picture in 16 x 16 tiles, each
// coded as the caller asks.
#pragma once

#include <vector>

#include "platform/exec_types.h"
#include "rfb/pixel_format.h"
#include "support/encode_zlib.h"
#include "support/wire_picture.h"

enum class HextileTile {
    Raw,        // bit 0: the pixels
    Plain,      // background, foreground and subrectangles as needed
    ZlibRaw,    // bit 5: the pixels through the raw-tile stream
    ZlibPlain,  // bit 6: a plain tile's data through the hextile-tile stream
};

// The server's two ZlibHex streams.
struct HextileStreams {
    Deflater raw;
    Deflater tile;
};

// Encodes picture tile by tile in row order, tile i taking kinds[i % size].
// A plain tile takes its most common colour as background and covers the rest
// with subrectangles; it leaves out a background or foreground that carries
// over from the tiles before, and colours its subrectangles only when one
// foreground does not do. A plain tile that would need more than 255
// subrectangles is sent raw. streams is needed for the zlib kinds only.
std::vector<UBYTE> encodeHextile(const PixelFormat &format, const WirePicture &picture,
                                 const std::vector<HextileTile> &kinds, HextileStreams *streams = nullptr);
