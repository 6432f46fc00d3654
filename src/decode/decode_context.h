// The decoders' record on top of the connection: their state across updates,
// the scratch buffers of one update, where the session stands with its update
// requests, the framebuffer and cursor they draw (which the display holds),
// where their changes go and the hook for a new screen size. The viewer's context (and so
// the client context) is built on it.
#pragma once

#include "decode/cursor.h"
#include "decode/framebuffer.h"
#include "decode/update_hooks.h"
#include "platform/exec_types.h"
#include "rfb/connection_context.h"

struct DecoderState;
struct ParallelDecoder;

enum UpdateOutstanding : ULONG { kNoUpdateOutstanding = 0, kIncrementalOutstanding = 1, kFullOutstanding = 2 };

struct DecodeContext : ConnectionContext {
    DecoderState *decoders;  // the connection's decoder state, from set-up to clean-up
    // Set by the shell before set-up: how many workers decode rectangles
    // (below 2: every rectangle is decoded as it comes, by the reader).
    ULONG decodeWorkers;
    ParallelDecoder *parallel;  // the workers, from set-up to clean-up; none: decoded as they come
    UpdateHooks updateHooks;  // the shell's answers to DesktopSize and DesktopName

    // decoder scratch buffers, grow-only within one update
    UBYTE *readBuffer;
    UBYTE *decodeBuffer;
    ULONG readBufferCapacity;
    ULONG decodeBufferCapacity;

    ULONG updateOutstanding;  // UpdateOutstanding
    UWORD incrementalAllowed;
    // Set by the shell from the options: nothing shows the framebuffer, so
    // only full updates are asked for and the server's pointer is not followed.
    UWORD noDisplay;
    // New protocol settings wait to be sent; no update request may go before them.
    UWORD settingsChanged;
    // The origin pixel alone was asked for, to have the server answer an
    // incremental request at once: only an update that draws that pixel (or
    // gives a new size) is sure to come after the server read the request.
    UWORD originRequested;
    // Set by a session that asks for the next update at the end of each one:
    // the update loop asks before it draws, so that the server prepares the
    // next update while this one is drawn.
    UWORD requestBeforeDrawing;
    // The server sent its screen layout (ExtendedDesktopSize), so it takes
    // SetDesktopSize; the id of its first screen, for the one the client asks for.
    UWORD desktopLayoutKnown;
    ULONG firstScreenId;

    // What the server showed it speaks: a fence came from it, or the end of
    // continuous updates (its answer to our offering them).
    UWORD serverFences;
    UWORD serverContinuousUpdates;
    // A new pixel format was sent behind a fence: updates stay in the old
    // format until the server's reply to that fence.
    UWORD formatFencePending;
    // Continuous updates are on for this area: no incremental requests.
    UWORD continuousUpdates;
    ULONG continuousX, continuousY, continuousWidth, continuousHeight;

    // Set by the layer that holds them (attachDisplay); no sink: changes stay
    // in the framebuffer.
    Framebuffer *framebuffer;
    CursorState *cursor;
    const UpdateSink *sink;
    void *sinkTarget;
};

inline void beginShownUpdate(DecodeContext *context) {
    if (context->sink != nullptr) context->sink->begin(context->sinkTarget);
}
inline void finishShownUpdate(DecodeContext *context) {
    if (context->sink != nullptr) context->sink->finish(context->sinkTarget);
}
inline void showChanged(DecodeContext *context, LONG x, LONG y, LONG width, LONG height) {
    if (context->sink != nullptr) context->sink->changed(context->sinkTarget, x, y, width, height);
}
inline void showFilled(DecodeContext *context, LONG x, LONG y, LONG width, LONG height, ULONG storedValue) {
    if (context->sink != nullptr) context->sink->filled(context->sinkTarget, x, y, width, height, storedValue);
}
inline void showCopied(DecodeContext *context, LONG sourceX, LONG sourceY, LONG x, LONG y, LONG width, LONG height) {
    if (context->sink != nullptr) context->sink->copied(context->sinkTarget, sourceX, sourceY, x, y, width, height);
}
inline void showChangedNow(DecodeContext *context, LONG x, LONG y, LONG width, LONG height) {
    if (context->sink != nullptr) context->sink->changedNow(context->sinkTarget, x, y, width, height);
}
