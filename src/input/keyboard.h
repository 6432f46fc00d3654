// Keys of the viewer window as RFB key events: characters through the
// system keymap, modifiers from the qualifier changes.
#pragma once

struct ClientContext;
struct IntuiMessage;

// Queues the key events of one IDCMP_RAWKEY message (a full queue drops them).
void translateKey(ClientContext *context, const IntuiMessage *message);
// Forgets the modifiers held (with the input queue, at session start).
void resetKeyboardState();
