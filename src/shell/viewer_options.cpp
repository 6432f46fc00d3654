#include "shell/viewer_options.h"

#include "base/resources.h"
#include "base/status.h"
#include "clipboard/clipboard.h"
#include "display/pointer_state.h"
#include "platform/intuition.h"
#include "shell/client_context.h"
#include "shell/dialogs.h"
#include "shell/session_display.h"

namespace {

bool displayDiffers(const ViewerOptions &a, const ViewerOptions &b) {
    return a.screenModeChoice != b.screenModeChoice || a.modeId != b.modeId || a.screenDepth != b.screenDepth ||
           a.displayKind != b.displayKind || a.toolbar != b.toolbar || a.screenBar != b.screenBar ||
           a.scale != b.scale || a.smooth != b.smooth || a.overlayOn != b.overlayOn ||
           a.overlayThreshold != b.overlayThreshold;
}

bool fontDiffers(const ViewerOptions &a, const ViewerOptions &b) {
    return a.fontSize != b.fontSize || compareStrings(a.fontName, b.fontName) != 0;
}

// The dialogs on the viewer's screen (else on the connection window's, the
// default one) close, the font changes under them, and they come back in
// their stacking order.
LONG reopenDialogsWithFont(ClientContext *context, const ViewerOptions &changed) {
    Screen *screen = nullptr;
    if (context->display.window != nullptr) {
        screen = context->display.window->WScreen;
    } else if (context->connectionWindow.dialog.window != nullptr) {
        screen = context->connectionWindow.dialog.window->WScreen;
    } else {
        screen = LockPubScreen(nullptr);
        if (screen != nullptr) UnlockPubScreen(nullptr, screen);  // only its layers are read, right away
    }
    closeDialogs(context, screen, kAllDialogs);
    openDialogFont(&context->dialogFont, changed.fontName[0] != '\0' ? changed.fontName : nullptr,
                   static_cast<ULONG>(changed.fontSize));
    return reopenDialogs(context, kAllDialogs) != 0 ? kStatusOk : kStatusNoMemory;
}

}  // namespace

void handOptionsToLayers(ClientContext *context) {
    const ViewerOptions &viewer = context->viewer;
    context->blockingReads = viewer.blockingReads;
    context->noDisplay = viewer.displayKind == kDisplayNone ? 1 : 0;
    context->userInput.settings = {viewer.viewOnly, viewer.amigaCursor, viewer.keyboardEmulation, viewer.noLeftAmigaKey,
                                   context->noDisplay};
}

LONG applyViewerOptions(ClientContext *context, const ViewerOptions &changed) {
    const bool reconfigure = displayDiffers(changed, context->viewer);
    // Another way of choosing the screen mode chooses it anew.
    if (changed.screenModeChoice != context->viewer.screenModeChoice) context->askOnce = 1;
    LONG status = kStatusOk;
    if (fontDiffers(changed, context->viewer)) status = reopenDialogsWithFont(context, changed);
    context->viewer = changed;
    handOptionsToLayers(context);
    followPrimarySelection(context->clipboard, changed.noPrimary == 0 && changed.noClipboard == 0);
    if (reconfigure && status > 0) status = applyDisplayOptions(context);
    setPointerState(&context->display, 0, 0, 0, true);
    return status;
}
