#include "decode/inflate_engine.h"

#include <new>

#if FARSIGHT_INFLATE_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

#if FARSIGHT_INFLATE_ISAL

namespace {

constexpr ULONG kZlibHeaderBytes = 2;
// igzip counts a stream's output in 32 bits, and its portable code checks
// match distances against that count; a session's stream passes 4 GiB. Any
// count past the window allows every distance, so it is held below the wrap.
constexpr uint32_t kOutputCountHeld = 1U << 30;

bool zlibHeaderAccepted(const UBYTE header[2]) {
    const ULONG method = header[0] & 0x0F, window = header[0] >> 4;
    const bool checked = ((ULONG{header[0]} << 8) | header[1]) % 31 == 0;
    const bool presetDictionary = (header[1] & 0x20) != 0;  // none was agreed on
    return method == 8 && window <= 7 && checked && !presetDictionary;
}

}  // namespace

// The zlib header is read here and the deflate data handed to igzip as it
// is: its own zlib mode would also sum every byte for a check value that no
// server's stream ever reaches.
struct InflateEngine {
    inflate_state state;
    UBYTE header[kZlibHeaderBytes];
    ULONG headerHave;
};

InflateEngine *startInflateEngine() {
    auto *engine = new (std::nothrow) InflateEngine;
    if (engine == nullptr) return nullptr;
    isal_inflate_init(&engine->state);
    engine->state.crc_flag = ISAL_DEFLATE;
    engine->headerHave = 0;
    return engine;
}

void endInflateEngine(InflateEngine *engine) { delete engine; }

InflateResult inflateSome(InflateEngine *engine, InflateCall *call) {
    call->used = 0;
    call->produced = 0;
    while (engine->headerHave < kZlibHeaderBytes) {
        if (call->used == call->available) return kInflateGoesOn;
        engine->header[engine->headerHave++] = call->in[call->used++];
        if (engine->headerHave == kZlibHeaderBytes && !zlibHeaderAccepted(engine->header)) return kInflateRefused;
    }
    inflate_state &state = engine->state;
    if (state.block_state == ISAL_BLOCK_FINISH) return kInflateEnded;
    state.next_in = const_cast<UBYTE *>(call->in + call->used);
    state.avail_in = call->available - call->used;
    state.next_out = call->out;
    state.avail_out = call->room;
    const ULONG before = state.avail_in;
    const int result = isal_inflate(&state);
    call->used += before - state.avail_in;
    call->produced = call->room - state.avail_out;
    if (state.total_out > kOutputCountHeld) state.total_out = kOutputCountHeld;
    if (result < 0 || result == ISAL_NEED_DICT) return kInflateRefused;
    return state.block_state == ISAL_BLOCK_FINISH ? kInflateEnded : kInflateGoesOn;
}

#else

struct InflateEngine {
    z_stream stream;
};

InflateEngine *startInflateEngine() {
    auto *engine = new (std::nothrow) InflateEngine{};  // zlib's own allocator
    if (engine == nullptr) return nullptr;
    if (inflateInit(&engine->stream) != Z_OK) {
        delete engine;
        return nullptr;
    }
    // The check value at a stream's end is one no server's stream reaches:
    // they run for the whole connection. Summing every byte for it would cost
    // a tenth of the inflating.
    inflateValidate(&engine->stream, 0);
    return engine;
}

void endInflateEngine(InflateEngine *engine) {
    if (engine == nullptr) return;
    inflateEnd(&engine->stream);
    delete engine;
}

InflateResult inflateSome(InflateEngine *engine, InflateCall *call) {
    z_stream &stream = engine->stream;
    stream.next_in = const_cast<UBYTE *>(call->in);
    stream.avail_in = call->available;
    stream.next_out = call->out;
    stream.avail_out = call->room;
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    call->used = call->available - stream.avail_in;
    call->produced = call->room - stream.avail_out;
    if (result == Z_STREAM_END) return kInflateEnded;
    // Z_BUF_ERROR only says that this call could do nothing more.
    return result == Z_OK || result == Z_BUF_ERROR ? kInflateGoesOn : kInflateRefused;
}

#endif
