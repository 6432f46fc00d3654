// Taking a rectangle's bytes from the server ahead of its decoder, so that a
// worker can decode them while the reader goes on. Each encoding's bytes are
// walked just far enough to know where they end; the buffer grows only as far
// as the rectangle can need, and never far ahead of bytes that have come.
#include <algorithm>
#include <cstdint>

#include "base/resources.h"
#include "base/status.h"
#include "decode/decode_context.h"
#include "decode/framebuffer.h"
#include "decode/hextile_tiles.h"
#include "decode/rectangle_work.h"
#include "decode/tight.h"
#include "rfb/byte_source.h"
#include "rfb/encodings.h"

namespace {

// A rectangle that would take more than this is decoded from the connection
// as it comes: its bytes would cost more memory than overlap could win.
constexpr uint64_t kMostTaken = 16UL << 20;
// The buffer grows at most this far ahead of the bytes that have come.
constexpr ULONG kGrowthAhead = 1UL << 20;

bool growTo(RectangleWork *work, ULONG size) {
    if (work->capacity >= size) return true;
    const ULONG doubled = work->capacity > (~0UL >> 1) ? size : work->capacity * 2;
    const ULONG capacity = std::max(size, doubled);
    auto *bytes = static_cast<UBYTE *>(allocClear(capacity));
    if (bytes == nullptr) return false;
    if (work->length > 0) std::copy(work->bytes, work->bytes + work->length, bytes);
    freeMemory(work->bytes);
    work->bytes = bytes;
    work->capacity = capacity;
    return true;
}

// The next n bytes of in onto the end of the rectangle's bytes.
[[nodiscard]] LONG appendBytes(RectangleWork *work, ByteSource *in, ULONG n) {
    while (n > 0) {
        const ULONG piece = std::min(n, kGrowthAhead);
        if (!growTo(work, work->length + piece)) return kStatusNoMemory;
        const LONG status = readBytes(in, work->bytes + work->length, piece);
        if (status <= 0) return status;
        work->length += piece;
        n -= piece;
    }
    return kStatusOk;
}

// The n bytes at next, without taking them: they belong to the rectangle, so
// waiting for them never waits for the next message.
[[nodiscard]] LONG peekBytes(ByteSource *in, ULONG n, const UBYTE **bytes) {
    const LONG status = ensureBytes(in, n);
    if (status > 0) *bytes = in->next;
    return status;
}

[[nodiscard]] LONG takeRaw(const Framebuffer *framebuffer, ByteSource *in, RectangleWork *work, TakeResult *result) {
    const uint64_t bytes = uint64_t(ULONG(work->width)) * ULONG(work->height) * framebuffer->wireBytesPerPixel;
    if (bytes > kMostTaken) return kStatusOk;
    const LONG status = appendBytes(work, in, static_cast<ULONG>(bytes));
    if (status > 0) *result = kTakenWhole;
    return status;
}

// RRE and CoRRE: the count, the background and the subrectangles. More
// subrectangles than the rectangle has pixels are left to the decoder.
[[nodiscard]] LONG takeRre(const Framebuffer *framebuffer, ByteSource *in, bool compact, RectangleWork *work,
                           TakeResult *result) {
    const ULONG n = framebuffer->wireBytesPerPixel;
    const UBYTE *head = nullptr;
    LONG status = peekBytes(in, 4 + n, &head);
    if (status <= 0) return status;
    const uint64_t count = wireU32(head);
    const uint64_t bytes = 4 + n + count * (n + (compact ? 4 : 8));
    if (count > uint64_t(ULONG(work->width)) * ULONG(work->height) || bytes > kMostTaken) return kStatusOk;
    status = appendBytes(work, in, static_cast<ULONG>(bytes));
    if (status > 0) *result = kTakenWhole;
    return status;
}

// Bytes of the rectangle looked at where they lie in the source and copied
// out in one go when the source must be refilled (and at the end), so that
// walking a rectangle costs no call per field.
struct Walk {
    ByteSource *in;
    RectangleWork *work;
    ULONG walked;  // bytes from in->next on that belong to the rectangle

