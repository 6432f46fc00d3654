// Hextile and ZlibHex: the rectangle in 16 x 16 tiles, each led by a
// subencoding byte. ZlibHex adds two tile kinds whose data is compressed
// through two connection-wide streams; a tile of either kind is accepted under
// either encoding number, since telling them apart would buy nothing.
#include <algorithm>

#include "decode/decoder_state.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/framebuffer_fill.h"
#include "decode/hextile_tiles.h"
#include "decode/inflate_source.h"
#include "decode/wire_rows.h"
#include "platform/masked_rows.h"
#include "rfb/socket.h"
#include "rfb/wire_integers.h"
#include "base/status.h"
#include "decode/decode_context.h"

namespace {

struct Tile {
    LONG x, y;  // framebuffer position
    LONG width, height;
    LONG right, bottom;  // where the tile's rectangle ends
};

// The colours carried from tile to tile within one rectangle, as stored values.
struct TileColours {
    ULONG background;
    ULONG foreground;
};

// Only the generic conversion costs a call.
inline ULONG storedPixelAt(const Framebuffer *framebuffer, const UBYTE *bytes) {
    const ULONG n = framebuffer->wireBytesPerPixel;
    const ULONG value = wirePixelValue(bytes, n, framebuffer->format->bigEndian != 0);
    return framebuffer->conversionKind == kConvertGeneric ? convertPixel(framebuffer, value, n) : value;
}

[[nodiscard]] LONG decodeSubrects(ByteSource *in, Framebuffer *framebuffer, const Tile &tile, UBYTE subencoding,
                                  TileColours *colours) {
    const ULONG count = takeU8(in);
    const bool coloured = (subencoding & kTileSubrectsColoured) != 0;
    const ULONG n = framebuffer->wireBytesPerPixel;
    const ULONG each = coloured ? n + 2 : 2;
    const LONG status = ensureBytes(in, count * each);
    if (status <= 0) return status;
    const UBYTE *bytes = takeBytes(in, count * each);
    // Checked inside the framebuffer and cut to the rectangle (which is
    // inside it): filled without a second check.
    const bool drawn = drawableFramebuffer(framebuffer);
    // Rows short enough for one masked store each go so: a subrectangle's
    // width then costs no branch.
    const bool masked = drawn && maskedRowsAvailable();
    const size_t stride = drawn ? storedRowBytes(framebuffer) : 0;
    for (ULONG i = 0; i < count; ++i) {
        if (coloured) {
            colours->foreground = storedPixelAt(framebuffer, bytes);
            bytes += n;
        }
        const UBYTE xy = bytes[0];
        const UBYTE wh = bytes[1];
        bytes += 2;
        // Not cut to the tile: a subrectangle goes where its bytes say, as
        // long as that is inside the framebuffer (the tiles after it paint
        // over what it covers of them). Past the rectangle it is cut: only the
        // rectangle is shown as changed.
        const LONG subX = tile.x + (xy >> 4);
        const LONG subY = tile.y + (xy & 15);
        const LONG subWidth = (wh >> 4) + 1;
        const LONG subHeight = (wh & 15) + 1;
        if (!rectangleInside(framebuffer, subX, subY, subWidth, subHeight)) return kStatusCorruptedData;
        if (!drawn) continue;
        const LONG width = std::min(subWidth, tile.right - subX), height = std::min(subHeight, tile.bottom - subY);
        const size_t rowBytes = static_cast<size_t>(width) * framebuffer->bytesPerPixel;
        if (masked && width > 0 && height > 0 && rowBytes <= kLongestMaskedRow)
            fillMaskedRows(storedPixelAddress(framebuffer, subX, subY), stride, height, rowBytes, colours->foreground,
                           framebuffer->bytesPerPixel);
        else
            fillRectInside(framebuffer, subX, subY, width, height, colours->foreground);
    }
    return kStatusOk;
}

// A plain tile from in: the connection, or the inflated data of a zlib tile.
// The colours and the count byte are checked for in one go.
[[nodiscard]] LONG decodePlainTile(ByteSource *in, Framebuffer *framebuffer, const Tile &tile, UBYTE subencoding,
                                   TileColours *colours) {
    const ULONG n = framebuffer->wireBytesPerPixel;
    const bool background = (subencoding & kTileBackgroundSpecified) != 0;
    const bool foreground = (subencoding & kTileForegroundSpecified) != 0;
    const bool subrects = (subencoding & kTileAnySubrects) != 0;
    const ULONG head = (background ? n : 0) + (foreground ? n : 0) + (subrects ? 1 : 0);
    const LONG status = ensureBytes(in, head);
    if (status <= 0) {
        // Even when a colour did not come the tile shows the background held
        // now, a background that did come included.
        if (background && bytesAvailable(in) >= n) colours->background = storedPixelAt(framebuffer, in->next);
        fillRect(framebuffer, tile.x, tile.y, tile.width, tile.height, colours->background);
        return status;
    }
    if (background) colours->background = storedPixelAt(framebuffer, takeBytes(in, n));
    if (foreground) colours->foreground = storedPixelAt(framebuffer, takeBytes(in, n));
    fillRect(framebuffer, tile.x, tile.y, tile.width, tile.height, colours->background);
    if (subrects) return decodeSubrects(in, framebuffer, tile, subencoding, colours);
    return kStatusOk;
}

[[nodiscard]] LONG decodeRawTile(ByteSource *in, Framebuffer *framebuffer, const Tile &tile) {
    // A tile is at most 16 x 16 pixels: one take, converted where it lies.
    return putWireRows(in, framebuffer, framebuffer->wireBytesPerPixel, framebuffer->format->bigEndian != 0,
                       kConvertWirePixels, tile.x, tile.y, tile.width, tile.height);
}

// A zlib tile: its length, then that many bytes of the given stream, read as
// a raw tile or as a plain tile's data. A tile that does not inflate leaves
// the stream unusable for every later tile, so it ends the connection rather
// than being skipped; the bytes it does not use are dropped.
[[nodiscard]] LONG decodeZlibTile(DecodeContext *context, ByteSource *in, ZStream *stream, const Tile &tile,
                                  UBYTE subencoding, TileColours *colours) {
    Framebuffer *framebuffer = context->framebuffer;
    LONG status = ensureBytes(in, 2);
    if (status <= 0) return status;
    const ULONG length = takeU16(in);
    if (length > compressedTileCapacity(framebuffer->wireBytesPerPixel)) return kStatusCorruptedData;
    DecoderState *state = context->decoders;
    InflateSource inflater;
    openInflateSource(&inflater, stream, in, length, state->inflated, kInflateBufferSize, kInflateOkOnly);
    if (subencoding & kTileZlibRaw) {
        status = decodeRawTile(&inflater.source, framebuffer, tile);
    } else {
        status = decodePlainTile(&inflater.source, framebuffer, tile, subencoding, colours);
    }
    const LONG finished = finishInflate(&inflater);
    return status <= 0 ? status : finished;
}

[[nodiscard]] LONG decodeTile(DecodeContext *context, ByteSource *in, const Tile &tile, TileColours *colours) {
    Framebuffer *framebuffer = context->framebuffer;
    const LONG status = ensureBytes(in, 1);
    if (status <= 0) return status;
    const UBYTE subencoding = takeU8(in);
    if (subencoding & kTileRaw) return decodeRawTile(in, framebuffer, tile);
    if (subencoding & (kTileZlibRaw | kTileZlibHextile)) {
        // The two streams come from connection set-up.
        if (context->decoders == nullptr) return kStatusNoMemory;
        ZStream *stream = (subencoding & kTileZlibRaw) ? &context->decoders->zlibHexRaw : &context->decoders->zlibHexTile;
        return decodeZlibTile(context, in, stream, tile, subencoding, colours);
    }
    return decodePlainTile(in, framebuffer, tile, subencoding, colours);
}

}  // namespace

LONG decodeHextile(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height,
                   bool /*zlibVariant*/) {
    TileColours colours{0, 0};
    LONG status = kStatusOk;
    for (LONG tileY = 0; tileY < height && status > 0; tileY += kTileSize) {
        const LONG tileHeight = std::min(kTileSize, height - tileY);
        for (LONG tileX = 0; tileX < width && status > 0; tileX += kTileSize) {
            const Tile tile{x + tileX, y + tileY, std::min(kTileSize, width - tileX), tileHeight, x + width, y + height};
            status = decodeTile(context, in, tile, &colours);
        }
        // The display follows one row of tiles at a time, also up to a failure.
        showChanged(context, x, y + tileY, width, tileHeight);
    }
    return status;
}
