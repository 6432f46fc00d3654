// The filters of Tight's basic compression: copy (the pixels themselves),
// palette (a colour list and indices, one bit per pixel for two colours) and
// gradient (differences from a prediction made from the neighbours).
#include <cstdint>

#include "decode/decoder_state.h"
#include "decode/framebuffer.h"
#include "decode/tight.h"
#include "rfb/socket.h"
#include "rfb/status.h"
#include "shell/client_context.h"

namespace {

[[nodiscard]] bool fitsLong(uint64_t size) { return size <= 0xFFFFFFFFULL; }

ULONG pixelCountOf(LONG width, LONG height) { return static_cast<ULONG>(width) * static_cast<ULONG>(height); }

// Shifts come from the server's pixel format, so they may be anything.
ULONG shiftDown(ULONG value, ULONG shift) { return shift >= 32 ? 0 : value >> shift; }
ULONG shiftUp(ULONG value, ULONG shift) { return shift >= 32 ? 0 : value << shift; }

}  // namespace

LONG decodeTightCopy(ClientContext *context, ULONG stream, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = &context->display.framebuffer;
    const TightPixel pixel = tightPixelOf(framebuffer);
    const uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * pixel.bytes;
    if (!fitsLong(size)) return kStatusNoMemory;
    const LONG status = readTightData(context, stream, static_cast<ULONG>(size));
    if (status < kStatusOk) return status;
    // Three-byte Tight pixels are already the bytes red, green, blue that
    // putRect takes; every other form is the format's own wire pixel.
    if (!pixel.rgb)
        convertRun(framebuffer, context->decodeBuffer, pixel.bytes, pixel.bigEndian, pixelCountOf(width, height));
    putRect(framebuffer, context->decodeBuffer, pixel.bytes, x, y, width, height);
    return status;
}

LONG decodeTightPalette(ClientContext *context, ULONG stream, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = &context->display.framebuffer;
    const TightPixel pixel = tightPixelOf(framebuffer);
    UBYTE countByte = 0;
    LONG status = readExactly(context, &countByte, 1);
    if (status < kStatusOk) return status;
    const ULONG colours = static_cast<ULONG>(countByte) + 1;  // 1 to 256: the table always has room

    if (!ensureScratch(context, colours * pixel.bytes, 0)) return kStatusNoMemory;
    status = readExactly(context, context->readBuffer, colours * pixel.bytes);
    if (status < kStatusOk) return status;
    ULONG *palette = context->decoders->tightPalette;
    for (ULONG i = 0; i < colours; ++i)
        palette[i] = tightStoredValue(framebuffer, pixel, context->readBuffer + i * pixel.bytes);
    context->decoders->tightPaletteSize = colours;

    const bool twoColours = colours <= 2;
    const uint64_t size = twoColours ? static_cast<uint64_t>(height) * ((static_cast<uint64_t>(width) + 7) / 8)
                                     : static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (!fitsLong(size)) return kStatusNoMemory;
    status = readTightData(context, stream, static_cast<ULONG>(size));
    if (status < kStatusOk) return status;
    if (twoColours) {
        drawMonoBitmap(framebuffer, context->decodeBuffer, x, y, width, height, palette[0], palette[1]);
    } else {
        // An index past the colours sent picks a colour of an earlier palette;
        // the table has all 256 entries, so it never reads outside it.
        drawIndexed(framebuffer, context->decodeBuffer, x, y, width, height, palette);
    }
    return status;
}

LONG decodeTightGradient(ClientContext *context, ULONG stream, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = &context->display.framebuffer;
    const TightPixel pixel = tightPixelOf(framebuffer);
    const PixelFormat &format = *framebuffer->format;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (!fitsLong(pixels * pixel.bytes)) return kStatusNoMemory;
    const LONG status = readTightData(context, stream, static_cast<ULONG>(pixels * pixel.bytes));
    if (status < kStatusOk) return status;

    // Work area: the output words, then two rows of three components each
    // (previous and current, alternating); the first previous row is zero.
    const uint64_t outputBytes = pixels * 4;
    const uint64_t rowComponents = static_cast<uint64_t>(width) * 3;
    if (!fitsLong(outputBytes + 2 * rowComponents * sizeof(UWORD))) return kStatusNoMemory;
    if (!ensureScratch(context, static_cast<ULONG>(outputBytes + 2 * rowComponents * sizeof(UWORD)), 0))
        return kStatusNoMemory;
    ULONG *output = reinterpret_cast<ULONG *>(context->readBuffer);
    UWORD *rows[2] = {reinterpret_cast<UWORD *>(context->readBuffer + outputBytes),
                      reinterpret_cast<UWORD *>(context->readBuffer + outputBytes) + rowComponents};
    for (uint64_t i = 0; i < rowComponents; ++i) rows[0][i] = 0;

    // The three-byte form carries 8-bit components at 16, 8 and 0 whatever the
    // format's shifts; the result is put together in the format's own layout.
    const ULONG maxima[3] = {pixel.rgb ? 255U : format.redMax, pixel.rgb ? 255U : format.greenMax,
                             pixel.rgb ? 255U : format.blueMax};
    const ULONG dataShifts[3] = {pixel.rgb ? 16U : format.redShift, pixel.rgb ? 8U : format.greenShift,
                                 pixel.rgb ? 0U : format.blueShift};
    const ULONG formatShifts[3] = {format.redShift, format.greenShift, format.blueShift};

    const UBYTE *data = context->decodeBuffer;
    for (LONG row = 0; row < height; ++row) {
        const UWORD *previous = rows[row & 1];
        UWORD *current = rows[(row & 1) ^ 1];
        for (LONG column = 0; column < width; ++column) {
            ULONG value = 0;
            data = parsePixel(pixel.bytes, pixel.bigEndian, data, &value);
            ULONG composed = 0;
            for (int c = 0; c < 3; ++c) {
                const size_t at = static_cast<size_t>(column) * 3 + c;
                LONG prediction = previous[at];
                if (column > 0) {
                    prediction = static_cast<LONG>(current[at - 3]) + previous[at] - previous[at - 3];
                    if (prediction < 0) prediction = 0;
                    if (prediction > static_cast<LONG>(maxima[c])) prediction = static_cast<LONG>(maxima[c]);
                }
                const ULONG component = (shiftDown(value, dataShifts[c]) + static_cast<ULONG>(prediction)) & maxima[c];
                current[at] = static_cast<UWORD>(component);
                composed |= shiftUp(component, formatShifts[c]);
            }
            *output++ = convertPixel(framebuffer, composed, framebuffer->wireBytesPerPixel);
        }
    }
    putRect(framebuffer, context->readBuffer, 4, x, y, width, height);
    return status;
}
