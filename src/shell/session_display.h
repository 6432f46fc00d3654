// The display as the session sees it: opened, reconfigured and iconified from
// the options in force, with failures as status codes.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;

// At session start and when leaving the iconified state.
[[nodiscard]] LONG openSessionDisplay(ClientContext *context);
// After the display options or the desktop size changed.
[[nodiscard]] LONG applyDisplayOptions(ClientContext *context);
// Closes the display behind an AppIcon; uniconify brings it back.
[[nodiscard]] LONG iconify(ClientContext *context);
[[nodiscard]] LONG uniconify(ClientContext *context);
void removeAppIcon(ClientContext *context);

// Formatted into the context's title buffer, which they return.
CONST_STRPTR formatScreenTitle(ClientContext *context);
CONST_STRPTR formatShortTitle(ClientContext *context);

// The display's redraw hook: the cursor over the framebuffer (the hook context
// is the client context).
void redrawCursorOver(void *hookContext);

// Lets the protocol engine's colour-map, pixel-format and resize paths reach
// the display (render mode, display options, title).
void installDisplayHooks(ClientContext *context);
