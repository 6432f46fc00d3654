// ZRLE: one block of the connection's ZRLE stream per rectangle; inflated it
// is a run of 64 x 64 tiles, each raw, solid, packed palette, plain run-length
// or palette run-length. Every take from the inflated bytes is checked, and
// every run against its tile, so a tile that claims more than it has is
// corrupted data.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "decode/compressed_block.h"
#include "decode/decoder_state.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/zlib_streams.h"
#include "render/render.h"
#include "rfb/status.h"
#include "shell/client_context.h"

namespace {

constexpr LONG kTileSize = 64;
constexpr ULONG kDecodeSlack = 385;  // extra inflate room beyond the raw size

// How a pixel is written inside ZRLE data. A 32-bit true-colour format whose
// colours fit in three of its four bytes sends only those three (a CPIXEL).
struct CompactPixel {
    ULONG bytes;     // 1 to 4
    bool bigEndian;
    bool highBytes;  // the three bytes are the upper ones of the pixel
};

CompactPixel compactPixelOf(const Framebuffer *framebuffer) {
    const PixelFormat &format = *framebuffer->format;
    CompactPixel compact{framebuffer->wireBytesPerPixel, format.bigEndian != 0, false};
    if (format.trueColour == 0 || format.bitsPerPixel != 32 || format.depth > 24) return compact;
    auto field = [](ULONG maximum, ULONG shift) -> uint64_t { return shift < 40 ? uint64_t{maximum} << shift : ~0ULL; };
    const uint64_t bits = field(format.redMax, format.redShift) | field(format.greenMax, format.greenShift) |
                          field(format.blueMax, format.blueShift);
    if (bits <= 0xFFFFFFULL) {
        compact.bytes = 3;
    } else if (bits <= 0xFFFFFFFFULL && (bits & 0xFF) == 0) {
        compact.bytes = 3;
        compact.highBytes = true;
    }
    return compact;
}

// The inflated bytes still to be taken.
struct Cursor {
    UBYTE *next;
    UBYTE *end;
    size_t left() const { return static_cast<size_t>(end - next); }
};

struct Tile {
    LONG x, y;  // framebuffer position
    LONG width, height;
    ULONG pixels() const { return static_cast<ULONG>(width * height); }
};

struct TileContext {
    ClientContext *context;
    Framebuffer *framebuffer;
    CompactPixel compact;
    std::array<ULONG, 128> palette;  // stored values
};

[[nodiscard]] bool takeStoredPixel(TileContext *tiles, Cursor *cursor, ULONG *stored) {
    const CompactPixel &compact = tiles->compact;
    if (cursor->left() < compact.bytes) return false;
    ULONG value = 0;
    cursor->next = const_cast<UBYTE *>(parsePixel(compact.bytes, compact.bigEndian, cursor->next, &value));
    if (compact.highBytes) value <<= 8;
    *stored = convertPixel(tiles->framebuffer, value, tiles->framebuffer->wireBytesPerPixel);
    return true;
}

// 1 plus every byte, continuing while a byte is 255; a run that would pass
// the pixels left in the tile is refused before it can grow further.
[[nodiscard]] bool takeRunLength(Cursor *cursor, ULONG pixelsLeft, ULONG *run) {
    ULONG length = 1;
    for (;;) {
        if (cursor->left() < 1) return false;
        const UBYTE byte = *cursor->next++;
        length += byte;
        if (length > pixelsLeft) return false;
        if (byte != 255) break;
    }
    *run = length;
    return true;
}

[[nodiscard]] LONG decodeRawTile(TileContext *tiles, Cursor *cursor, const Tile &tile) {
    Framebuffer *framebuffer = tiles->framebuffer;
    const CompactPixel &compact = tiles->compact;
    const ULONG count = tile.pixels();
    if (cursor->left() < static_cast<size_t>(count) * compact.bytes) return kStatusCorruptedData;
    UBYTE *pixels = cursor->next;
    cursor->next += static_cast<size_t>(count) * compact.bytes;
    ULONG n = compact.bytes;
    if (compact.bytes != framebuffer->wireBytesPerPixel) {
        // Widen the three-byte pixels back to the four the format has, in the
        // read buffer (its compressed data is used up and it holds a tile).
        UBYTE *wide = tiles->context->readBuffer;
        const bool zeroFirst = compact.bigEndian != compact.highBytes;
        for (ULONG i = 0; i < count; ++i) {
            UBYTE *target = wide + 4 * i;
            const UBYTE *source = pixels + 3 * i;
            if (zeroFirst) {
                target[0] = 0;
                std::memcpy(target + 1, source, 3);
            } else {
                std::memcpy(target, source, 3);
                target[3] = 0;
            }
        }
        pixels = wide;
        n = 4;
    }
    convertRun(framebuffer, pixels, n, compact.bigEndian, count);
    putRect(framebuffer, pixels, n, tile.x, tile.y, tile.width, tile.height);
    return kStatusOk;
}

[[nodiscard]] LONG decodePackedPaletteTile(TileContext *tiles, Cursor *cursor, const Tile &tile, ULONG paletteSize) {
    const ULONG bitsPerIndex = paletteSize == 2 ? 1 : paletteSize <= 4 ? 2 : paletteSize <= 16 ? 4 : 8;
    const ULONG rowBytes = (static_cast<ULONG>(tile.width) * bitsPerIndex + 7) / 8;
    if (cursor->left() < static_cast<size_t>(rowBytes) * tile.height) return kStatusCorruptedData;
    const ULONG indexMask = (1U << bitsPerIndex) - 1;
    // One index byte per pixel in the read buffer, then the whole tile at once.
    UBYTE *indices = tiles->context->readBuffer;
    for (LONG row = 0; row < tile.height; ++row) {
        const UBYTE *bytes = cursor->next;
        cursor->next += rowBytes;
        ULONG bitsLeft = 0;
        UBYTE byte = 0;
        for (LONG column = 0; column < tile.width; ++column) {
            if (bitsLeft == 0) {
                byte = *bytes++;
                bitsLeft = 8;
            }
            bitsLeft -= bitsPerIndex;
            const ULONG index = (byte >> bitsLeft) & indexMask;
            if (index >= paletteSize) return kStatusCorruptedData;
            *indices++ = static_cast<UBYTE>(index);
        }
    }
    drawIndexed(tiles->framebuffer, tiles->context->readBuffer, tile.x, tile.y, tile.width, tile.height,
                tiles->palette.data());
    return kStatusOk;
}

[[nodiscard]] LONG decodePlainRunTile(TileContext *tiles, Cursor *cursor, const Tile &tile) {
    const ULONG total = tile.pixels();
    for (ULONG index = 0; index < total;) {
        ULONG stored = 0;
        ULONG run = 0;
        if (!takeStoredPixel(tiles, cursor, &stored) || !takeRunLength(cursor, total - index, &run))
            return kStatusCorruptedData;
        fillRun(tiles->framebuffer, tile.x, tile.y, tile.width, index, run, stored);
        index += run;
    }
    return kStatusOk;
}

[[nodiscard]] LONG decodePaletteRunTile(TileContext *tiles, Cursor *cursor, const Tile &tile, ULONG paletteSize) {
    const ULONG total = tile.pixels();
    for (ULONG index = 0; index < total;) {
        if (cursor->left() < 1) return kStatusCorruptedData;
        const UBYTE item = *cursor->next++;
        const ULONG entry = item & 127;
        if (entry >= paletteSize) return kStatusCorruptedData;
        ULONG run = 1;
        if ((item & 128) && !takeRunLength(cursor, total - index, &run)) return kStatusCorruptedData;
        fillRun(tiles->framebuffer, tile.x, tile.y, tile.width, index, run, tiles->palette[entry]);
        index += run;
    }
    return kStatusOk;
}

[[nodiscard]] LONG decodeTile(TileContext *tiles, Cursor *cursor, const Tile &tile) {
    if (cursor->left() < 1) return kStatusCorruptedData;
    const UBYTE subencoding = *cursor->next++;
    const ULONG paletteSize = subencoding & 127;
    for (ULONG i = 0; i < paletteSize; ++i) {
        if (!takeStoredPixel(tiles, cursor, &tiles->palette[i])) return kStatusCorruptedData;
    }
    Display *display = &tiles->context->display;
    if (paletteSize == 1) {
        // A one-colour palette is a solid tile, whatever the run-length bit.
        fillRect(tiles->framebuffer, tile.x, tile.y, tile.width, tile.height, tiles->palette[0]);
        fillDisplayRect(display, tile.x, tile.y, tile.width, tile.height, tiles->palette[0]);
        return kStatusOk;
    }
    LONG status;
    if (subencoding == 0) {
        status = decodeRawTile(tiles, cursor, tile);
    } else if (subencoding == 128) {
        status = decodePlainRunTile(tiles, cursor, tile);
    } else if (subencoding & 128) {
        status = decodePaletteRunTile(tiles, cursor, tile, paletteSize);
    } else {
        status = decodePackedPaletteTile(tiles, cursor, tile, paletteSize);
    }
    renderRect(display, tile.x, tile.y, tile.width, tile.height);
    return status;
}

}  // namespace

