#include "platform/graphics.h"
#include "platform/intuition.h"
#include "render/direct.h"
#include "render/overlay.h"
#include "render/pending_area.h"
#include "render/render.h"
#include "render/render_target.h"
#include "render/scale_geometry.h"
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
    // Changes of the update under it go first: drawn later they would cover it.
    if (display->pending.open) {
        PendingBox under[kPendingBoxes];
        const ULONG count = takePendingMeeting(&display->pending, x, y, width, height, under);
        for (ULONG i = 0; i < count; ++i) drawRect(display, under[i].x, under[i].y, under[i].width, under[i].height);
    }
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

// Where drawing the framebuffer box lands in the rastport; false where nothing does.
bool shownBoxOf(const RenderTarget *display, const PendingBox &box, DamageBox *shown) {
    if (display->renderMode == kRenderDirect)
        return directWindowBox(display, box.x, box.y, box.width, box.height, shown);
    if (display->renderMode != kRenderScaled && display->renderMode != kRenderSmooth &&
        display->renderMode != kRenderOverlay)
        return false;
    // The scalers draw whole groups of 32 columns on pens; the host scales the
    // layer into the visible area as mapToView does.
    const bool roundTo32 = display->renderMode != kRenderOverlay && display->trueColour == 0;
    ViewBox view;
    if (!mapToView(display, box.x, box.y, box.width, box.height, roundTo32, &view)) return false;
    *shown = {display->marginLeft + view.left, display->marginTop + view.top, view.width(), view.height()};
    return true;
}

// What the update changed so far, drawn and given to the host in one go: the
// boxes noted here are all the host is told of it, nothing is noted twice.
void showPending(RenderTarget *display) {
    PendingArea &pending = display->pending;
    DamageBox shown[kPendingBoxes];
    ULONG count = 0;
    BitMap *bitMap = display->rastPort != nullptr ? display->rastPort->BitMap : nullptr;
    holdBitMapDamage(bitMap, true);
    for (ULONG i = 0; i < pending.count; ++i) {
        const PendingBox &box = pending.boxes[i];
        drawRect(display, box.x, box.y, box.width, box.height);
        if (shownBoxOf(display, box, &shown[count])) ++count;
    }
    holdBitMapDamage(bitMap, false);
    pending.count = 0;
    showRastPortBoxes(display->rastPort, shown, count);
}

}  // namespace

// While the reader waits for the rest of an update, what it has so far is
// drawn and shown: the drawing overlaps the transfer instead of following it.
void catchUpDisplayUpdate(RenderTarget *display) {
    if (display->pending.open) showPending(display);
}

void finishDisplayUpdate(RenderTarget *display) {
    display->pending.open = 0;
    showPending(display);
}