    [[nodiscard]] LONG flush() {
        if (walked == 0) return kStatusOk;
        if (!growTo(work, work->length + walked)) return kStatusNoMemory;
        std::copy(in->next, in->next + walked, work->bytes + work->length);
        work->length += walked;
        in->next += walked;
        walked = 0;
        return kStatusOk;
    }
    // At least n (at most kLargestTake) more bytes to look at: where they start.
    [[nodiscard]] LONG need(ULONG n, const UBYTE **bytes) {
        if (bytesAvailable(in) - walked < n) {
            LONG status = flush();
            if (status > 0) status = ensureBytes(in, n);
            if (status <= 0) return status;
        }
        *bytes = in->next + walked;
        return kStatusOk;
    }
};

// Hextile: tile by tile. The most a tile can take bounds the whole before
// anything is taken; a zlib tile needs the connection's streams.
[[nodiscard]] LONG takeHextile(const Framebuffer *framebuffer, ByteSource *in, RectangleWork *work,
                               TakeResult *result) {
    const ULONG n = framebuffer->wireBytesPerPixel;
    const uint64_t tiles = uint64_t((ULONG(work->width) + kTileSize - 1) / kTileSize) *
                           ((ULONG(work->height) + kTileSize - 1) / kTileSize);
    const uint64_t largestTile = 3 + std::max<uint64_t>(compressedTileCapacity(n), 2 * n + 1 + 255 * (n + 2));
    if (tiles * largestTile > kMostTaken) return kStatusOk;
    Walk walk{in, work, 0};
    bool streams = false;
    const UBYTE *bytes = nullptr;
    for (LONG tileY = 0; tileY < work->height; tileY += kTileSize) {
        const ULONG tileHeight = static_cast<ULONG>(std::min(kTileSize, work->height - tileY));
        for (LONG tileX = 0; tileX < work->width; tileX += kTileSize) {
            const ULONG tileWidth = static_cast<ULONG>(std::min(kTileSize, work->width - tileX));
            LONG status = walk.need(1, &bytes);
            if (status <= 0) return status;
            const UBYTE subencoding = bytes[0];
            walk.walked += 1;
            ULONG data = 0;
            if (subencoding & kTileRaw) {
                data = tileWidth * tileHeight * n;
            } else if (subencoding & (kTileZlibRaw | kTileZlibHextile)) {
                streams = true;
                status = walk.need(2, &bytes);
                if (status <= 0) return status;
                data = wireU16(bytes);
                walk.walked += 2;
                if (data > compressedTileCapacity(n)) {
                    *result = kTakenInPart;
                    return walk.flush();
                }
            } else {
                const bool subrects = (subencoding & kTileAnySubrects) != 0;
                const ULONG colours = ((subencoding & kTileBackgroundSpecified) ? n : 0) +
                                      ((subencoding & kTileForegroundSpecified) ? n : 0);
                if (subrects) {
                    status = walk.need(colours + 1, &bytes);
                    if (status <= 0) return status;
                    const ULONG count = bytes[colours];
                    walk.walked += colours + 1;
                    data = count * ((subencoding & kTileSubrectsColoured) ? n + 2 : 2);
                } else {
                    data = colours;
                }
            }
            status = walk.need(data, &bytes);
            if (status <= 0) return status;
            walk.walked += data;
        }
    }
    const LONG status = walk.flush();
    if (status > 0) *result = streams ? kTakenForReader : kTakenWhole;
    return status;
}

// Tight: only the JPEG method, whose image comes whole with its length. The
// control byte's stream resets are done here, in order, and cleared from the
// bytes the worker reads.
[[nodiscard]] LONG takeTightJpeg(DecodeContext *context, ByteSource *in, RectangleWork *work, TakeResult *result) {
    constexpr UBYTE kJpegMethod = 9;
    const UBYTE *head = nullptr;
    LONG status = peekBytes(in, 1, &head);
    if (status <= 0 || (head[0] >> 4) != kJpegMethod || context->decoders == nullptr) return status;
    // The compact length, one byte at a time: no byte past the rectangle's.
    ULONG length = 0, lengthBytes = 0;
    for (ULONG i = 0; i < 3; ++i) {
        status = peekBytes(in, 2 + i, &head);
        if (status <= 0) return status;
        const ULONG byte = head[1 + i];
        lengthBytes = i + 1;
        if (i == 2) {
            length |= byte << 14;
            break;
        }
        length |= (byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) break;
    }
    if (1 + lengthBytes + uint64_t{length} > kMostTaken) return kStatusOk;
    resetTightStreams(context->decoders, head[0] & 0x0F);
    status = appendBytes(work, in, 1 + lengthBytes + length);
    if (status <= 0) return status;
    work->bytes[0] &= 0xF0;
    *result = kTakenWhole;
    return kStatusOk;
}

}  // namespace

LONG takeRectangle(DecodeContext *context, ByteSource *in, LONG encoding, RectangleWork *work, TakeResult *result) {
    *result = kNotTaken;
    work->length = 0;
    const Framebuffer *framebuffer = context->framebuffer;
    if (framebuffer->format == nullptr || work->width <= 0 || work->height <= 0) return kStatusOk;
    switch (encoding) {
    case kEncodingRaw: return takeRaw(framebuffer, in, work, result);
    case kEncodingRre: return takeRre(framebuffer, in, false, work, result);
    case kEncodingCoRre: return takeRre(framebuffer, in, true, work, result);
    case kEncodingHextile: return takeHextile(framebuffer, in, work, result);
    case kEncodingTight: return takeTightJpeg(context, in, work, result);
    default: return kStatusOk;
    }
}
