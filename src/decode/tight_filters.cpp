// The filters of Tight's basic compression: copy (the pixels themselves),
// palette (a colour list and indices, one bit per pixel for two colours) and
// gradient (differences from a prediction made from the neighbours).
#include <cstdint>
#include <cstring>

#include "decode/decoder_state.h"
#include "decode/framebuffer.h"
#include "platform/byte_order.h"
#include "decode/tight.h"
#include "decode/wire_rows.h"
#include "rfb/byte_source.h"
#include "base/limits.h"
#include "base/status.h"
#include "decode/decode_context.h"

LONG decodeTightCopy(DecodeContext *context, ByteSource *in, ULONG stream, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = context->framebuffer;
    const TightPixel pixel = tightPixelOf(framebuffer);
    ULONG size = 0;
    if (!checkedSize(ULONG(width), ULONG(height), pixel.bytes, &size)) return kStatusNoMemory;
    TightData data;
    LONG status = openTightData(context, in, stream, size, &data);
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
                        palette, kTightPaletteEntries);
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
            drawIndexed(framebuffer, takeBytes(in, static_cast<ULONG>(count)), x + column, y + row, count, 1, palette,
                        kTightPaletteEntries);
        }
    }
    return kStatusOk;
}

}  // namespace

LONG decodeTightPalette(DecodeContext *context, ByteSource *in, ULONG stream, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = context->framebuffer;
    const TightPixel pixel = tightPixelOf(framebuffer);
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
    ULONG size = 0;
    if (!checkedSize(twoColours ? (ULONG(width) + 7) / 8 : ULONG(width), ULONG(height), 1, &size))
        return kStatusNoMemory;
    TightData data;
    status = openTightData(context, in, stream, size, &data);
    if (status < kStatusOk) return status;
    // An index past the colours sent picks a colour of an earlier palette;
    // the table has all 256 entries, so it never reads outside it.
    status = twoColours ? drawMonoRows(data.in, framebuffer, x, y, width, height, palette)
                        : drawIndexedRows(data.in, framebuffer, x, y, width, height, palette);
    if (status < kStatusOk) return status;
    return closeTightData(&data);
}

namespace {


// How the gradient's components sit in a data pixel and in the format's own
// layout. Shifts come from the server's pixel format, so they may be
// anything: in 64 bits a shift of up to 63 leaves nothing of a 32-bit value
// past 31, as the format means.
struct GradientShape {
    LONG maxima[3];
    ULONG dataShifts[3];
    ULONG formatShifts[3];
};

ULONG shiftLimit(ULONG shift) { return shift > 63 ? 63 : shift; }

// Pixels start to start + count of a row: each component is the data's plus
// the prediction from the left, upper and upper-left neighbours, clamped.
// The pixel size is fixed per instance, so the loop reads each pixel inline.
template <ULONG N>
void predictPiece(const UBYTE *bytes, bool bigEndian, LONG start, LONG count, const UWORD *previous, UWORD *current,
                  ULONG *output, const GradientShape &shape) {
    for (LONG column = start; column < start + count; ++column, bytes += N) {
        const uint64_t value = wirePixelValue(bytes, N, bigEndian);
        uint64_t composed = 0;
        for (int c = 0; c < 3; ++c) {
            const size_t at = static_cast<size_t>(column) * 3 + c;
            LONG prediction = previous[at];
            if (column > 0) {
                prediction = static_cast<LONG>(current[at - 3]) + previous[at] - previous[at - 3];
                if (prediction < 0) prediction = 0;
                if (prediction > shape.maxima[c]) prediction = shape.maxima[c];
            }
            const ULONG component =
                (static_cast<ULONG>(value >> shape.dataShifts[c]) + static_cast<ULONG>(prediction)) &
                static_cast<ULONG>(shape.maxima[c]);
            current[at] = static_cast<UWORD>(component);
            composed |= uint64_t{component} << shape.formatShifts[c];
        }
        output[column] = static_cast<ULONG>(composed);
    }
}

}  // namespace

LONG decodeTightGradient(DecodeContext *context, ByteSource *in, ULONG stream, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = context->framebuffer;
    const TightPixel pixel = tightPixelOf(framebuffer);
    const PixelFormat &format = *framebuffer->format;
    ULONG size = 0;
    if (!checkedSize(ULONG(width), ULONG(height), pixel.bytes, &size)) return kStatusNoMemory;
    TightData data;
    LONG status = openTightData(context, in, stream, size, &data);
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
    const GradientShape shape = {
        {static_cast<LONG>(pixel.rgb ? 255U : format.redMax), static_cast<LONG>(pixel.rgb ? 255U : format.greenMax),
         static_cast<LONG>(pixel.rgb ? 255U : format.blueMax)},
        {shiftLimit(pixel.rgb ? 16U : format.redShift), shiftLimit(pixel.rgb ? 8U : format.greenShift),
         shiftLimit(pixel.rgb ? 0U : format.blueShift)},
        {shiftLimit(format.redShift), shiftLimit(format.greenShift), shiftLimit(format.blueShift)}};
    // The composed values are the format's own pixels in host order: the
    // generic conversion turns them into stored values a row at a time; the
    // other kinds store them as they are.
    const ULONG wire = framebuffer->wireBytesPerPixel;
    const bool convertRows = framebuffer->conversionKind == kConvertGeneric && wire >= 2 && wire <= 4;

    in = data.in;
    const LONG piece = static_cast<LONG>(kLargestTake / pixel.bytes);
    for (LONG row = 0; row < height; ++row) {
        const UWORD *previous = rows[row & 1];
        UWORD *current = rows[(row & 1) ^ 1];
        for (LONG start = 0; start < width; start += piece) {
            const LONG count = width - start < piece ? width - start : piece;
            status = ensureBytes(in, static_cast<ULONG>(count) * pixel.bytes);
            if (status < kStatusOk) return status;
            const UBYTE *bytes = takeBytes(in, static_cast<ULONG>(count) * pixel.bytes);
            switch (pixel.bytes) {
            case 1: predictPiece<1>(bytes, pixel.bigEndian, start, count, previous, current, output, shape); break;
            case 2: predictPiece<2>(bytes, pixel.bigEndian, start, count, previous, current, output, shape); break;
            case 3: predictPiece<3>(bytes, pixel.bigEndian, start, count, previous, current, output, shape); break;
            default: predictPiece<4>(bytes, pixel.bigEndian, start, count, previous, current, output, shape); break;
            }
        }
        if (width > 0) {
            if (convertRows)
                convertRun(framebuffer, context->readBuffer, 4, hostIsBigEndian(), static_cast<ULONG>(width));
            putRect(framebuffer, context->readBuffer, 4, x, y + row, width, 1);
        }
    }
    return closeTightData(&data);
}
