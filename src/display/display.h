// The display record: the viewer's window or own screen with its framebuffer,
// colour table, cursor and render state. Each part adds the fields it owns.
#pragma once

#include "decode/cursor.h"
#include "decode/framebuffer.h"

struct RastPort;

// The 1:1 renderer's own state, kept while renderMode is direct.
struct DirectState {
    UBYTE *lineBuffer;  // viewWidth * 128 bytes: converted bands on their way to the display
    ULONG lineBufferSize;
};

struct Display {
    CursorState cursor;
    Framebuffer framebuffer;
    // Set when the server changed the desktop size: the display is to be
    // re-opened at the framebuffer's new size before the next update.
    UWORD reopenRequested;

    // How the framebuffer reaches the window (the viewport chooses).
    LONG renderMode;  // RenderMode
    LONG viewX, viewY;  // framebuffer pixel shown at the visible area's top left
    LONG viewWidth, viewHeight;  // the visible area, in window pixels
    LONG marginLeft, marginTop, marginRight, marginBottom;  // window edges to the visible area
    UWORD scale;  // the whole framebuffer is fitted into the visible area
    LONG trueColour;  // the screen holds direct colour (nonzero) or pens (0)
    LONG kind;  // 0 closed, 1 window, 2 own screen
    RastPort *rastPort;  // the window's, while it is open
    DirectState direct;
    LONG penTable[256];  // the pen showing each colour-table entry; -1 none
};
