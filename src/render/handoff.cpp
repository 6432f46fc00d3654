#include "platform/graphics.h"
#include "render/direct.h"
#include "render/overlay.h"
#include "render/pending_area.h"
#include "render/render.h"
#include "render/render_target.h"
#include "render/scaled.h"
#include "render/smooth.h"

namespace {

constexpr LONG kKindWindow = 1;
constexpr LONG kKindOwnScreen = 2;
constexpr ULONG kPlainCopy = 0xC0;

void drawRect(RenderTarget *display, LONG x, LONG y, LONG width, LONG height) {
    switch (display->renderMode) {
    case kRenderDirect: renderDirect(display, x, y, width, height); break;
    case kRenderScaled: renderScaled(display, x, y, width, height); break;
    case kRenderSmooth: renderSmooth(display, x, y, width, height); break;
    case kRenderOverlay: renderOverlay(display, x, y, width, height); break;
    case kRenderNone:
    default: break;
    }
}

}  // namespace

void renderRect(RenderTarget *display, LONG x, LONG y, LONG width, LONG height) {
    if (display->pending.open) {
        notePending(&display->pending, x, y, width, height);
        return;
    }
    drawRect(display, x, y, width, height);
}

void renderRectNow(RenderTarget *display, LONG x, LONG y, LONG width, LONG height) {
    drawRect(display, x, y, width, height);
}

void fillDisplayRect(RenderTarget *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue) {
    // The framebuffer holds the fill already: during an update it is drawn
    // with whatever lines up with it.
    if (display->pending.open) {
        notePending(&display->pending, x, y, width, height);
        return;
    }
    switch (display->renderMode) {
    case kRenderDirect: fillDirect(display, x, y, width, height, storedValue); break;
    case kRenderScaled: fillScaled(display, x, y, width, height, storedValue); break;
    case kRenderSmooth: fillSmooth(display, x, y, width, height, storedValue); break;
    case kRenderOverlay: fillOverlay(display, x, y, width, height, storedValue); break;
    case kRenderNone:
    default: break;
    }
}

// An own screen never scrolls, so in 1:1 mode the copied pixels are already on
// it and a blit inside the window moves them, unless they are changes of the
// update still waiting to be drawn; everywhere else the destination is drawn
// again from the framebuffer.
void copyDisplayRect(RenderTarget *display, LONG sourceX, LONG sourceY, LONG x, LONG y, LONG width, LONG height) {
    const bool sourceShown = !pendingMeets(&display->pending, sourceX, sourceY, width, height);
    if (display->kind == kKindOwnScreen && display->renderMode == kRenderDirect && sourceShown) {
        if (display->rastPort == nullptr) return;
        ClipBlit(display->rastPort, sourceX + display->marginLeft, sourceY + display->marginTop, display->rastPort,
                 x + display->marginLeft, y + display->marginTop, width, height, kPlainCopy);
    } else if (display->kind == kKindWindow || display->kind == kKindOwnScreen) {
        renderRect(display, x, y, width, height);
    }
}

void beginDisplayUpdate(RenderTarget *display) {
    display->pending.count = 0;
    display->pending.open = 1;
}

namespace {

void drawPending(RenderTarget *display) {
    PendingArea &pending = display->pending;
    for (ULONG i = 0; i < pending.count; ++i) {
        const PendingBox &box = pending.boxes[i];
        drawRect(display, box.x, box.y, box.width, box.height);
    }
    pending.count = 0;
}

}  // namespace

// While the reader waits for the rest of an update, what it has so far is
// drawn: the drawing overlaps the transfer instead of following it.
void catchUpDisplayUpdate(RenderTarget *display) {
    if (display->pending.open) drawPending(display);
}

void finishDisplayUpdate(RenderTarget *display) {
    display->pending.open = 0;
    drawPending(display);
}
