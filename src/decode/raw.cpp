// Raw: the rectangle's pixels row by row, taken in bands so that a large
// rectangle reaches the display while it is still arriving.
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "decode/decode_context.h"

namespace {
constexpr LONG kBandRows = 32;
}

LONG decodeRaw(DecodeContext *context, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = context->framebuffer;
    ULONG n = framebuffer->wireBytesPerPixel;
    bool bigEndian = framebuffer->format != nullptr && framebuffer->format->bigEndian != 0;
    // width <= 65535 and n <= 4: a band always fits in 32 bits.
    ULONG rowBytes = static_cast<ULONG>(width) * n;
    if (!ensureScratch(context, rowBytes * kBandRows, 0)) return kStatusNoMemory;
    LONG status = kStatusOk;
    for (LONG row = 0; row < height && status > 0;) {
        LONG rows = height - row < kBandRows ? height - row : kBandRows;
        status = readExactly(context, context->readBuffer, rowBytes * static_cast<ULONG>(rows));
        if (status <= 0) break;
        convertRun(framebuffer, context->readBuffer, n, bigEndian, static_cast<ULONG>(width * rows));
        putRect(framebuffer, context->readBuffer, n, x, y + row, width, rows);
        showChanged(context, x, y + row, width, rows);
        row += rows;
    }
    return status;
}
