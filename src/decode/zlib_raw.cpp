// ZlibRaw: the rectangle's raw pixels as one block of the connection's
// ZlibRaw stream.
#include <zlib.h>

#include <algorithm>

#include "decode/compressed_block.h"
#include "decode/decoder_state.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/zlib_streams.h"
#include "render/render.h"
#include "rfb/status.h"
#include "shell/client_context.h"

LONG decodeZlibRaw(ClientContext *context, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = &context->display.framebuffer;
    const ULONG n = framebuffer->wireBytesPerPixel;

    const uint64_t pixelCount = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t size = pixelCount * n;
    // An empty rectangle still gets an output buffer: inflate wants one even
    // when it has no room to write.
    ULONG length = 0;
    const LONG status = readCompressedBlock(context, 0, std::max<uint64_t>(size, 1), &length);
    if (status <= 0) return status;
    const ULONG room = static_cast<ULONG>(size);
    if (length == 0 && room == 0) return status;

    ULONG produced = 0;
    if (inflateInto(&context->decoders->zlibRaw, context->readBuffer, length, context->decodeBuffer, room, &produced) != Z_OK)
        return kStatusCorruptedData;
    // Fewer bytes than the rectangle needs would leave part of it as whatever
    // the buffer held before.
    if (produced != room) return kStatusCorruptedData;

    convertRun(framebuffer, context->decodeBuffer, n, framebuffer->format->bigEndian != 0,
               static_cast<ULONG>(pixelCount));
    putRect(framebuffer, context->decodeBuffer, n, x, y, width, height);
    renderRect(&context->display, x, y, width, height);
    return status;
}
