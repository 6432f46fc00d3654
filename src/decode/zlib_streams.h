// The connection-wide inflate streams and the decoders' per-connection state.
//
// A server compresses each encoding's data as one deflate stream that runs on
// for the whole connection, so the dictionary of one rectangle is used by the
// next: our inflate streams must live exactly as long as the connection.
#pragma once

#include "decode/inflate_engine.h"
#include "platform/exec_types.h"

struct DecodeContext;

// One inflate stream and whether it still has to be ended.
struct ZStream {
    InflateEngine *engine;
    UWORD live;
};

// Starts the stream; false (and not live) on failure.
[[nodiscard]] bool initStream(ZStream *zstream);
// Ends a live stream; safe on one that is not.
void endStream(ZStream *zstream);

// Inflating itself is the byte source of inflate_source.h: a rectangle's data
// is inflated in pieces as the decoder reads it.

// Makes the connection's decoder state (context->decoders; a state left from
// before is cleaned up first) and runs every set-up step, even after one
// fails; when any failed, runs the whole clean-up and returns false.
[[nodiscard]] bool setUpDecoders(DecodeContext *context);
// Runs the clean-up steps and frees the decoder state; safe when there is none.
void tearDownDecoders(DecodeContext *context);
