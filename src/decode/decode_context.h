// The decoders' record on top of the connection: their state across updates,
// the scratch buffers of one update, where the session stands with its update
// requests, and the hook for a new screen size. The viewer's context (and so
// the client context) is built on it.
#pragma once

#include "decode/update_hooks.h"
#include "platform/exec_types.h"
#include "rfb/connection_context.h"

struct DecoderState;

enum UpdateOutstanding : ULONG { kNoUpdateOutstanding = 0, kIncrementalOutstanding = 1, kFullOutstanding = 2 };

struct DecodeContext : ConnectionContext {
    DecoderState *decoders;  // the connection's decoder state, from set-up to clean-up
    FramebufferResizeHook resizeHook;  // the shell's answer to DesktopSize

    // decoder scratch buffers, grow-only within one update
    UBYTE *readBuffer;
    UBYTE *decodeBuffer;
    ULONG readBufferCapacity;
    ULONG decodeBufferCapacity;

    ULONG updateOutstanding;  // UpdateOutstanding
    UWORD incrementalAllowed;
};
