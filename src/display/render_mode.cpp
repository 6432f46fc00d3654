#include "display/render_mode.h"

#include <cstdint>

#include "decode/cursor.h"
#include "display/display.h"
#include "display/display_pens.h"
#include "display/viewport.h"
#include "render/direct.h"
#include "render/render.h"
#include "render/scaled.h"
#include "render/smooth.h"

namespace {

// The overlay comes later; until then its mode keeps its place in the
// choice and draws through the 1:1 renderer, which clips to the visible area.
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

bool chooseRenderMode(Display *display, bool keepOverlay, bool redraw, bool forcePens) {
    (void)keepOverlay;  // only the overlay, once it exists, keeps its layer
    display->renderMode = kRenderNone;
    if (display->window == nullptr) {
        freeRenderers(display);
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
    if (display->renderMode == kRenderNone) return true;
    const bool ready = setUpRenderer(display);
    if (ready && redraw) redrawAll(display);
    return ready;
}

void redrawAll(Display *display) {
    renderRect(display, 0, 0, static_cast<LONG>(display->framebuffer.width),
               static_cast<LONG>(display->framebuffer.height));
    if (display->afterRedrawHook != nullptr) display->afterRedrawHook(display->hookContext);
}
