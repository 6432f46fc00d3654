// The locally drawn cursor: the server's shape, drawn over the display (never
// left in the framebuffer), with a save-under of what it covers.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;

[[nodiscard]] LONG decodeRichCursor(ClientContext *context, LONG hotX, LONG hotY, LONG width, LONG height);
[[nodiscard]] LONG decodeXCursor(ClientContext *context, LONG hotX, LONG hotY, LONG width, LONG height);
void moveCursor(ClientContext *context, LONG x, LONG y);
void redrawCursor(ClientContext *context);
void hideCursor(ClientContext *context);
void freeCursor(ClientContext *context);
