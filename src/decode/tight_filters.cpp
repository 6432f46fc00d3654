// The filters of Tight's basic compression: copy (the pixels themselves),
// palette (a colour list and indices, one bit per pixel for two colours) and
// gradient (differences from a prediction made from the neighbours).
#include <cstdint>

#include "decode/decoder_state.h"
#include "decode/framebuffer.h"
#include "decode/tight.h"
#include "decode/wire_rows.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "decode/decode_context.h"

namespace {

[[nodiscard]] bool fitsLong(uint64_t size) { return size <= 0xFFFFFFFFULL; }

// Shifts come from the server's pixel format, so they may be anything.
ULONG shiftDown(ULONG value, ULONG shift) { return shift >= 32 ? 0 : value >> shift; }
ULONG shiftUp(ULONG value, ULONG shift) { return shift >= 32 ? 0 : value << shift; }

}  // namespace

LONG decodeTightCopy(DecodeContext *context, ULONG stream, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = context->framebuffer;
    const TightPixel pixel = tightPixelOf(framebuffer);
    const uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * pixel.bytes;
    if (!fitsLong(size)) return kStatusNoMemory;
    TightData data;
    LONG status = openTightData(context, stream, static_cast<ULONG>(size), &data);
    if (status < kStatusOk) return status;
    // Three-byte Tight pixels are already the bytes red, green, blue that
    // putRect takes; every other form is the format's own wire pixel.
    status = putWireRows(data.in, framebuffer, pixel.bytes, pixel.bigEndian, pixel.rgb ? kRgbBytes : kConvertWirePixels,
                         x, y, width, height);
    if (status < kStatusOk) return status;
    return closeTightData(&data);
}

namespace {

// One bit per pixel, rows padded to whole bytes, a band of rows at a time.
[[nodiscard]] LONG drawMonoRows(ByteSource *in, Framebuffer *framebuffer, LONG x, LONG y, LONG width, LONG height,
                                const ULONG *palette) {
    if (width <= 0 || height <= 0) return kStatusOk;
    const ULONG rowBytes = (static_cast<ULONG>(width) + 7) / 8;  // at most 8192: a band holds a row
    const LONG bandRows = static_cast<LONG>(kLargestTake / rowBytes);
    for (LONG row = 0; row < height;) {
        const LONG rows = height - row < bandRows ? height - row : bandRows;
        const LONG status = ensureBytes(in, rowBytes * static_cast<ULONG>(rows));
        if (status < kStatusOk) return status;
        drawMonoBitmap(framebuffer, takeBytes(in, rowBytes * static_cast<ULONG>(rows)), x, y + row, width, rows,
                       palette[0], palette[1]);
        row += rows;
    }
    return kStatusOk;
}

// One index byte per pixel: bands of rows, or pieces of a row wider than a take.
[[nodiscard]] LONG drawIndexedRows(ByteSource *in, Framebuffer *framebuffer, LONG x, LONG y, LONG width,
                                   LONG height, const ULONG *palette) {
    if (width <= 0 || height <= 0) return kStatusOk;
    const ULONG rowBytes = static_cast<ULONG>(width);
    if (rowBytes <= kLargestTake) {
        const LONG bandRows = static_cast<LONG>(kLargestTake / rowBytes);
        for (LONG row = 0; row < height;) {
            const LONG rows = height - row < bandRows ? height - row : bandRows;
            const LONG status = ensureBytes(in, rowBytes * static_cast<ULONG>(rows));
            if (status < kStatusOk) return status;
            drawIndexed(framebuffer, takeBytes(in, rowBytes * static_cast<ULONG>(rows)), x, y + row, width, rows,
                        palette);
            row += rows;
        }
        return kStatusOk;
    }
    const LONG piece = static_cast<LONG>(kLargestTake);
    for (LONG row = 0; row < height; ++row) {
        for (LONG column = 0; column < width; column += piece) {
            const LONG count = width - column < piece ? width - column : piece;
            const LONG status = ensureBytes(in, static_cast<ULONG>(count));
            if (status < kStatusOk) return status;
            drawIndexed(framebuffer, takeBytes(in, static_cast<ULONG>(count)), x + column, y + row, count, 1, palette);
        }
    }
    return kStatusOk;
}

}  // namespace

