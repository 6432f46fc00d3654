#include <algorithm>

#include "display/display.h"
#include "display/toolbar.h"
#include "display/viewport.h"
#include "platform/intuition.h"
#include "render/render.h"

void layoutViewport(Display *display) {
    const Window *window = display->window;
    if (window == nullptr) return;
    display->renderMode = kRenderNone;

    // The own screen's window has no borders, so there the toolbar alone makes the top margin.
    display->marginLeft = window->BorderLeft;
    display->marginTop = window->BorderTop + (display->toolbar ? toolbarHeight() : 0);
    display->marginRight = window->BorderRight;
    display->marginBottom = window->BorderBottom;

    const LONG framebufferWidth = static_cast<LONG>(display->framebuffer.width);
    const LONG framebufferHeight = static_cast<LONG>(display->framebuffer.height);
    LONG width = std::max<LONG>(window->Width - display->marginLeft - display->marginRight, 0);
    LONG height = std::max<LONG>(window->Height - display->marginTop - display->marginBottom, 0);
    if (!display->scale) {
        width = std::min(width, framebufferWidth);
        height = std::min(height, framebufferHeight);
    }
    display->viewWidth = width;
    display->viewHeight = height;
    display->laidOutWidth = framebufferWidth;
    display->laidOutHeight = framebufferHeight;

    if (display->kind == kDisplayKindScreen || display->scale) {
        display->viewX = display->viewY = 0;
        return;
    }
    // The wanted position is kept as asked, so that a window grown back later
    // returns to it.
    display->viewX = std::max<LONG>(std::min(display->wantedViewX, framebufferWidth - width), 0);
    display->viewY = std::max<LONG>(std::min(display->wantedViewY, framebufferHeight - height), 0);
}