LONG decodeZrle(ClientContext *context, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = &context->display.framebuffer;
    const ULONG n = framebuffer->wireBytesPerPixel;

    const uint64_t room = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * n + kDecodeSlack;
    // The read buffer also holds one tile's widened pixels or index bytes.
    ULONG length = 0;
    const LONG status = readCompressedBlock(context, kTileSize * kTileSize * framebuffer->bytesPerPixel, room, &length);
    if (status <= 0) return status;

    ULONG produced = 0;
    if (length > 0 &&
        inflateInto(&context->decoders->zrle, context->readBuffer, length, context->decodeBuffer, static_cast<ULONG>(room),
                    &produced) < 0)
        return kStatusCorruptedData;

    TileContext tiles{context, framebuffer, compactPixelOf(framebuffer), {}};
    Cursor cursor{context->decodeBuffer, context->decodeBuffer + produced};
    for (LONG tileY = 0; tileY < height; tileY += kTileSize) {
        for (LONG tileX = 0; tileX < width; tileX += kTileSize) {
            const Tile tile{x + tileX, y + tileY, std::min(kTileSize, width - tileX),
                            std::min(kTileSize, height - tileY)};
            const LONG tileStatus = decodeTile(&tiles, &cursor, tile);
            if (tileStatus <= 0) return tileStatus;
        }
    }
    return status;
}
