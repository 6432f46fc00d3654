// The render target: what the renderers draw the framebuffer into and how.
// The display record is built on it: the display sets the window, the visible
// area and the mode up, the renderers only read them and keep their own state
// here.
#pragma once

#include "decode/framebuffer.h"
#include "platform/exec_types.h"
#include "render/pending_area.h"

struct RastPort;

// The 1:1 renderer's own state, kept while renderMode is direct.
struct DirectState {
    UBYTE *lineBuffer;  // viewWidth * 128 bytes: converted bands on their way to the display
    ULONG lineBufferSize;
};

// The overlay's video layer, while renderMode is overlay; its size is the
// framebuffer's when it was made.
struct OverlayState {
    APTR layer;
    ULONG width, height;
};

struct RenderTarget {
    Framebuffer framebuffer;

    // How the framebuffer reaches the window (the viewport chooses).
    LONG renderMode;  // RenderMode
    LONG viewX, viewY;  // framebuffer pixel shown at the visible area's top left
    LONG viewWidth, viewHeight;  // the visible area, in window pixels
    LONG marginLeft, marginTop;  // window edges to the visible area
    LONG trueColour;  // the screen holds direct colour (nonzero) or pens (0)
    LONG kind;  // DisplayRecordKind of the display
    RastPort *rastPort;  // the window's, while it is open
    DirectState direct;
    OverlayState overlay;
    PendingArea pending;  // what the update being taken in changed
    LONG penTable[256];  // the pen showing each colour-table entry; -1 none
};
