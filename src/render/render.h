// The hand-offs from the decoders to the display: each brings framebuffer
// rectangles (in framebuffer coordinates) to the viewer by the display's
// render mode (0 none, 1 direct, 2 scaled, 3 smooth, 4 overlay).
#pragma once

#include "platform/exec_types.h"

struct RenderTarget;
struct Framebuffer;

enum RenderMode : ULONG { kRenderNone = 0, kRenderDirect = 1, kRenderScaled = 2, kRenderSmooth = 3, kRenderOverlay = 4 };

void renderRect(RenderTarget *display, LONG x, LONG y, LONG width, LONG height);
void fillDisplayRect(RenderTarget *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue);
void copyDisplayRect(RenderTarget *display, LONG sourceX, LONG sourceY, LONG x, LONG y, LONG width, LONG height);

// One FramebufferUpdate: between the two, the hand-offs above only note what
// changed (the framebuffer holds it), and the finish draws all of it and hands
// it to the host at once, so that an update that arrives at once is shown
// when it ends, whole, and each pixel is converted once. One that keeps the
// reader waiting is drawn and shown as far as it has come at each wait
// (catch-up), so that drawing overlaps the transfer.
void beginDisplayUpdate(RenderTarget *display);
void catchUpDisplayUpdate(RenderTarget *display);
void finishDisplayUpdate(RenderTarget *display);
// renderRect at once, also during an update: for what lives on the display
// alone and is gone from the framebuffer right after (the local cursor). The
// update's changes under it are drawn first; it is shown with the rest of
// the update.
void renderRectNow(RenderTarget *display, LONG x, LONG y, LONG width, LONG height);
