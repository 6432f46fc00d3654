// CopyRect: a rectangle the client already has, moved within the framebuffer.
#include "decode/cursor.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "rfb/wire_integers.h"
#include "rfb/byte_source.h"
#include "base/status.h"
#include "decode/decode_context.h"

LONG decodeCopyRect(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    const LONG status = ensureBytes(in, 4);
    if (status <= 0) return status;
    const LONG sourceX = static_cast<LONG>(takeU16(in));
    const LONG sourceY = static_cast<LONG>(takeU16(in));
    Framebuffer *framebuffer = context->framebuffer;
    if (!rectangleInside(framebuffer, sourceX, sourceY, width, height)) return kStatusCorruptedData;
    // The drawn cursor is on the display only; off it goes before the display
    // copies its own pixels.
    hideCursor(context);
    copyRect(framebuffer, sourceX, sourceY, x, y, width, height);
    showCopied(context, sourceX, sourceY, x, y, width, height);
    return status;
}
