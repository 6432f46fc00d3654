#include "decode/zlib_streams.h"

#include <cstring>

#include "decode/cursor.h"
#include "decode/decoder_state.h"
#include "decode/parallel_decode.h"
#include "decode/tight.h"
#include "decode/decode_context.h"
#include "base/resources.h"

bool initStream(ZStream *zstream) {
    zstream->engine = startInflateEngine();
    zstream->live = zstream->engine != nullptr ? 1 : 0;
    return zstream->live != 0;
}

void endStream(ZStream *zstream) {
    if (zstream->live == 0) return;
    endInflateEngine(zstream->engine);
    zstream->engine = nullptr;
    zstream->live = 0;
}

namespace {

// A new connection starts with no shape and nothing drawn: what a previous
// connection left (position, drawn area) belongs to another framebuffer.
bool clearCursorState(DecodeContext *context) {
    freeCursor(context);
    *context->cursor = CursorState{};
    return true;
}

bool startZlibHexStreams(DecodeContext *context) {
    const bool raw = initStream(&context->decoders->zlibHexRaw);
    const bool tile = initStream(&context->decoders->zlibHexTile);
    return raw && tile;
}

void endZlibHexStreams(DecodeContext *context) {
    endStream(&context->decoders->zlibHexRaw);
    endStream(&context->decoders->zlibHexTile);
}

bool startZlibRawStream(DecodeContext *context) { return initStream(&context->decoders->zlibRaw); }
void endZlibRawStream(DecodeContext *context) { endStream(&context->decoders->zlibRaw); }

bool startZrleStream(DecodeContext *context) { return initStream(&context->decoders->zrle); }
void endZrleStream(DecodeContext *context) { endStream(&context->decoders->zrle); }


struct DecoderStateStep {
    bool (*setUp)(DecodeContext *context);
    void (*cleanUp)(DecodeContext *context);
};

// Set-up runs top to bottom, clean-up too. A decoder family with state of its
// own that lasts the connection adds one line here.
constexpr DecoderStateStep kDecoderStateSteps[] = {
    {clearCursorState,    freeCursor},
    {startZlibHexStreams, endZlibHexStreams},
    {startZlibRawStream,  endZlibRawStream},
    {startZrleStream,     endZrleStream},
    {setUpTight,          tearDownTight},
    {startParallelDecoding, endParallelDecoding},
};

}  // namespace

bool setUpDecoders(DecodeContext *context) {
    tearDownDecoders(context);
    // Zero-filled: every stream not live, no palette, no decompressor.
    context->decoders = static_cast<DecoderState *>(allocClear(sizeof(DecoderState)));
    if (context->decoders == nullptr) {
        clearCursorState(context);
        return false;
    }
    bool all = true;
    for (const DecoderStateStep &step : kDecoderStateSteps) {
        if (!step.setUp(context)) all = false;
    }
    if (!all) tearDownDecoders(context);
    return all;
}

void tearDownDecoders(DecodeContext *context) {
    if (context->decoders == nullptr) {
        freeCursor(context);
        return;
    }
    for (const DecoderStateStep &step : kDecoderStateSteps) step.cleanUp(context);
    freeMemory(context->decoders);
    context->decoders = nullptr;
}
