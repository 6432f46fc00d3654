#include "display/display_parameters.h"
#include "display/display_setup.h"
#include "display/toolbar.h"
#include "display/viewport.h"
#include "render/overlay.h"
#include "platform/intuition.h"
#include "base/resources.h"

namespace {

// A side that showed the whole framebuffer follows it to its full size, also
// when the framebuffer grew under it; one that showed only part keeps its
// size, and one larger than the full size shrinks.
LONG followFullSize(LONG current, LONG full, LONG visibleBefore, LONG framebufferBefore) {
    if (current >= full || visibleBefore >= framebufferBefore) return full;
    return current;
}

bool keepWindow(Display *display, bool scale, bool smooth, LONG overlayThreshold, bool toolbar, bool screenBar,
                ULONG modeId, ULONG depth) {
    Window *window = display->window;
    const LONG visibleWidthBefore = display->viewWidth;
    const LONG visibleHeightBefore = display->viewHeight;
    const LONG framebufferWidthBefore = display->laidOutWidth;
    const LONG framebufferHeightBefore = display->laidOutHeight;
    if (toolbar && !display->toolbar) showToolbar(display);
    if (!toolbar && display->toolbar) hideToolbar(display);
    storeDisplayParameters(display, scale, smooth, overlayThreshold, toolbar, screenBar, modeId, depth);
    // The overlay, once there is one, is switched off here; the new size brings the renderer back.
    freeOverlay(display);
    layoutViewport(display);

    LONG width = window->Width;
    LONG height = window->Height;
    if (!scale) {
        const LONG framebufferWidth = static_cast<LONG>(display->framebuffer.width);
        const LONG framebufferHeight = static_cast<LONG>(display->framebuffer.height);
        width = followFullSize(width, framebufferWidth + display->marginLeft + display->marginRight,
                               visibleWidthBefore, framebufferWidthBefore);
        height = followFullSize(height, framebufferHeight + display->marginTop + display->marginBottom,
                                visibleHeightBefore, framebufferHeightBefore);
    }
    if (resizeWindow(display, width, height, false)) return true;
    // The window keeps its size, so no new size will be reported: what that
    // report would bring happens now.
    refreshFrame(display);
    return chooseRenderMode(display, false, true, false);
}

}  // namespace

bool reconfigureDisplay(Display *display, bool onScreen, bool scale, bool smooth, LONG overlayThreshold, bool toolbar,
                        bool screenBar, ULONG modeId, ULONG depth, ULONG *screenError) {
    if (screenError != nullptr) *screenError = 0;
    if (display->kind == kDisplayClosed) return true;
    if (display->kind == kDisplayKindWindow && !onScreen) {
        return keepWindow(display, scale, smooth, overlayThreshold, toolbar, screenBar, modeId, depth);
    }
    char title[kWindowTitleCapacity];
    copyString(title, display->windowTitle, sizeof(title));
    closeDisplay(display);
    return openDisplay(display, title, onScreen, scale, smooth, overlayThreshold, toolbar, screenBar, modeId, depth,
                       screenError);
}
