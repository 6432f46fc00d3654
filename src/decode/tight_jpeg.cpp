// Tight's JPEG method: a compact length and that many bytes of a JPEG image.
#include "decode/framebuffer.h"
#include "decode/jpeg_source.h"
#include "decode/tight.h"
#include "rfb/byte_source.h"
#include "base/status.h"
#include "decode/decode_context.h"

LONG decodeTightJpeg(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    ULONG length = 0;
    LONG status = readCompactLength(in, &length);
    if (status < kStatusOk) return status;
    // An image already in memory whole (taken ahead for a worker) is
    // decompressed where it lies.
    const UBYTE *image;
    if (bytesAvailable(in) >= length) {
        if (!ensureScratch(context, 0, static_cast<ULONG>(width) * 3)) return kStatusNoMemory;
        image = takeBytes(in, length);
    } else {
        if (!ensureScratch(context, length, static_cast<ULONG>(width) * 3)) return kStatusNoMemory;
        status = readBytes(in, context->readBuffer, length);
        if (status < kStatusOk) return status;
        image = context->readBuffer;
    }
    const LONG result = decompressJpeg(context, image, length, x, y, width, height);
    // The rows decoded before a fault are in the framebuffer; show them too.
    showChanged(context, x, y, width, height);
    // A damaged image costs only its own rectangle: all of it was read, so the
    // connection is in step and the rest of the update can be drawn. Only a
    // real shortage of memory ends the session.
    return result == kStatusNoMemory ? result : status;
}
