// The render target: what the renderers draw the framebuffer into and how.
// The display record is built on it: the display sets the window, the visible
// area and the mode up, the renderers only read them and keep their own state
// here.
#pragma once

#include <cstdint>

#include "decode/framebuffer.h"
#include "platform/exec_types.h"
#include "render/pending_area.h"

struct RastPort;

// The 1:1 renderer's own state, kept while renderMode is direct.
struct DirectState {
    UBYTE *lineBuffer;  // viewWidth * 128 bytes: converted bands on their way to the display
    ULONG lineBufferSize;
};

// One display column (or row) of the smooth renderer: the source columns
// (rows) it covers, in 8.8 fixed point.
struct SmoothSpan {
    ULONG count;  // source columns covered
    ULONG firstWeight;  // weight exponent of the partly covered first one
    ULONG first;  // first source column; for rows the pixel offset of the first row
};

// The sizes a scaler's tables were made for: until they are made again, a
// framebuffer or visible area of another size draws nothing (its tables
// would reach past it).
struct ScaleFit {
    ULONG sourceWidth, sourceHeight;
    LONG viewWidth, viewHeight;
};

// The nearest-pixel renderer's own state, kept while renderMode is scaled.
struct ScaledState {
    UBYTE *lineBuffer;  // viewWidth * 128 bytes
    ULONG lineBufferSize;
    ULONG *xTable;  // viewWidth entries: the source column of each display column
    ULONG *yTable;  // viewHeight entries: the pixel offset of each display row's source row
    ScaleFit fit;
};

// The smooth renderer's own state, kept while renderMode is smooth.
struct SmoothState {
    UBYTE *lineBuffer;  // viewWidth * 128 bytes
    ULONG lineBufferSize;
    SmoothSpan *xSpans;  // viewWidth
    SmoothSpan *ySpans;  // viewHeight
    UBYTE *penLookup;  // 512 pens by 3-3-3 colour, for colour-mapped screens
    // Spans of the same count and weight average with the same divisor:
    // each span's class, and the divisor's reciprocal for each pair of classes.
    UBYTE *xClass;  // viewWidth
    UBYTE *yClass;  // viewHeight
    ULONG *reciprocals;  // xClassCount * yClassCount; 0: the block is too large, divide
    uint64_t *weightSums;  // the same pairs' weight sums
    ULONG xClassCount, yClassCount;
    UWORD wideSums;  // some block is that large: sums are kept a component each
    UWORD smallBlocks;  // no block is larger than 2 × 2
    ScaleFit fit;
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
    ScaledState scaledState;
    SmoothState smoothState;
    OverlayState overlay;
    PendingArea pending;  // what the update being taken in changed
    LONG penTable[256];  // the pen showing each colour-table entry; -1 none
};
