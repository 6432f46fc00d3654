// Tight (7): a compression-control byte that can reset any of four zlib
// streams and picks the method: a fill with one colour, a JPEG image, or basic
// compression with a filter (copy, palette, gradient).
#include <cstdint>

#include "decode/decoder_state.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/jpeg_source.h"
#include "decode/tight.h"
#include "decode/zlib_streams.h"
#include "rfb/byte_source.h"
#include "base/status.h"
#include "decode/decode_context.h"

namespace {

enum : ULONG { kTightFill = 8, kTightJpeg = 9 };
enum : ULONG { kFilterCopy = 0, kFilterPalette = 1, kFilterGradient = 2 };
constexpr UBYTE kExplicitFilter = 0x40;

[[nodiscard]] LONG decodeTightFill(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    Framebuffer *framebuffer = context->framebuffer;
    const TightPixel pixel = tightPixelOf(framebuffer);
    const LONG status = ensureBytes(in, pixel.bytes);
    if (status < kStatusOk) return status;
    const ULONG value = tightStoredValue(framebuffer, pixel, takeBytes(in, pixel.bytes));
    fillRect(framebuffer, x, y, width, height, value);
    showFilled(context, x, y, width, height, value);
    return status;
}

[[nodiscard]] LONG decodeTightBasic(DecodeContext *context, ByteSource *in, UBYTE control, LONG x, LONG y, LONG width,
                                    LONG height) {
    const ULONG stream = (control >> 4) & 3;
    UBYTE filter = kFilterCopy;
    if ((control & kExplicitFilter) != 0) {
        const LONG status = ensureBytes(in, 1);
        if (status < kStatusOk) return status;
        filter = takeU8(in);
    }
    LONG status;
    switch (filter) {
    case kFilterCopy: status = decodeTightCopy(context, in, stream, x, y, width, height); break;
    case kFilterPalette: status = decodeTightPalette(context, in, stream, x, y, width, height); break;
    case kFilterGradient: status = decodeTightGradient(context, in, stream, x, y, width, height); break;
    default: status = kStatusCorruptedData; break;
    }
    // Whatever a filter managed to write is shown.
    showChanged(context, x, y, width, height);
    return status;
}

}  // namespace

TightPixel tightPixelOf(const Framebuffer *framebuffer) {
    const PixelFormat &format = *framebuffer->format;
    if (format.trueColour != 0 && format.bitsPerPixel == 32 && format.depth == 24 && format.redMax == 255 &&
        format.greenMax == 255 && format.blueMax == 255)
        return TightPixel{3, true, true};
    return TightPixel{framebuffer->wireBytesPerPixel, format.bigEndian != 0, false};
}

ULONG tightStoredValue(const Framebuffer *framebuffer, const TightPixel &pixel, const UBYTE *source) {
    // The three-byte form only exists for 32-bit formats, stored as 0x00RRGGBB.
    if (pixel.rgb) return (static_cast<ULONG>(source[0]) << 16) | (static_cast<ULONG>(source[1]) << 8) | source[2];
    ULONG value = 0;
    parsePixel(pixel.bytes, pixel.bigEndian, source, &value);
    return convertPixel(framebuffer, value, pixel.bytes);
}

LONG readCompactLength(ByteSource *in, ULONG *value) {
    ULONG length = 0;
    for (ULONG i = 0; i < 3; ++i) {
        const LONG status = ensureBytes(in, 1);
        if (status <= 0) return status;
        const ULONG byte = takeU8(in);
        if (i == 2) {
            length |= byte << 14;
            break;
        }
        length |= (byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) break;
    }
    *value = length;
    return kStatusOk;
}

LONG openTightData(DecodeContext *context, ByteSource *in, ULONG stream, ULONG size, TightData *data) {
    data->in = in;
    data->compressed = false;
    if (size < kTightMinToCompress) return kStatusOk;
    ULONG length = 0;
    const LONG status = readCompactLength(in, &length);
    if (status < kStatusOk) return status;
    DecoderState *state = context->decoders;
    ZStream *zstream = &state->tight[stream & 3];
    if (zstream->live == 0 && !initStream(zstream)) return kStatusCorruptedData;
    // Short data is corrupted (the filter's reads fail); more is dropped.
    openInflateSource(&data->inflater, zstream, in, length, state->inflated, kInflateBufferSize, kInflateOkOnly);
    data->in = &data->inflater.source;
    data->compressed = true;
    return kStatusOk;
}

LONG closeTightData(TightData *data) { return data->compressed ? finishInflate(&data->inflater) : kStatusOk; }

void resetTightStreams(DecoderState *decoders, ULONG bits) {
    for (ULONG i = 0; i < kTightStreamCount; ++i) {
        if ((bits & (1UL << i)) != 0) endStream(&decoders->tight[i]);
    }
}

LONG decodeTight(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    // The streams, palette and decompressor come from connection set-up.
    if (context->decoders == nullptr) return kStatusNoMemory;
    const LONG status = ensureBytes(in, 1);
    if (status < kStatusOk) return status;
    const UBYTE control = takeU8(in);
    resetTightStreams(context->decoders, control & 0x0F);
    switch (control >> 4) {
    case kTightFill: return decodeTightFill(context, in, x, y, width, height);
    case kTightJpeg: return decodeTightJpeg(context, in, x, y, width, height);
    default: return decodeTightBasic(context, in, control, x, y, width, height);
    }
}

bool setUpTight(DecodeContext *context) {
    // The state starts zero-filled: no stream live, an empty palette.
    context->decoders->jpeg = createJpegDecompressor();
    return context->decoders->jpeg != nullptr;
}

void tearDownTight(DecodeContext *context) {
    resetTightStreams(context->decoders, 0x0F);
    destroyJpegDecompressor(context->decoders->jpeg);
    context->decoders->jpeg = nullptr;
}
