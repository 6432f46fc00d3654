#include "shell/dispatch.h"

#include "clipboard/cut_text.h"
#include "shell/session_display.h"
#include "display/toolbar.h"
#include "display/viewport.h"
#include "gui/connection_window.h"
#include "gui/information_window.h"
#include "gui/options_window.h"
#include "gui/status_window.h"
#include "input/input.h"
#include "platform/gadtools.h"
#include "platform/workbench.h"
#include "rfb/client_messages.h"
#include "base/status.h"
#include "shell/actions.h"
#include "shell/client_context.h"
#include "shell/options_dialog.h"
#include "shell/remote_resize.h"
#include "shell/viewer_options.h"

namespace {

struct WindowOutcome {
    LONG result;
    LONG action;  // kActionNone when the message asks for none
    bool closeInformation;
    bool closeOptions;
    bool optionsApplied;
};

// What the dispatcher does after serving every message.
struct PendingWork {
    LONG action;
    bool closeInformation;
    bool closeOptions;
    bool optionsApplied;
};

WindowOutcome viewerMessage(ClientContext *context, IntuiMessage *message) {
    WindowOutcome outcome{kStatusOk, kActionNone, false, false, false};
    switch (message->Class) {
    case IDCMP_GADGETUP: outcome.action = toolbarAction(message); break;
    case IDCMP_CLOSEWINDOW: outcome.action = kActionQuit; break;
    default:
        outcome.action = shortcutAction(message);
        if (outcome.action != kActionNone) break;
        if (classifyInput(&context->userInput, context, message))
            outcome.result = flushInput(&context->userInput, context, &context->display);
        // A size the program asked for itself is not the user's.
        if (message->Class == IDCMP_NEWSIZE && context->display.resizePending == 0) noteUserResize(context);
        if (!handleDisplayMessage(&context->display, message)) outcome.result = kStatusNoMemory;
        break;
    }
    return outcome;
}

WindowOutcome windowMessage(ClientContext *context, IntuiMessage *message) {
    const Window *window = message->IDCMPWindow;
    if (window != nullptr && window == context->display.window) return viewerMessage(context, message);
    WindowOutcome outcome{kStatusOk, kActionNone, false, false, false};
    if (window != nullptr && window == context->statusWindow.window) {
        // The user gave up waiting for the connection.
        if (statusWindowEvent(&context->statusWindow, message) == 1) outcome.result = kStatusQuit;
    } else if (window != nullptr && window == context->connectionWindow.dialog.window) {
        // Its loop takes the result; Options is the command of the same name.
        const LONG event = connectionWindowEvent(&context->connectionWindow, message);
        // "View only" changes the options in force at once.
        handOptionsToLayers(context);
        switch (event) {
        case kConnectionEventConnect: context->connectionWindowResult = kConnectionWindowConnect; break;
        case kConnectionEventQuit: context->connectionWindowResult = kConnectionWindowQuit; break;
        case kConnectionEventOptions: outcome.action = kActionOptions; break;
        default: break;
        }
    } else if (window != nullptr && window == context->information.dialog.window) {
        outcome.closeInformation = informationWindowEvent(&context->information, message) == 1;
    } else if (window != nullptr && window == context->options.dialog.window) {
        const OptionsOutcome options = actOnOptionsResult(context, optionsWindowEvent(&context->options, message));
        outcome.result = options.status;
        outcome.closeOptions = options.close;
        outcome.optionsApplied = options.apply;
    }
    return outcome;
}

LONG serveWindows(ClientContext *context, PendingWork *pending) {
    LONG result = kStatusOk;
    while (result > 0) {
        IntuiMessage *message = GT_GetIMsg(context->sharedPort);
        if (message == nullptr) break;
        const WindowOutcome outcome = windowMessage(context, message);
        GT_ReplyIMsg(message);
        result = outcome.result;
        if (outcome.action > kActionNone) pending->action = outcome.action;  // the latest command wins
        pending->closeInformation = pending->closeInformation || outcome.closeInformation;
        pending->closeOptions = pending->closeOptions || outcome.closeOptions;
        pending->optionsApplied = pending->optionsApplied || outcome.optionsApplied;
    }
    return result;
}

LONG serveAppIcon(ClientContext *context) {
    LONG result = kStatusOk;
    while (result > 0) {
        auto *message = reinterpret_cast<AppMessage *>(GetMsg(context->appIconPort));
        if (message == nullptr) break;
        if (message->am_Type == AMTYPE_APPICON) result = uniconify(context);
        ReplyMsg(&message->am_Message);
    }
    return result;
}

bool hasSignal(ULONG signals, LONG bit) { return bit >= 0 && bit <= 31 && (signals & (1UL << bit)) != 0; }

}  // namespace

LONG dispatchEvents(ClientContext *context, ULONG signals) {
    LONG result = kStatusOk;
    PendingWork pending{kActionNone, false, false, false};
    if (context->sharedPort != nullptr && hasSignal(signals, context->sharedPort->mp_SigBit)) {
        result = serveWindows(context, &pending);
    }
    if (result > 0 && context->appIconPort != nullptr && hasSignal(signals, context->appIconPort->mp_SigBit)) {
        result = serveAppIcon(context);
    }
    if (result > 0 && hasSignal(signals, context->clipboardSignal)) {
        if (context->sessionRunning) {
            result = sendClipboard(context->clipboard, context, context->viewer.noClipboard != 0);
        } else {
            // Nothing but the handshake may reach a server that has not
            // finished it: the session sends the text once it runs.
            context->clipboardPending = 1;
        }
    }
    if (pending.closeOptions) closeOptionsWindow(&context->options);
    if (pending.closeInformation) closeInformationWindow(&context->information);
    if (pending.optionsApplied) {
        const LONG applied = applyViewerOptions(context, context->viewerEdit);
        if (result > 0) result = applied;
    }
    if (result > 0 && pending.action > kActionNone) result = performAction(context, pending.action);
    // Also when a read waits: the timer would otherwise end every wait at once.
    if (result > 0) result = serveRemoteResize(context);
    return result;
}

LONG serveWhileWaiting(void *owner, ULONG signals) {
    return dispatchEvents(clientOfHook(owner), signals);
}
