#include "display/display.h"
#include "platform/graphics.h"
#include "render/direct.h"
#include "render/render.h"

namespace {

constexpr LONG kKindWindow = 1;
constexpr LONG kKindOwnScreen = 2;
constexpr ULONG kPlainCopy = 0xC0;

}  // namespace

// The scalers and the overlay take their rectangles here once they exist;
// until then those modes show nothing.
void renderRect(Display *display, LONG x, LONG y, LONG width, LONG height) {
    switch (display->renderMode) {
    case kRenderDirect: renderDirect(display, x, y, width, height); break;
    case kRenderScaled:
    case kRenderSmooth:
    case kRenderOverlay:
    case kRenderNone:
    default: break;
    }
}

void fillDisplayRect(Display *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue) {
    switch (display->renderMode) {
    case kRenderDirect: fillDirect(display, x, y, width, height, storedValue); break;
    case kRenderScaled:
    case kRenderSmooth:
    case kRenderOverlay:
    case kRenderNone:
    default: break;
    }
}

// An own screen never scrolls, so in 1:1 mode the copied pixels are already on
// it and a blit inside the window moves them; everywhere else the destination
// is drawn again from the framebuffer.
void copyDisplayRect(Display *display, LONG sourceX, LONG sourceY, LONG x, LONG y, LONG width, LONG height) {
    if (display->kind == kKindOwnScreen && display->renderMode == kRenderDirect) {
        if (display->rastPort == nullptr) return;
        ClipBlit(display->rastPort, sourceX + display->marginLeft, sourceY + display->marginTop, display->rastPort,
                 x + display->marginLeft, y + display->marginTop, width, height, kPlainCopy);
    } else if (display->kind == kKindWindow || display->kind == kKindOwnScreen) {
        renderRect(display, x, y, width, height);
    }
}
