// One rectangle on its way through the parallel decoder: its bytes taken
// from the server, the decoder that reads them, what it told the display
// (kept until the rectangles before it are shown), and the worker's own
// decoding record. Slots of these are kept from update to update, their
// buffers only growing.
#pragma once

#include "decode/parallel_decode.h"
#include "platform/exec_types.h"
#include "platform/worker_tasks.h"

struct DecodeContext;
struct Framebuffer;

enum SinkCallKind : UWORD { kCallChanged, kCallFilled, kCallCopied, kCallChangedNow };

struct SinkCall {
    UWORD kind;  // SinkCallKind
    LONG x, y, width, height;
    LONG sourceX, sourceY;  // copied
    ULONG value;            // filled
};

struct RectangleWork {
    WorkMessage message;  // first: the worker is handed this
    RectangleDecoder decode;
    LONG x, y, width, height;
    // The workers' own records (decoder state and scratch buffers, the
    // recording sink), by worker, and what the one that takes this rectangle
    // is to be handed.
    DecodeContext **records;
    Framebuffer *framebuffer;
    bool jpeg;  // a JPEG decompressor is needed

    UBYTE *bytes;  // the rectangle's bytes, as taken
    ULONG length;
    ULONG capacity;

    SinkCall *calls;
    ULONG callCount;
    ULONG callCapacity;
    bool callsLost;  // a call could not be kept: the whole rectangle is shown

    bool onWorker;  // sent to the pool (else decoded on the reader's side)
    bool finished;  // decoded on the reader's side
    LONG status;    // the decoder's
};

// How a rectangle's bytes were taken.
enum TakeResult : UWORD {
    kTakenWhole,      // all of it is in memory: a worker may decode it
    kTakenForReader,  // all of it is in memory, but it needs the connection's streams
    kTakenInPart,     // a fault was found on the way: the part up to it is in memory
    kNotTaken,        // nothing taken: decoded on the reader's side from the connection
};

// Takes the rectangle's bytes from in into work, as far as the encoding allows
// (kNotTaken for encodings that are never taken, or a rectangle too large).
// *result says how far; the status is that of the reads.
[[nodiscard]] LONG takeRectangle(DecodeContext *context, ByteSource *in, LONG encoding, RectangleWork *work,
                                 TakeResult *result);
