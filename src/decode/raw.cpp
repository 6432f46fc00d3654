// Raw: the rectangle's pixels row by row, taken in bands so that a large
// rectangle reaches the display while it is still arriving.
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/wire_rows.h"
#include "rfb/byte_source.h"
#include "base/status.h"
#include "decode/decode_context.h"

namespace {
constexpr LONG kBandRows = 32;
}

LONG decodeRaw(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = context->framebuffer;
    const ULONG n = framebuffer->wireBytesPerPixel;
    const bool bigEndian = framebuffer->format != nullptr && framebuffer->format->bigEndian != 0;
    for (LONG row = 0; row < height;) {
        const LONG rows = height - row < kBandRows ? height - row : kBandRows;
        const LONG status = putWireRows(in, framebuffer, n, bigEndian, kConvertWirePixels, x, y + row, width, rows);
        if (status <= 0) return status;
        showChanged(context, x, y + row, width, rows);
        row += rows;
    }
    return kStatusOk;
}