LONG decodeTightPalette(DecodeContext *context, ULONG stream, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = context->framebuffer;
    const TightPixel pixel = tightPixelOf(framebuffer);
    ByteSource *in = serverInput(context);
    LONG status = ensureBytes(in, 1);
    if (status < kStatusOk) return status;
    const ULONG colours = static_cast<ULONG>(takeU8(in)) + 1;  // 1 to 256: the table always has room

    status = ensureBytes(in, colours * pixel.bytes);
    if (status < kStatusOk) return status;
    const UBYTE *entries = takeBytes(in, colours * pixel.bytes);
    ULONG *palette = context->decoders->tightPalette;
    for (ULONG i = 0; i < colours; ++i) palette[i] = tightStoredValue(framebuffer, pixel, entries + i * pixel.bytes);
    context->decoders->tightPaletteSize = colours;

    const bool twoColours = colours <= 2;
    const uint64_t size = twoColours ? static_cast<uint64_t>(height) * ((static_cast<uint64_t>(width) + 7) / 8)
                                     : static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (!fitsLong(size)) return kStatusNoMemory;
    TightData data;
    status = openTightData(context, stream, static_cast<ULONG>(size), &data);
    if (status < kStatusOk) return status;
    // An index past the colours sent picks a colour of an earlier palette;
    // the table has all 256 entries, so it never reads outside it.
    status = twoColours ? drawMonoRows(data.in, framebuffer, x, y, width, height, palette)
                        : drawIndexedRows(data.in, framebuffer, x, y, width, height, palette);
    if (status < kStatusOk) return status;
    return closeTightData(&data);
}

LONG decodeTightGradient(DecodeContext *context, ULONG stream, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = context->framebuffer;
    const TightPixel pixel = tightPixelOf(framebuffer);
    const PixelFormat &format = *framebuffer->format;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (!fitsLong(pixels * pixel.bytes)) return kStatusNoMemory;
    TightData data;
    LONG status = openTightData(context, stream, static_cast<ULONG>(pixels * pixel.bytes), &data);
    if (status < kStatusOk) return status;

    // Work area, sized by the rectangle's width (which fits the framebuffer):
    // one row of output words, then two rows of three components each
    // (previous and current, alternating); the first previous row is zero.
    const ULONG rowComponents = static_cast<ULONG>(width) * 3;
    const ULONG outputBytes = static_cast<ULONG>(width) * 4;
    if (!ensureScratch(context, outputBytes + 2 * rowComponents * sizeof(UWORD), 0)) return kStatusNoMemory;
    ULONG *output = reinterpret_cast<ULONG *>(context->readBuffer);
    UWORD *rows[2] = {reinterpret_cast<UWORD *>(context->readBuffer + outputBytes),
                      reinterpret_cast<UWORD *>(context->readBuffer + outputBytes) + rowComponents};
    for (ULONG i = 0; i < rowComponents; ++i) rows[0][i] = 0;

    // The three-byte form carries 8-bit components at 16, 8 and 0 whatever the
    // format's shifts; the result is put together in the format's own layout.
    const ULONG maxima[3] = {pixel.rgb ? 255U : format.redMax, pixel.rgb ? 255U : format.greenMax,
                             pixel.rgb ? 255U : format.blueMax};
    const ULONG dataShifts[3] = {pixel.rgb ? 16U : format.redShift, pixel.rgb ? 8U : format.greenShift,
                                 pixel.rgb ? 0U : format.blueShift};
    const ULONG formatShifts[3] = {format.redShift, format.greenShift, format.blueShift};

    ByteSource *in = data.in;
    const LONG piece = static_cast<LONG>(kLargestTake / pixel.bytes);
    for (LONG row = 0; row < height; ++row) {
        const UWORD *previous = rows[row & 1];
        UWORD *current = rows[(row & 1) ^ 1];
        for (LONG start = 0; start < width; start += piece) {
            const LONG count = width - start < piece ? width - start : piece;
            status = ensureBytes(in, static_cast<ULONG>(count) * pixel.bytes);
            if (status < kStatusOk) return status;
            const UBYTE *bytes = takeBytes(in, static_cast<ULONG>(count) * pixel.bytes);
            for (LONG column = start; column < start + count; ++column) {
                ULONG value = 0;
                bytes = parsePixel(pixel.bytes, pixel.bigEndian, bytes, &value);
                ULONG composed = 0;
                for (int c = 0; c < 3; ++c) {
                    const size_t at = static_cast<size_t>(column) * 3 + c;
                    LONG prediction = previous[at];
                    if (column > 0) {
                        prediction = static_cast<LONG>(current[at - 3]) + previous[at] - previous[at - 3];
                        if (prediction < 0) prediction = 0;
                        if (prediction > static_cast<LONG>(maxima[c])) prediction = static_cast<LONG>(maxima[c]);
                    }
                    const ULONG component =
                        (shiftDown(value, dataShifts[c]) + static_cast<ULONG>(prediction)) & maxima[c];
                    current[at] = static_cast<UWORD>(component);
                    composed |= shiftUp(component, formatShifts[c]);
                }
                output[column] = convertPixel(framebuffer, composed, framebuffer->wireBytesPerPixel);
            }
        }
        if (width > 0) putRect(framebuffer, context->readBuffer, 4, x, y + row, width, 1);
    }
    return closeTightData(&data);
}
