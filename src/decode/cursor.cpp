// The cursor pseudo-encodings: the server sends the cursor's shape, as stored
// pixels (rich cursor) or as two colours and a bitmap (X cursor), each with a
// bitmask of the opaque pixels. A new shape replaces the old one whole.
#include <cstdint>
#include <cstring>

#include "decode/cursor.h"
#include "decode/framebuffer.h"
#include "decode/stored_pixel.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "decode/decode_context.h"
#include "base/limits.h"
#include "base/resources.h"

namespace {

struct CursorBuffers {
    UBYTE *image;
    UBYTE *mask;
    UBYTE *saveUnder;
};

void freeBuffers(CursorBuffers *buffers) {
    freeMemory(buffers->image);
    freeMemory(buffers->mask);
    freeMemory(buffers->saveUnder);
    *buffers = CursorBuffers{};
}

// Shapes up to the largest cursor side are kept, whatever the framebuffer's
// size: the drawing clips to the framebuffer. Every size below then fits 32
// bits.
bool keptShape(LONG width, LONG height) {
    return static_cast<ULONG>(width) <= kLargestCursorSide && static_cast<ULONG>(height) <= kLargestCursorSide;
}

[[nodiscard]] LONG allocateBuffers(const Framebuffer *framebuffer, LONG width, LONG height,
                                   CursorBuffers *buffers) {
    ULONG pixels = 0, imageBytes = 0;
    if (!checkedSize(ULONG(width), ULONG(height), 1, &pixels) ||
        !checkedSize(ULONG(width), ULONG(height), framebuffer->bytesPerPixel, &imageBytes))
        return kStatusNoMemory;
    buffers->image = static_cast<UBYTE *>(allocClear(imageBytes));
    buffers->mask = static_cast<UBYTE *>(allocClear(pixels));
    buffers->saveUnder = static_cast<UBYTE *>(allocClear(imageBytes));
    if (buffers->image == nullptr || buffers->mask == nullptr || buffers->saveUnder == nullptr) {
        freeBuffers(buffers);
        return kStatusNoMemory;
    }
    return kStatusOk;
}

ULONG rowBytesOf(LONG width) { return (static_cast<ULONG>(width) + 7U) / 8U; }

bool bitAt(const UBYTE *bits, ULONG rowBytes, LONG row, LONG column) {
    return ((bits[static_cast<size_t>(row) * rowBytes + static_cast<size_t>(column) / 8] >>
             (7 - (column & 7))) & 1) != 0;
}

void expandMask(const UBYTE *bits, LONG width, LONG height, UBYTE *mask) {
    const ULONG rowBytes = rowBytesOf(width);
    for (LONG row = 0; row < height; ++row) {
        for (LONG column = 0; column < width; ++column)
            *mask++ = bitAt(bits, rowBytes, row, column) ? 1 : 0;
    }
}

// Drops the old shape, takes the new one and shows it.
LONG installCursor(DecodeContext *context, CursorBuffers *buffers, LONG hotX, LONG hotY, LONG width,
                   LONG height, LONG status) {
    freeCursor(context);
    if (status < kStatusOk) {
        // The update ends with this status; a half-read shape is never shown.
        freeBuffers(buffers);
        return status;
    }
    CursorState *cursor = context->cursor;
    cursor->image = buffers->image;
    cursor->mask = buffers->mask;
    cursor->saveUnder = buffers->saveUnder;
    cursor->width = width;
    cursor->height = height;
    cursor->hotX = hotX;
    cursor->hotY = hotY;
    redrawCursor(context);
    return status;
}

// The stored pixel that shows colour 0x00RRGGBB: itself, its 5-6-5 form, or
// for one-byte pixels the colour-table entry nearest to it.
ULONG storedColour(const Framebuffer *framebuffer, ULONG rgb) {
    if (framebuffer->bytesPerPixel == 4) return rgb;
    if (framebuffer->bytesPerPixel == 2) return ((rgb >> 8) & 0xF800) + ((rgb >> 5) & 0x07E0) + ((rgb >> 3) & 0x001F);
    const ULONG count = framebuffer->colourCount > 256 ? 256 : framebuffer->colourCount;
    ULONG best = 0;
    ULONG bestDistance = 0xFFFFFFFFUL;
    for (ULONG i = 0; i < count; ++i) {
        const ULONG entry = framebuffer->colourTable[i];
        const LONG dr = static_cast<LONG>((entry >> 16) & 0xFF) - static_cast<LONG>((rgb >> 16) & 0xFF);
        const LONG dg = static_cast<LONG>((entry >> 8) & 0xFF) - static_cast<LONG>((rgb >> 8) & 0xFF);
        const LONG db = static_cast<LONG>(entry & 0xFF) - static_cast<LONG>(rgb & 0xFF);
        const ULONG distance = static_cast<ULONG>(dr * dr + dg * dg + db * db);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

[[nodiscard]] LONG readRichShape(DecodeContext *context, ByteSource *in, LONG width, LONG height, CursorBuffers *buffers) {
    const Framebuffer *framebuffer = context->framebuffer;
    const ULONG n = framebuffer->wireBytesPerPixel;
    ULONG pixelBytes = 0;
    if (!checkedSize(ULONG(width), ULONG(height), n, &pixelBytes)) return kStatusNoMemory;
    const ULONG maskBytes = rowBytesOf(width) * static_cast<ULONG>(height);
    if (!ensureScratch(context, pixelBytes > maskBytes ? pixelBytes : maskBytes, 0)) return kStatusNoMemory;

    LONG status = readBytes(in, context->readBuffer, pixelBytes);
    if (status < kStatusOk) return status;
    convertRun(framebuffer, context->readBuffer, n, framebuffer->format->bigEndian != 0,
               static_cast<ULONG>(width) * static_cast<ULONG>(height));
    // The picture takes the framebuffer's stored form; putRect into a view of
    // the image with the framebuffer's conversion does exactly that.
    Framebuffer view = *framebuffer;
    view.width = static_cast<ULONG>(width);
    view.height = static_cast<ULONG>(height);
    view.pixels = buffers->image;
    putRect(&view, context->readBuffer, n, 0, 0, width, height);

    status = readBytes(in, context->readBuffer, maskBytes);
    if (status < kStatusOk) return status;
    expandMask(context->readBuffer, width, height, buffers->mask);
    return status;
}

[[nodiscard]] LONG readXShape(DecodeContext *context, ByteSource *in, LONG width, LONG height, CursorBuffers *buffers) {
    const Framebuffer *framebuffer = context->framebuffer;
    ULONG foreground = 0, background = 0;
    LONG status = readPixel(in, 3, true, &foreground);
    if (status < kStatusOk) return status;
    status = readPixel(in, 3, true, &background);
    if (status < kStatusOk) return status;

    const ULONG rowBytes = rowBytesOf(width);
    const ULONG planeBytes = rowBytes * static_cast<ULONG>(height);
    if (!ensureScratch(context, 2 * planeBytes, 0)) return kStatusNoMemory;
    status = readBytes(in, context->readBuffer, 2 * planeBytes);
    if (status < kStatusOk) return status;

    const UBYTE *bitmap = context->readBuffer;
    const ULONG bytes = framebuffer->bytesPerPixel;
    const ULONG colours[2] = {storedColour(framebuffer, background), storedColour(framebuffer, foreground)};
    UBYTE *image = buffers->image;
    for (LONG row = 0; row < height; ++row) {
        for (LONG column = 0; column < width; ++column, image += bytes)
            storeStoredPixel(image, bytes, colours[bitAt(bitmap, rowBytes, row, column) ? 1 : 0]);
    }
    expandMask(context->readBuffer + planeBytes, width, height, buffers->mask);
    return status;
}

// What a shape of each kind takes on the wire.
uint64_t richShapeBytes(const Framebuffer *framebuffer, LONG width, LONG height) {
    return uint64_t(ULONG(width)) * ULONG(height) * framebuffer->wireBytesPerPixel +
           uint64_t(rowBytesOf(width)) * ULONG(height);
}

uint64_t xShapeBytes(const Framebuffer *, LONG width, LONG height) {
    return 6 + 2 * uint64_t(rowBytesOf(width)) * ULONG(height);
}

// Steps over a shape too large to keep, in pieces the byte source takes.
[[nodiscard]] LONG skipShape(ByteSource *in, uint64_t bytes) {
    constexpr uint64_t kPiece = 1UL << 30;
    LONG status = kStatusOk;
    while (bytes > 0 && status > 0) {
        const ULONG piece = static_cast<ULONG>(bytes < kPiece ? bytes : kPiece);
        status = skipBytes(in, piece);
        bytes -= piece;
    }
    return status;
}

struct ShapeKind {
    LONG (*read)(DecodeContext *context, ByteSource *in, LONG width, LONG height, CursorBuffers *buffers);
    uint64_t (*wireBytes)(const Framebuffer *framebuffer, LONG width, LONG height);
};

[[nodiscard]] LONG decodeCursor(DecodeContext *context, ByteSource *in, LONG hotX, LONG hotY, LONG width, LONG height,
                                const ShapeKind &kind) {
    // An empty cursor is the server hiding it: no picture until the next one.
    if (width <= 0 || height <= 0) {
        freeCursor(context);
        return kStatusOk;
    }
    const Framebuffer *framebuffer = context->framebuffer;
    if (!keptShape(width, height)) {
        // Too large to be a pointer anyone could use: hidden, not an error.
        freeCursor(context);
        return skipShape(in, kind.wireBytes(framebuffer, width, height));
    }
    CursorBuffers buffers{};
    LONG status = allocateBuffers(framebuffer, width, height, &buffers);
    if (status < kStatusOk) return status;
    status = kind.read(context, in, width, height, &buffers);
    return installCursor(context, &buffers, hotX, hotY, width, height, status);
}

}  // namespace

LONG decodeRichCursor(DecodeContext *context, ByteSource *in, LONG hotX, LONG hotY, LONG width, LONG height) {
    return decodeCursor(context, in, hotX, hotY, width, height, ShapeKind{readRichShape, richShapeBytes});
}

LONG decodeXCursor(DecodeContext *context, ByteSource *in, LONG hotX, LONG hotY, LONG width, LONG height) {
    return decodeCursor(context, in, hotX, hotY, width, height, ShapeKind{readXShape, xShapeBytes});
}
