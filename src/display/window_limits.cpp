#include <algorithm>
#include <cstdint>

#include "display/display.h"
#include "display/toolbar.h"
#include "display/viewport.h"
#include "platform/intuition.h"
#include "render/render.h"

namespace {

constexpr LONG kUnlimited = -1;

LONG minimumVisibleWidth(const Display *display) { return display->toolbar ? toolbarWidth() : 0; }

}  // namespace

void setWindowLimits(Display *display) {
    if (display->window == nullptr) return;
    LONG minWidth = minimumVisibleWidth(display);
    LONG minHeight = 0;
    // The overlay needs a visible area to put its layer in.
    if (display->renderMode == kRenderOverlay) {
        minWidth = std::max<LONG>(minWidth, 1);
        minHeight = std::max<LONG>(minHeight, 1);
    }
    const LONG horizontal = display->marginLeft + display->marginRight;
    const LONG vertical = display->marginTop + display->marginBottom;
    LONG maxWidth = kUnlimited, maxHeight = kUnlimited;
    if (!display->scale) {
        maxWidth = static_cast<LONG>(display->framebuffer.width) + horizontal;
        maxHeight = static_cast<LONG>(display->framebuffer.height) + vertical;
    }
    WindowLimits(display->window, minWidth + horizontal, minHeight + vertical, static_cast<ULONG>(maxWidth),
                 static_cast<ULONG>(maxHeight));
}

bool resizeWindow(Display *display, LONG width, LONG height, bool keepAspect) {
    Window *window = display->window;
    if (window == nullptr) return false;
    const int64_t framebufferWidth = display->framebuffer.width;
    const int64_t framebufferHeight = display->framebuffer.height;
    if (keepAspect && framebufferWidth > 0 && framebufferHeight > 0) {
        // 16.16 fixed point; the smaller scale factor wins.
        const int64_t rx = (int64_t{display->viewWidth} << 16) / framebufferWidth;
        const int64_t ry = (int64_t{display->viewHeight} << 16) / framebufferHeight;
        if (rx > ry) {
            width = static_cast<LONG>((framebufferWidth * ry >> 16) + display->marginLeft + display->marginRight);
        } else {
            height = static_cast<LONG>((framebufferHeight * rx >> 16) + display->marginTop + display->marginBottom);
        }
    }
    setWindowLimits(display);
    width = std::max(width, minimumVisibleWidth(display) + display->marginLeft + display->marginRight);
    height = std::max(height, display->marginTop + display->marginBottom);
    // No new size would be reported, and the next one the user makes must not
    // be taken for the program's.
    if (width == window->Width && height == window->Height) return false;
    display->resizePending = 1;
    ChangeWindowBox(window, window->LeftEdge, window->TopEdge, width, height);
    return true;
}

void resizeToConfigured(Display *display, LONG width, LONG height) {
    if (display->kind != kDisplayKindWindow || display->window == nullptr) return;
    const LONG visibleWidth = width < 0 ? static_cast<LONG>(display->framebuffer.width) : width;
    const LONG visibleHeight = height < 0 ? static_cast<LONG>(display->framebuffer.height) : height;
    (void)resizeWindow(display, visibleWidth + display->marginLeft + display->marginRight,
                       visibleHeight + display->marginTop + display->marginBottom, false);
}
