// ZlibRaw: the rectangle's raw pixels as one block of the connection's
// ZlibRaw stream, inflated row band by row band as they are put in place.
#include "decode/decoder_state.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/inflate_source.h"
#include "decode/wire_rows.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "decode/decode_context.h"

LONG decodeZlibRaw(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    DecoderState *state = context->decoders;
    if (state == nullptr) return kStatusNoMemory;  // the stream comes from connection set-up
    Framebuffer *framebuffer = context->framebuffer;
    const ULONG n = framebuffer->wireBytesPerPixel;

    LONG status = ensureBytes(in, 4);
    if (status <= 0) return status;
    const ULONG length = takeU32(in);

    InflateSource inflater;
    openInflateSource(&inflater, &state->zlibRaw, in, length, state->inflated, kInflateBufferSize, kInflateOkOnly);
    // Fewer bytes than the rectangle needs are corrupted data; more are dropped.
    status = putWireRows(&inflater.source, framebuffer, n, framebuffer->format->bigEndian != 0, kConvertWirePixels, x,
                         y, width, height);
    if (status > 0) status = finishInflate(&inflater);
    if (status <= 0) return status;
    showChanged(context, x, y, width, height);
    return status;
}
