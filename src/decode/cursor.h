// The locally drawn cursor: the server's shape, drawn over the display (never
// left in the framebuffer), with a save-under of what it covers.
#pragma once

#include "platform/exec_types.h"

struct ByteSource;
struct DecodeContext;

// Part of the display record. The picture is painted into the framebuffer only
// while its rectangle is handed to the renderer; the save-under puts the
// framebuffer's own pixels straight back.
struct CursorState {
    UBYTE *image;      // width * height stored pixels, or none
    UBYTE *mask;       // width * height bytes: nonzero where the cursor is opaque
    UBYTE *saveUnder;  // room for width * height stored pixels
    LONG x, y;         // position of the hot spot in framebuffer coordinates
    LONG width, height;
    LONG hotX, hotY;
    // Where the cursor is shown on the display; all zero while it is not.
    LONG drawnX, drawnY, drawnWidth, drawnHeight;
    // The user's pointer has left the view: the system pointer shows
    // instead, and the cursor is not drawn until the pointer comes back.
    UWORD away;
};

[[nodiscard]] LONG decodeRichCursor(DecodeContext *context, ByteSource *in, LONG hotX, LONG hotY, LONG width, LONG height);
[[nodiscard]] LONG decodeXCursor(DecodeContext *context, ByteSource *in, LONG hotX, LONG hotY, LONG width, LONG height);
// Records the position and shows the cursor there; the previous picture goes.
void moveCursor(DecodeContext *context, LONG x, LONG y);
void redrawCursor(DecodeContext *context);
// Renders the framebuffer over the drawn cursor and forgets where it was.
void hideCursor(DecodeContext *context);
// The pointer left the view (the cursor goes) or came back into it (the
// next move or redraw shows it again).
void setCursorAway(DecodeContext *context, bool away);
// Drops the shape (the drawn rectangle stays recorded, for hideCursor).
void freeCursor(DecodeContext *context);
