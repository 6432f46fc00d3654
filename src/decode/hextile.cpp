// Hextile and ZlibHex: the rectangle in 16 x 16 tiles, each led by a
// subencoding byte. ZlibHex adds two tile kinds whose data is compressed
// through two connection-wide streams; a tile of either kind is accepted under
// either encoding number, since telling them apart would buy nothing.
#include <zlib.h>

#include <algorithm>

#include "decode/decoder_state.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/wire_integers.h"
#include "decode/zlib_streams.h"
#include "render/render.h"
#include "rfb/socket.h"
#include "rfb/status.h"
#include "shell/client_context.h"

namespace {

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

// The largest plain tile's data (background, foreground, count, 255 coloured
// subrectangles) and the largest raw tile both fit in this many bytes.
ULONG tileDataCapacity(ULONG n) { return 256 * (n + 2) + 9; }

// Compressed tile data must fit the read buffer; a server that claims more
// is not sending ZlibHex we can follow.
ULONG compressedTileCapacity(ULONG n) { return 2 * tileDataCapacity(n); }

struct Tile {
    LONG x, y;  // framebuffer position
    LONG width, height;
};

// The colours carried from tile to tile within one rectangle, as stored values.
struct TileColours {
    ULONG background;
    ULONG foreground;
};

// Where a plain tile's bytes come from: the connection, or the inflated data
// of a zlib tile (then every take is checked against what inflate produced).
struct TileSource {
    ClientContext *context;
    UBYTE *readArea;        // connection bytes land here
    const UBYTE *next;      // inflated bytes, or none for the connection
    const UBYTE *end;
};

[[nodiscard]] LONG take(TileSource *source, ULONG length, const UBYTE **bytes) {
    if (source->next == nullptr) {
        const LONG status = readExactly(source->context, source->readArea, length);
        if (status > 0) *bytes = source->readArea;
        return status;
    }
    if (static_cast<size_t>(source->end - source->next) < length) return kStatusCorruptedData;
    *bytes = source->next;
    source->next += length;
    return kStatusOk;
}

[[nodiscard]] LONG takePixel(TileSource *source, const Framebuffer *framebuffer, ULONG *stored) {
    const ULONG n = framebuffer->wireBytesPerPixel;
    const UBYTE *bytes = nullptr;
    const LONG status = take(source, n, &bytes);
    if (status <= 0) return status;
    ULONG value = 0;
    parsePixel(n, framebuffer->format->bigEndian != 0, bytes, &value);
    *stored = convertPixel(framebuffer, value, n);
    return status;
}

[[nodiscard]] LONG decodeSubrects(TileSource *source, Framebuffer *framebuffer, const Tile &tile, UBYTE subencoding,
                                  TileColours *colours) {
    const UBYTE *countByte = nullptr;
    LONG status = take(source, 1, &countByte);
    if (status <= 0) return status;
    const ULONG count = *countByte;
    const bool coloured = (subencoding & kTileSubrectsColoured) != 0;
    const ULONG n = framebuffer->wireBytesPerPixel;
    const ULONG each = coloured ? n + 2 : 2;
    const UBYTE *bytes = nullptr;
    status = take(source, count * each, &bytes);
    if (status <= 0) return status;

    const bool bigEndian = framebuffer->format->bigEndian != 0;
    for (ULONG i = 0; i < count; ++i) {
        if (coloured) {
            ULONG value = 0;
            bytes = parsePixel(n, bigEndian, bytes, &value);
            colours->foreground = convertPixel(framebuffer, value, n);
        }
        const UBYTE xy = bytes[0];
        const UBYTE wh = bytes[1];
        bytes += 2;
        // Not cut to the tile: a subrectangle goes where its bytes say, as
        // long as that is inside the framebuffer.
        const LONG subX = tile.x + (xy >> 4);
        const LONG subY = tile.y + (xy & 15);
        const LONG subWidth = (wh >> 4) + 1;
        const LONG subHeight = (wh & 15) + 1;
        if (!rectangleInside(framebuffer, subX, subY, subWidth, subHeight)) return kStatusCorruptedData;
        fillRect(framebuffer, subX, subY, subWidth, subHeight, colours->foreground);
    }
    return status;
}

[[nodiscard]] LONG decodePlainTile(TileSource *source, Framebuffer *framebuffer, const Tile &tile, UBYTE subencoding,
                                   TileColours *colours) {
    LONG status = kStatusOk;
    if (subencoding & kTileBackgroundSpecified) status = takePixel(source, framebuffer, &colours->background);
    if (status > 0 && (subencoding & kTileForegroundSpecified))
        status = takePixel(source, framebuffer, &colours->foreground);
    // Even when a colour read failed the tile shows the background held now.
    fillRect(framebuffer, tile.x, tile.y, tile.width, tile.height, colours->background);
    if (status > 0 && (subencoding & kTileAnySubrects))
        status = decodeSubrects(source, framebuffer, tile, subencoding, colours);
    return status;
}

[[nodiscard]] LONG decodeRawTile(ClientContext *context, Framebuffer *framebuffer, const Tile &tile) {
    const ULONG n = framebuffer->wireBytesPerPixel;
    const ULONG count = static_cast<ULONG>(tile.width * tile.height);
    const LONG status = readExactly(context, context->decodeBuffer, count * n);
    if (status <= 0) return status;
    convertRun(framebuffer, context->decodeBuffer, n, framebuffer->format->bigEndian != 0, count);
    putRect(framebuffer, context->decodeBuffer, n, tile.x, tile.y, tile.width, tile.height);
    return status;
}

// Reads a zlib tile's length and data and inflates it into the decode buffer.
[[nodiscard]] LONG inflateTile(ClientContext *context, ZStream *stream, ULONG room, ULONG *produced) {
    const ULONG n = context->display.framebuffer.wireBytesPerPixel;
    UBYTE lengthBytes[2];
    LONG status = readExactly(context, lengthBytes, 2);
    if (status <= 0) return status;
    const ULONG length = wireU16(lengthBytes);
    if (length > compressedTileCapacity(n)) return kStatusCorruptedData;
    status = readExactly(context, context->readBuffer, length);
    if (status <= 0) return status;
    *produced = 0;
    if (length == 0) return status;  // a tile with no data needs no inflate (zlib would call it an error)
    // A tile that does not inflate leaves the stream unusable for every later
    // tile, so it ends the connection rather than being skipped.
    if (inflateInto(stream, context->readBuffer, length, context->decodeBuffer, room, produced) != Z_OK)
        return kStatusCorruptedData;
    return status;
}

[[nodiscard]] LONG decodeZlibRawTile(ClientContext *context, Framebuffer *framebuffer, const Tile &tile) {
    const ULONG n = framebuffer->wireBytesPerPixel;
    const ULONG count = static_cast<ULONG>(tile.width * tile.height);
    ULONG produced = 0;
    const LONG status = inflateTile(context, &context->decoders->zlibHexRaw, count * n, &produced);
    if (status <= 0) return status;
    if (produced != count * n) return kStatusCorruptedData;
    convertRun(framebuffer, context->decodeBuffer, n, framebuffer->format->bigEndian != 0, count);
    putRect(framebuffer, context->decodeBuffer, n, tile.x, tile.y, tile.width, tile.height);
    return status;
}

[[nodiscard]] LONG decodeZlibHextileTile(ClientContext *context, Framebuffer *framebuffer, const Tile &tile,
                                         UBYTE subencoding, TileColours *colours) {
    // Room for the largest plain tile's data: a server may code a small tile
    // less compactly than raw, and any room it does not fill costs nothing.
    ULONG produced = 0;
    LONG status = inflateTile(context, &context->decoders->zlibHexTile, context->decodeBufferCapacity, &produced);
    if (status <= 0) return status;
    TileSource source{context, nullptr, context->decodeBuffer, context->decodeBuffer + produced};
    const LONG tileStatus = decodePlainTile(&source, framebuffer, tile, subencoding, colours);
    return tileStatus <= 0 ? tileStatus : status;
}

[[nodiscard]] LONG decodeTile(ClientContext *context, const Tile &tile, TileColours *colours) {
    Framebuffer *framebuffer = &context->display.framebuffer;
    UBYTE subencoding = 0;
    const LONG status = readExactly(context, &subencoding, 1);
    if (status <= 0) return status;
    if (subencoding & kTileRaw) return decodeRawTile(context, framebuffer, tile);
    if (subencoding & kTileZlibRaw) return decodeZlibRawTile(context, framebuffer, tile);
    if (subencoding & kTileZlibHextile) return decodeZlibHextileTile(context, framebuffer, tile, subencoding, colours);
    TileSource source{context, context->decodeBuffer, nullptr, nullptr};
    return decodePlainTile(&source, framebuffer, tile, subencoding, colours);
}

}  // namespace

LONG decodeHextile(ClientContext *context, LONG x, LONG y, LONG width, LONG height, bool /*zlibVariant*/) {
    const ULONG n = context->display.framebuffer.wireBytesPerPixel;
    if (!ensureScratch(context, compressedTileCapacity(n), tileDataCapacity(n))) return kStatusNoMemory;
    TileColours colours{0, 0};
    LONG status = kStatusOk;
    for (LONG tileY = 0; tileY < height && status > 0; tileY += kTileSize) {
        const LONG tileHeight = std::min(kTileSize, height - tileY);
        for (LONG tileX = 0; tileX < width && status > 0; tileX += kTileSize) {
            const Tile tile{x + tileX, y + tileY, std::min(kTileSize, width - tileX), tileHeight};
            status = decodeTile(context, tile, &colours);
        }
        // The display follows one row of tiles at a time, also up to a failure.
        renderRect(&context->display, x, y + tileY, width, tileHeight);
    }
    return status;
}
