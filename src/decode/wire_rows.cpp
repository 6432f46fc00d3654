#include "decode/wire_rows.h"

#include "decode/framebuffer.h"
#include "rfb/byte_source.h"
#include "base/status.h"

LONG putWireRows(ByteSource *in, Framebuffer *framebuffer, ULONG n, bool bigEndian, WirePixelForm form, LONG x,
                 LONG y, LONG width, LONG height) {
    if (width <= 0 || height <= 0) return kStatusOk;
    const ULONG rowBytes = static_cast<ULONG>(width) * n;
    if (rowBytes <= kLargestTake) {
        const ULONG bandRows = kLargestTake / rowBytes;
        for (LONG row = 0; row < height;) {
            const LONG rows = static_cast<ULONG>(height - row) < bandRows ? height - row : static_cast<LONG>(bandRows);
            const LONG status = ensureBytes(in, rowBytes * static_cast<ULONG>(rows));
            if (status <= 0) return status;
            UBYTE *pixels = takeBytes(in, rowBytes * static_cast<ULONG>(rows));
            if (form == kConvertWirePixels)
                convertRun(framebuffer, pixels, n, bigEndian, static_cast<ULONG>(width) * static_cast<ULONG>(rows));
            putRect(framebuffer, pixels, n, x, y + row, width, rows);
            row += rows;
        }
        return kStatusOk;
    }
    // A row wider than one take goes in pieces.
    const LONG piece = static_cast<LONG>(kLargestTake / n);
    for (LONG row = 0; row < height; ++row) {
        for (LONG column = 0; column < width; column += piece) {
            const LONG count = width - column < piece ? width - column : piece;
            const LONG status = ensureBytes(in, static_cast<ULONG>(count) * n);
            if (status <= 0) return status;
            UBYTE *pixels = takeBytes(in, static_cast<ULONG>(count) * n);
            if (form == kConvertWirePixels) convertRun(framebuffer, pixels, n, bigEndian, static_cast<ULONG>(count));
            putRect(framebuffer, pixels, n, x + column, y + row, count, 1);
        }
    }
    return kStatusOk;
}
