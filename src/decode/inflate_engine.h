// The inflate under the connection's streams. The build chooses the library:
// ISA-L's igzip, which inflates the same streams in about half zlib's time,
// or zlib where ISA-L is not to be had. Either way a stream runs on across
// calls with its history, as a server's stream runs on across rectangles.
#pragma once

#include "platform/exec_types.h"

struct InflateEngine;

enum InflateResult : UWORD {
    kInflateGoesOn = 0,    // more may come with more input or room
    kInflateEnded = 1,     // the deflate stream has ended
    kInflateRefused = 2,   // the data is not a stream the library accepts
};

struct InflateCall {
    const UBYTE *in;
    ULONG available;  // bytes at in
    UBYTE *out;
    ULONG room;       // bytes at out
    ULONG used;       // set: input taken (held inside the engine or done with)
    ULONG produced;   // set: bytes written at out
};

// A new stream that expects a zlib header; none when memory is short.
[[nodiscard]] InflateEngine *startInflateEngine();
void endInflateEngine(InflateEngine *engine);
[[nodiscard]] InflateResult inflateSome(InflateEngine *engine, InflateCall *call);
