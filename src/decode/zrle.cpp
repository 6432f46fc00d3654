// ZRLE: one block of the connection's ZRLE stream per rectangle; inflated it
// is a run of 64 x 64 tiles, each raw, solid, packed palette, plain run-length
// or palette run-length. The tiles are read from the inflating source as it
// produces them, so the rectangle's size never sizes a buffer. Every tile's
// data is checked before it is taken, and every run against its tile, so a
// tile that claims more than the block has is corrupted data.
#include <algorithm>
#include <array>
#include <cstring>

#include "decode/decoder_state.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/framebuffer_fill.h"
#include "decode/inflate_source.h"
#include "rfb/wire_integers.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "decode/decode_context.h"

namespace {

constexpr LONG kTileSize = 64;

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

struct Tile {
    LONG x, y;  // framebuffer position
    LONG width, height;
    ULONG pixels() const { return static_cast<ULONG>(width * height); }
};

struct TileContext {
    DecodeContext *context;
    Framebuffer *framebuffer;
    ByteSource *in;  // the inflated bytes
    CompactPixel compact;
    UBYTE *work;     // one tile's widened pixels or index bytes
    // Stored values; room for every index byte, so that a tile is looked up
    // a box at a time (entries past the tile's palette are never shown).
    std::array<ULONG, 256> palette;
};

// A CPIXEL already at hand, as a stored value; only the generic conversion
// costs a call.
inline ULONG storedPixelAt(const TileContext *tiles, const UBYTE *bytes) {
    const CompactPixel &compact = tiles->compact;
    ULONG value = wirePixelValue(bytes, compact.bytes, compact.bigEndian);
    if (compact.highBytes) value <<= 8;
    if (tiles->framebuffer->conversionKind != kConvertGeneric) return value;
    return convertPixel(tiles->framebuffer, value, tiles->framebuffer->wireBytesPerPixel);
}

// Where the runs of a tile inside a drawable framebuffer go: written in
// place, in the framebuffer's stored width, from the tile's current pixel on.
// A run never passes the tile's last pixel (takeRunLength refused it).
template <typename Stored>
struct TileRuns {
    UBYTE *row;     // the current tile row's first pixel
    size_t stride;  // framebuffer row bytes
    LONG width;     // tile width
    LONG column = 0;

    TileRuns(const Framebuffer *framebuffer, const Tile &tile)
        : row(storedPixelAddress(framebuffer, tile.x, tile.y)), stride(storedRowBytes(framebuffer)),
          width(tile.width) {}

