#include "decode/zlib_streams.h"

#include <cstring>

#include "decode/cursor.h"
#include "decode/tight.h"
#include "shell/client_context.h"

ZStream zlibRawStream;
ZStream zlibHexRawStream;
ZStream zlibHexTileStream;
ZStream zrleStream;

bool initStream(ZStream *zstream) {
    std::memset(&zstream->stream, 0, sizeof zstream->stream);  // no input, no output, zlib's allocator
    zstream->live = inflateInit(&zstream->stream) == Z_OK ? 1 : 0;
    return zstream->live != 0;
}

void endStream(ZStream *zstream) {
    if (zstream->live == 0) return;
    inflateEnd(&zstream->stream);
    zstream->live = 0;
}

int inflateInto(ZStream *zstream, const UBYTE *input, ULONG inputLength, UBYTE *output, ULONG outputRoom,
                ULONG *produced) {
    z_stream &stream = zstream->stream;
    stream.next_in = const_cast<Bytef *>(input);
    stream.avail_in = inputLength;
    stream.next_out = output;
    stream.avail_out = outputRoom;
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    if (produced != nullptr) *produced = outputRoom - stream.avail_out;
    return result;
}

namespace {

// A new connection starts with no shape and nothing drawn: what a previous
// connection left (position, drawn area) belongs to another framebuffer.
bool clearCursorState(ClientContext *context) {
    freeCursor(context);
    context->display.cursor = CursorState{};
    return true;
}

bool startZlibHexStreams(ClientContext *) {
    const bool raw = initStream(&zlibHexRawStream);
    const bool tile = initStream(&zlibHexTileStream);
    return raw && tile;
}

void endZlibHexStreams(ClientContext *) {
    endStream(&zlibHexRawStream);
    endStream(&zlibHexTileStream);
}

bool startZlibRawStream(ClientContext *) { return initStream(&zlibRawStream); }
void endZlibRawStream(ClientContext *) { endStream(&zlibRawStream); }

bool startZrleStream(ClientContext *) { return initStream(&zrleStream); }
void endZrleStream(ClientContext *) { endStream(&zrleStream); }

struct DecoderStateStep {
    bool (*setUp)(ClientContext *context);
    void (*cleanUp)(ClientContext *context);
};

// Set-up runs top to bottom, clean-up too. A decoder family with state of its
// own that lasts the connection adds one line here.
constexpr DecoderStateStep kDecoderStateSteps[] = {
    {clearCursorState,    freeCursor},
    {startZlibHexStreams, endZlibHexStreams},
    {startZlibRawStream,  endZlibRawStream},
    {startZrleStream,     endZrleStream},
    {setUpTight,          tearDownTight},
};

}  // namespace

bool setUpDecoders(ClientContext *context) {
    bool all = true;
    for (const DecoderStateStep &step : kDecoderStateSteps) {
        if (!step.setUp(context)) all = false;
    }
    if (!all) tearDownDecoders(context);
    return all;
}

void tearDownDecoders(ClientContext *context) {
    for (const DecoderStateStep &step : kDecoderStateSteps) step.cleanUp(context);
}
