// What the dialog windows share: the requesters allocated once, and the
// closing and reopening of the dialogs together with the viewer's display.
#pragma once

#include "gui/dialog_records.h"

struct ClientContext;
struct Screen;

// The file, screen-mode and font requesters; false (none kept) unless all three exist.
[[nodiscard]] bool allocateRequesters(ClientContext *context);
// Closes the dialogs of the mask, remembering in stacking order those that lay on screen.
void closeDialogs(ClientContext *context, Screen *screen, ULONG mask);
// Reopens the remembered dialogs of the mask, back to front; 0 when one failed.
LONG reopenDialogs(ClientContext *context, ULONG mask);
// The viewer display's two hooks (the context is the hook context).
LONG afterDisplayOpen(void *context);
void beforeDisplayClose(void *context);
// At program end: the dialogs, the AppIcon, the dialog font, the requesters.
void freeDialogs(ClientContext *context);
