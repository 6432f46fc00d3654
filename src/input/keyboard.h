// Keys of the viewer window as RFB key events: characters through the
// system keymap, modifiers from the qualifier changes.
#pragma once

struct ConnectionContext;
struct InputState;
struct IntuiMessage;

// Queues the key events of one IDCMP_RAWKEY message (a full queue drops them).
void translateKey(InputState *input, ConnectionContext *context, const IntuiMessage *message);
// Forgets the modifiers held (with the input queue, at session start).
void resetKeyboardState(InputState *input);
// Queues the releases of every key and emulated modifier still down on the
// server: the window lost the input, or the display goes away.
void releaseHeldKeys(InputState *input);
