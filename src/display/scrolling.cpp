#include <algorithm>
#include <cstdlib>

#include "display/display.h"
#include "display/viewport.h"
#include "platform/graphics.h"
#include "render/render.h"

namespace {

constexpr ULONG kPlainCopy = 0xC0;

}  // namespace

void scrollView(Display *display, LONG x, LONG y) {
    const LONG dx = x - display->viewX;
    const LONG dy = y - display->viewY;
    const LONG width = display->viewWidth;
    const LONG height = display->viewHeight;
    // A scroller dragged far can move by more than the visible size: then
    // nothing stays to be moved and each strip is cut to the visible area.
    const LONG shiftX = std::min(std::abs(dx), width);
    const LONG shiftY = std::min(std::abs(dy), height);

    if (display->rastPort != nullptr && width - shiftX > 0 && height - shiftY > 0) {
        ClipBlit(display->rastPort, display->marginLeft + (dx > 0 ? shiftX : 0),
                 display->marginTop + (dy > 0 ? shiftY : 0), display->rastPort,
                 display->marginLeft + (dx < 0 ? shiftX : 0), display->marginTop + (dy < 0 ? shiftY : 0),
                 width - shiftX, height - shiftY, kPlainCopy);
    }
    display->viewX = display->wantedViewX = x;
    display->viewY = display->wantedViewY = y;

    if (dy < 0) renderRect(display, x, y, width, shiftY);
    if (dy > 0) renderRect(display, x, y + height - shiftY, width, shiftY);
    if (dx < 0) renderRect(display, x, y, shiftX, height);
    if (dx > 0) renderRect(display, x + width - shiftX, y, shiftX, height);
}
