#include "shell/session_display.h"

#include "decode/cursor.h"
#include "display/display_setup.h"
#include "display/viewport.h"
#include "platform/intuition.h"
#include "shell/display_hooks.h"
#include "base/status.h"
#include "shell/client_context.h"

namespace {

LONG statusOfScreenError(ULONG screenError) {
    switch (screenError) {
    case OSERR_NOMONITOR:
    case OSERR_NOCHIPS:
    case OSERR_UNKNOWNMODE:
    case OSERR_NOTAVAILABLE: return kStatusBadScreenMode;
    case OSERR_TOODEEP: return kStatusBadScreenDepth;
    case OSERR_PUBNOTUNIQUE: return kStatusCannotOpenScreen;
    case OSERR_NOCHIPMEM: return kStatusNoVideoMemory;
    default: return kStatusNoMemory;
    }
}

// The options in force as the display takes them. "No display" is an own
// screen without toolbar and screen bar.
struct DisplayParameters {
    bool onScreen, scale, smooth, toolbar, screenBar;
    LONG overlayThreshold;
};

DisplayParameters parametersOf(const ViewerOptions &viewer) {
    const bool bare = viewer.displayKind == kDisplayNone;
    return DisplayParameters{viewer.displayKind != kDisplayWindow,
                             viewer.scale != 0,
                             viewer.smooth != 0,
                             !bare && viewer.toolbar != 0,
                             !bare && viewer.screenBar != 0,
                             viewer.overlayOn ? static_cast<LONG>(viewer.overlayThreshold) : -1};
}

// An own screen's mode for the framebuffer's size: asked for once a session
// (and again after the desktop size changed) when the user wants to choose.
// Detected likewise: a display only reopened (toggled, uniconified, the same
// size told again) keeps the mode found or chosen for that size, so that a
// size no mode fits does not bring the requester back each time.
LONG chooseMode(ClientContext *context) {
    ViewerOptions &viewer = context->viewer;
    const Framebuffer &framebuffer = context->display.framebuffer;
    if (viewer.displayKind == kDisplayWindow || framebuffer.pixels == nullptr) return kStatusOk;
    const bool ask = viewer.screenModeChoice == kModeAsk && context->askOnce != 0;
    const bool detect =
        viewer.screenModeChoice == kModeAutoDetect && (context->askOnce != 0 || viewer.modeId == kNoModeId);
    ULONG mode = detect ? kNoModeId : viewer.modeId;
    bool cancelled = false;
    if (!chooseScreenMode(ask, &mode, &viewer.screenDepth, framebuffer.width, framebuffer.height, &cancelled)) {
        return kStatusNoMemory;
    }
    if (!cancelled) viewer.modeId = mode;
    return kStatusOk;
}

LONG finish(ClientContext *context, bool opened, ULONG screenError) {
    if (!opened) return statusOfScreenError(screenError);
    if (context->viewer.displayKind != kDisplayWindow) context->askOnce = 0;
    return kStatusOk;
}

bool chooseRenderModeHook(ClientContext *context, bool keepOverlay, bool redraw, bool forcePens) {
    return chooseRenderMode(&context->display, keepOverlay, redraw, forcePens);
}

void updateTitleHook(ClientContext *context) { setWindowTitle(&context->display, formatScreenTitle(context)); }

const DisplayHooks kViewerDisplayHooks{chooseRenderModeHook, applyDisplayOptions, updateTitleHook};

}  // namespace

LONG openSessionDisplay(ClientContext *context) {
    const LONG chosen = chooseMode(context);
    if (chosen <= 0) return chosen;
    const ViewerOptions &viewer = context->viewer;
    const DisplayParameters p = parametersOf(viewer);
    ULONG screenError = 0;
    const bool opened = openDisplay(&context->display, formatShortTitle(context), p.onScreen, p.scale, p.smooth,
                                    p.overlayThreshold, p.toolbar, p.screenBar, viewer.modeId, viewer.screenDepth,
                                    &screenError);
    return finish(context, opened, screenError);
}

LONG applyDisplayOptions(ClientContext *context) {
    // Nothing is open while iconified: the mode is chosen when the display comes back.
    if (context->display.kind == kDisplayClosed) return kStatusOk;
    const LONG chosen = chooseMode(context);
    if (chosen <= 0) return chosen;
    const ViewerOptions &viewer = context->viewer;
    const DisplayParameters p = parametersOf(viewer);
    ULONG screenError = 0;
    const bool done = reconfigureDisplay(&context->display, p.onScreen, p.scale, p.smooth, p.overlayThreshold,
                                         p.toolbar, p.screenBar, viewer.modeId, viewer.screenDepth, &screenError);
    if (done) setPointerState(&context->display, kPointerSystem, 0, 0, true);
    return finish(context, done, screenError);
}

void installDisplayHooks(ClientContext *context) { setDisplayHooks(context, &kViewerDisplayHooks); }

void redrawCursorOver(void *hookContext) { redrawCursor(clientOfHook(hookContext)); }
