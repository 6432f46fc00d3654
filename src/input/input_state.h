// The input layer's record: what it keeps from one message of the viewer
// window to the next, for the session the client context holds it for.
#pragma once

#include "input/input_queue.h"
#include "platform/exec_types.h"

// What the options say of the input, handed down by the shell when a
// connection is set up and whenever they change; zero is the options'
// defaults.
struct InputSettings {
    UWORD viewOnly;           // nothing goes to the server
    UWORD amigaCursor;        // the system pointer stays over the view
    UWORD keyboardEmulation;  // right Shift with a cursor key is a page key
    UWORD noLeftAmigaKey;     // left Amiga is no modifier of the server's
    UWORD noDisplay;          // nothing shows the framebuffer, nor the cursor in it
};

// Plain data: the client context starts zeroed, and clearInput empties it
// at every session start (but for the settings).
struct InputState {
    InputSettings settings;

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
