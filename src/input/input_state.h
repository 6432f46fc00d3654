// The input layer's record: what it keeps from one message of the viewer
// window to the next, for the session the client context holds it for.
#pragma once

#include "input/input_queue.h"
#include "platform/exec_types.h"

// Plain data: the client context starts zeroed, and clearInput empties it
// at every session start.
struct InputState {
    InputQueue queue;

    // The pointer buttons held.
    ULONG buttons;
    // The left button went down with right Amiga held and stands for the
    // middle button until it comes up, whatever happens to right Amiga
    // meanwhile.
    bool middleEmulated;

    // The qualifiers left by the last key message handled.
    ULONG previousQualifiers;
    // What each raw key's press left down on the server: its release must
    // name the same key symbol, whatever the key maps to by then (Shift let
    // go first, a layout switched in between), or the server keeps it down.
    ULONG heldKeysyms[128];
    // And the place it was pressed at, which its release names too.
    ULONG heldScanCodes[128];
    // Right Alt is down on the server as AltGr, not as Alt_R (see translateKey).
    bool levelThreeHeld;
};