    void put(ULONG count, ULONG value) {
        const Stored stored = static_cast<Stored>(value);
        while (count > 0) {
            const ULONG here = count < static_cast<ULONG>(width - column) ? count : static_cast<ULONG>(width - column);
            UBYTE *at = row + static_cast<size_t>(column) * sizeof(Stored);
            if (here == 1)
                std::memcpy(at, &stored, sizeof stored);
            else
                fillStoredRow<Stored>(at, here, stored);
            count -= here;
            column += static_cast<LONG>(here);
            if (column == width) {
                column = 0;
                row += stride;
            }
        }
    }
};

// Runs through the clipping fill, for a framebuffer without stored pixels
// the runs can be written to in place.
struct ClippedRuns {
    Framebuffer *framebuffer;
    const Tile &tile;
    ULONG index = 0;
    void put(ULONG count, ULONG value) {
        fillRun(framebuffer, tile.x, tile.y, tile.width, index, count, value);
        index += count;
    }
};

// 1 plus every byte, continuing while a byte is 255; a run that would pass
// the pixels left in the tile is refused before it can grow further. Most
// runs are one byte, already at hand: only an empty source costs a refill.
[[nodiscard]] LONG takeRunLength(ByteSource *in, ULONG pixelsLeft, ULONG *run) {
    ULONG length = 1;
    for (;;) {
        if (in->next == in->end) {
            const LONG status = ensureBytes(in, 1);
            if (status <= 0) return status;
        }
        const UBYTE byte = takeU8(in);
        length += byte;
        if (length > pixelsLeft) return kStatusCorruptedData;
        if (byte != 255) break;
    }
    *run = length;
    return kStatusOk;
}

[[nodiscard]] LONG decodeRawTile(TileContext *tiles, const Tile &tile) {
    Framebuffer *framebuffer = tiles->framebuffer;
    const CompactPixel &compact = tiles->compact;
    const ULONG count = tile.pixels();
    const LONG status = ensureBytes(tiles->in, count * compact.bytes);
    if (status <= 0) return status;
    UBYTE *pixels = takeBytes(tiles->in, count * compact.bytes);
    ULONG n = compact.bytes;
    // Three bytes that are the pixel's low ones convert in place as they are
    // (convertRun and putRect take three-byte pixels as red, green, blue);
    // the high three are first widened back to the four the format has.
    if (compact.highBytes) {
        UBYTE *wide = tiles->work;
        const bool zeroFirst = compact.bigEndian != compact.highBytes;
        const UBYTE *source = pixels;
        UBYTE *target = wide;
        if (zeroFirst) {
            for (ULONG i = 0; i < count; ++i, source += 3, target += 4) {
                target[0] = 0;
                target[1] = source[0];
                target[2] = source[1];
                target[3] = source[2];
            }
        } else {
            for (ULONG i = 0; i < count; ++i, source += 3, target += 4) {
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
                target[3] = 0;
            }
        }
        pixels = wide;
        n = 4;
    }
    if (n == 3 && !compact.bigEndian && framebuffer->conversionKind == kConvertXrgb8888 &&
        framebuffer->bytesPerPixel == 4) {
        putLittleEndianRgb(framebuffer, pixels, tile.x, tile.y, tile.width, tile.height);
        return kStatusOk;
    }
    convertRun(framebuffer, pixels, n, compact.bigEndian, count);
    putRect(framebuffer, pixels, n, tile.x, tile.y, tile.width, tile.height);
    return kStatusOk;
}

// What a packed byte of Bits-bit indices holds, most significant bits first:
// its indices as one byte each, and the largest of them.
template <ULONG Bits>
struct PackedByte {
    UBYTE indices[256][8 / Bits];
    UBYTE largest[256];
};

template <ULONG Bits>
constexpr PackedByte<Bits> makePackedByte() {
    PackedByte<Bits> table{};
    for (ULONG byte = 0; byte < 256; ++byte) {
        for (ULONG k = 0; k < 8 / Bits; ++k) {
            const ULONG index = (byte >> (8 - Bits * (k + 1))) & ((1U << Bits) - 1);
            table.indices[byte][k] = static_cast<UBYTE>(index);
            if (index > table.largest[byte]) table.largest[byte] = static_cast<UBYTE>(index);
        }
    }
    return table;
}

template <ULONG Bits>
constexpr PackedByte<Bits> kPackedByte = makePackedByte<Bits>();

// One row of packed indices into one byte per pixel, a whole packed byte at a
// time; returns the largest index seen, so the row is checked once.
template <ULONG Bits>
ULONG unpackRow(const UBYTE *bytes, UBYTE *indices, LONG width) {
    constexpr LONG kPerByte = 8 / Bits;
    const PackedByte<Bits> &table = kPackedByte<Bits>;
    ULONG largest = 0;
    LONG column = 0;
    for (; column + kPerByte <= width; column += kPerByte, ++bytes) {
        std::memcpy(indices + column, table.indices[*bytes], kPerByte);
        largest = table.largest[*bytes] > largest ? table.largest[*bytes] : largest;
    }
    // The row's last byte, its low bits unused: only its first indices count.
    for (LONG k = 0; column < width; ++k, ++column) {
        const ULONG index = table.indices[*bytes][k];
        indices[column] = static_cast<UBYTE>(index);
        largest = index > largest ? index : largest;
    }
    return largest;
}

// Index bytes as they are: only the largest is wanted.
ULONG largestByte(const UBYTE *bytes, size_t count) {
    UBYTE largest = 0;
    for (size_t i = 0; i < count; ++i) largest = bytes[i] > largest ? bytes[i] : largest;
    return largest;
}

[[nodiscard]] LONG decodePackedPaletteTile(TileContext *tiles, const Tile &tile, ULONG paletteSize) {
    const ULONG bitsPerIndex = paletteSize == 2 ? 1 : paletteSize <= 4 ? 2 : paletteSize <= 16 ? 4 : 8;
    const ULONG rowBytes = (static_cast<ULONG>(tile.width) * bitsPerIndex + 7) / 8;
    const LONG status = ensureBytes(tiles->in, rowBytes * static_cast<ULONG>(tile.height));
    if (status <= 0) return status;
    const UBYTE *bytes = takeBytes(tiles->in, rowBytes * static_cast<ULONG>(tile.height));
    // One index byte per pixel (in the work area unless they come so), then
    // the whole tile at once.
    const UBYTE *indices = bytes;
    ULONG largest = 0;
    if (bitsPerIndex == 8) {
        largest = largestByte(bytes, rowBytes * static_cast<ULONG>(tile.height));
    } else {
        UBYTE *unpacked = tiles->work;
        indices = unpacked;
        for (LONG row = 0; row < tile.height; ++row, bytes += rowBytes, unpacked += tile.width) {
            ULONG rowLargest;
            switch (bitsPerIndex) {
            case 1: rowLargest = unpackRow<1>(bytes, unpacked, tile.width); break;
            case 2: rowLargest = unpackRow<2>(bytes, unpacked, tile.width); break;
            default: rowLargest = unpackRow<4>(bytes, unpacked, tile.width); break;
            }
            largest = rowLargest > largest ? rowLargest : largest;
        }
    }
    if (largest >= paletteSize) return kStatusCorruptedData;
    drawIndexed(tiles->framebuffer, indices, tile.x, tile.y, tile.width, tile.height, tiles->palette.data(),
                static_cast<ULONG>(tiles->palette.size()));
    return kStatusOk;
}

template <typename Runs>
[[nodiscard]] LONG decodePlainRunTile(TileContext *tiles, const Tile &tile, Runs runs) {
    ByteSource *in = tiles->in;
    const ULONG c = tiles->compact.bytes;
    const ULONG total = tile.pixels();
    for (ULONG index = 0; index < total;) {
        // The pixel and the first length byte in one check.
        LONG status = ensureBytes(in, c + 1);
        if (status <= 0) return status;
        const ULONG stored = storedPixelAt(tiles, takeBytes(in, c));
        ULONG run = 0;
        status = takeRunLength(in, total - index, &run);
        if (status <= 0) return status;
        runs.put(run, stored);
        index += run;
    }
    return kStatusOk;
}

template <typename Runs>
[[nodiscard]] LONG decodePaletteRunTile(TileContext *tiles, const Tile &tile, ULONG paletteSize, Runs runs) {
    ByteSource *in = tiles->in;
    const ULONG total = tile.pixels();
    for (ULONG index = 0; index < total;) {
        if (in->next == in->end) {
            const LONG status = ensureBytes(in, 1);
            if (status <= 0) return status;
        }
        const UBYTE item = takeU8(in);
        const ULONG entry = item & 127;
        if (entry >= paletteSize) return kStatusCorruptedData;
        ULONG run = 1;
        if (item & 128) {
            const LONG status = takeRunLength(in, total - index, &run);
            if (status <= 0) return status;
        }
        runs.put(run, tiles->palette[entry]);
        index += run;
    }
    return kStatusOk;
}

// A run-length tile (paletteSize 0: plain) written in place where the tile
// lies inside a drawable framebuffer, else through the clipping fill.
[[nodiscard]] LONG decodeRunTile(TileContext *tiles, const Tile &tile, ULONG paletteSize) {
    Framebuffer *framebuffer = tiles->framebuffer;
    auto decode = [&](auto runs) {
        return paletteSize == 0 ? decodePlainRunTile(tiles, tile, runs)
                                : decodePaletteRunTile(tiles, tile, paletteSize, runs);
    };
    if (!drawableFramebuffer(framebuffer) || !rectangleInside(framebuffer, tile.x, tile.y, tile.width, tile.height))
        return decode(ClippedRuns{framebuffer, tile});
    switch (framebuffer->bytesPerPixel) {
    case 1: return decode(TileRuns<UBYTE>(framebuffer, tile));
    case 2: return decode(TileRuns<UWORD>(framebuffer, tile));
    default: return decode(TileRuns<ULONG>(framebuffer, tile));
    }
}

[[nodiscard]] LONG decodeTile(TileContext *tiles, const Tile &tile) {
    ByteSource *in = tiles->in;
    LONG status = ensureBytes(in, 1);
    if (status <= 0) return status;
    const UBYTE subencoding = takeU8(in);
    const ULONG paletteSize = subencoding & 127;
    if (paletteSize > 0) {
        const ULONG c = tiles->compact.bytes;
        status = ensureBytes(in, paletteSize * c);
        if (status <= 0) return status;
        const UBYTE *entries = takeBytes(in, paletteSize * c);
        for (ULONG i = 0; i < paletteSize; ++i) tiles->palette[i] = storedPixelAt(tiles, entries + i * c);
    }
    DecodeContext *shown = tiles->context;
    if (paletteSize == 1) {
        // A one-colour palette is a solid tile, whatever the run-length bit.
        fillRect(tiles->framebuffer, tile.x, tile.y, tile.width, tile.height, tiles->palette[0]);
        showFilled(shown, tile.x, tile.y, tile.width, tile.height, tiles->palette[0]);
        return kStatusOk;
    }
    if (subencoding == 0) {
        status = decodeRawTile(tiles, tile);
    } else if (subencoding & 128) {
        status = decodeRunTile(tiles, tile, paletteSize);
    } else {
        status = decodePackedPaletteTile(tiles, tile, paletteSize);
    }
    showChanged(shown, tile.x, tile.y, tile.width, tile.height);
    return status;
}

}  // namespace

LONG decodeZrle(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    DecoderState *state = context->decoders;
    if (state == nullptr) return kStatusNoMemory;  // the stream comes from connection set-up
    Framebuffer *framebuffer = context->framebuffer;

    LONG status = ensureBytes(in, 4);
    if (status <= 0) return status;
    const ULONG length = takeU32(in);

    InflateSource inflater;
    openInflateSource(&inflater, &state->zrle, in, length, state->inflated, kInflateBufferSize,
                      kInflateAcceptStreamEnd);
    TileContext tiles{context, framebuffer, &inflater.source, compactPixelOf(framebuffer), state->tileWork, {}};
    for (LONG tileY = 0; tileY < height && status > 0; tileY += kTileSize) {
        for (LONG tileX = 0; tileX < width && status > 0; tileX += kTileSize) {
            const Tile tile{x + tileX, y + tileY, std::min(kTileSize, width - tileX),
                            std::min(kTileSize, height - tileY)};
            status = decodeTile(&tiles, tile);
        }
    }
    // What the tiles did not use still goes through the stream, and is dropped.
    if (status > 0) status = finishInflate(&inflater);
    return status;
}
