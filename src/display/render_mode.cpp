#include "display/render_mode.h"

#include <cstdint>

#include "decode/cursor.h"
#include "display/display.h"
#include "display/display_pens.h"
#include "display/viewport.h"
#include "platform/intuition.h"
#include "render/direct.h"
#include "render/overlay.h"
#include "render/render.h"
#include "render/scaled.h"
#include "render/smooth.h"

namespace {

// The software renderers; the overlay has its own set-up below.
bool setUpRenderer(Display *display) {
    switch (display->renderMode) {
    case kRenderScaled: return setUpScaled(display);
    case kRenderSmooth: return setUpSmooth(display);
    default: return setUpDirect(display);
    }
}

void freeRenderers(Display *display) {
    freeDirect(display);
    freeScaled(display);
    freeSmooth(display);
}

}  // namespace

bool overlayThresholdMet(LONG viewWidth, LONG viewHeight, LONG framebufferWidth, LONG framebufferHeight,
                         LONG threshold) {
    if (threshold <= 0) return threshold == 0;
    const int64_t width = int64_t{viewWidth} * 100 / threshold;
    const int64_t height = int64_t{viewHeight} * 100 / threshold;
    if (threshold >= 100) return width >= framebufferWidth && height >= framebufferHeight;
    return width > framebufferWidth && height > framebufferHeight;
}

LONG pickRenderMode(const RenderModeInputs &in) {
    if (in.kind == kDisplayClosed || in.viewWidth <= 0 || in.viewHeight <= 0) return kRenderNone;
    if (!in.scale || (in.viewWidth == in.framebufferWidth && in.viewHeight == in.framebufferHeight)) {
        return kRenderDirect;
    }
    if (in.overlayThreshold >= 0 &&
        overlayThresholdMet(in.viewWidth, in.viewHeight, in.framebufferWidth, in.framebufferHeight,
                            in.overlayThreshold)) {
        return kRenderOverlay;
    }
    return in.smooth ? kRenderSmooth : kRenderScaled;
}

namespace {

// The overlay for mode 4; false sends the caller to the scaled renderer.
// A layer that exists already stays after a new window size: it follows the
// window, and only the key needs painting over the new visible area.
bool setUpOverlayMode(Display *display, bool keepOverlay) {
    if (!keepOverlay && overlayExists(display)) {
        paintColourKey(display);
        return true;
    }
    freeOverlay(display);
    const OverlayPlace place{display->window, display->window->WScreen, display->marginRight, display->marginBottom};
    return setUpOverlay(display, place);
}

}  // namespace

bool chooseRenderMode(Display *display, bool keepOverlay, bool redraw, bool forcePens) {
    display->renderMode = kRenderNone;
    if (display->window == nullptr) {
        freeRenderers(display);
        freeOverlay(display);
        return true;
    }
    const RenderModeInputs inputs{display->kind,
                                  display->viewWidth,
                                  display->viewHeight,
                                  static_cast<LONG>(display->framebuffer.width),
                                  static_cast<LONG>(display->framebuffer.height),
                                  display->scale != 0,
                                  display->smooth != 0,
                                  display->overlayThreshold};
    display->renderMode = pickRenderMode(inputs);
    freeRenderers(display);
    if (forcePens || display->pensLoaded == 0) loadDisplayPens(display);
    bool ready = true;
    if (display->renderMode == kRenderNone) {
        freeOverlay(display);
    } else if (display->renderMode == kRenderOverlay && setUpOverlayMode(display, keepOverlay)) {
        ready = true;
    } else {
        // A failed overlay scales in software, never smoothly.
        if (display->renderMode == kRenderOverlay) display->renderMode = kRenderScaled;
        freeOverlay(display);
        ready = setUpRenderer(display);
    }
    if (ready && redraw && display->renderMode != kRenderNone) redrawAll(display);
    return ready;
}

void redrawAll(Display *display) {
    renderRect(display, 0, 0, static_cast<LONG>(display->framebuffer.width),
               static_cast<LONG>(display->framebuffer.height));
    if (display->afterRedrawHook != nullptr) display->afterRedrawHook(display->hookContext);
}
