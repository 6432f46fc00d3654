// CopyRect: a rectangle the client already has, moved within the framebuffer.
#include "decode/cursor.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/wire_integers.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "decode/decode_context.h"

LONG decodeCopyRect(DecodeContext *context, LONG x, LONG y, LONG width, LONG height) {
    UBYTE source[4];
    LONG status = readExactly(context, source, sizeof source);
    if (status <= 0) return status;
    LONG sourceX = wireU16(source), sourceY = wireU16(source + 2);
    Framebuffer *framebuffer = context->framebuffer;
    if (!rectangleInside(framebuffer, sourceX, sourceY, width, height)) return kStatusCorruptedData;
    // The drawn cursor is on the display only; off it goes before the display
    // copies its own pixels.
    hideCursor(context);
    copyRect(framebuffer, sourceX, sourceY, x, y, width, height);
    showCopied(context, sourceX, sourceY, x, y, width, height);
    return status;
}
