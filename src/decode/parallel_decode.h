// Rectangles of one update decoded on worker tasks while the reader goes on:
// the reader takes a rectangle's bytes into memory, a worker decodes them
// into the framebuffer, and what the display is told of each rectangle is
// told here, on the reader's side, in rectangle order once it is done.
//
// Raw, RRE, CoRRE, Hextile and Tight JPEG rectangles large enough to be
// worth it go to workers. A rectangle whose decoder keeps a stream running
// from one rectangle to the next (ZRLE, Zlib, ZlibHex, Tight's basic
// compression), and a small one, is decoded on the reader's side, in order,
// once no pending rectangle overlaps it. Every other rectangle (CopyRect,
// cursors, sizes, names) waits until all pending ones are done. Without a
// parallel decoder every rectangle is decoded as it comes.
#pragma once

#include "platform/exec_types.h"

struct ByteSource;
struct DecodeContext;
struct ParallelDecoder;

typedef LONG (*RectangleDecoder)(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height);

// How many workers to decode on for this many online processors: none (the
// reader decodes every rectangle) on one processor.
[[nodiscard]] ULONG decodeWorkersFor(ULONG processors);

// Connection set-up (context->decodeWorkers workers, below 2 none) and clean-up.
[[nodiscard]] bool startParallelDecoding(DecodeContext *context);
void endParallelDecoding(DecodeContext *context);

// One FramebufferUpdate: begin before its first rectangle, finish after its
// last (and after a failure): every pending rectangle is then done and shown.
void beginParallelUpdate(ParallelDecoder *parallel, DecodeContext *context);
// A rectangle the update loop has checked to lie inside the framebuffer.
// Returns the status of taking (or decoding) it, or the failure of an earlier
// rectangle that has come to light meanwhile.
[[nodiscard]] LONG decodeRectangle(ParallelDecoder *parallel, DecodeContext *context, ByteSource *in, LONG encoding,
                                   RectangleDecoder decode, LONG x, LONG y, LONG width, LONG height);
// Waits for every pending rectangle and shows them: kStatusOk, or the status
// of the first that failed.
[[nodiscard]] LONG finishPendingRectangles(ParallelDecoder *parallel, DecodeContext *context);
// While the reader waits: shows the rectangles done so far, then lets what is
// shown catch up.
void catchUpParallelUpdate(ParallelDecoder *parallel);
