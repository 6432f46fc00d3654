#include "shell/actions.h"

#include "shell/session_display.h"
#include "display/viewport.h"
#include "gui/information_window.h"
#include "gui/options_window.h"
#include "input/input.h"
#include "platform/intuition.h"
#include "platform/keymap.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "shell/options_dialog.h"
#include "shell/viewer_options.h"
#include "base/resources.h"

namespace {

struct Shortcut {
    char key;  // lower case; the upper case gives the same
    LONG action;
};

constexpr Shortcut kShortcuts[] = {
    {'\r', kActionResize},  {'b', kActionScreenBar}, {'f', kActionToggleScreen}, {'i', kActionIconify},
    {'o', kActionOptions},  {'q', kActionQuit},      {'r', kActionRefresh},      {'s', kActionScale},
    {'t', kActionToolbar},
};

char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The display toggles change the option in force and the copies an open
// options window edits or a Cancel would restore, so all three agree.
template <typename Field>
LONG toggleDisplayOption(ClientContext *context, Field ViewerOptions::*field, Field newValue) {
    // The keys of the shortcut are let go on a window that is gone by then.
    const LONG released = releaseHeldInput(&context->userInput, context, &context->display);
    if (released <= 0) return released;
    context->viewer.*field = newValue;
    handOptionsToLayers(context);
    context->viewerBackup.*field = newValue;
    context->viewerEdit.*field = newValue;
    refreshOptionsWindow(&context->options);
    return applyDisplayOptions(context);
}

LONG showFileTransfer(ClientContext *context) {
    const EasyStruct easy{sizeof(EasyStruct), 0, "File transfer", "Maybe next time...", "Ok"};
    EasyRequestArgs(context->display.window, &easy, nullptr, nullptr);
    return kStatusOk;
}

}  // namespace

LONG shortcutAction(const IntuiMessage *message) {
    if (message->Class != IDCMP_RAWKEY || (message->Qualifier & IEQUALIFIER_RCOMMAND) == 0) return kActionNone;
    InputEvent event{};
    event.ie_Class = IECLASS_RAWKEY;
    event.ie_Code = message->Code;
    event.ie_Qualifier = static_cast<UWORD>(message->Qualifier & ~IEQUALIFIER_RCOMMAND);
    if (message->IAddress != nullptr) event.ie_position.ie_dead = *static_cast<const PreviousKeys *>(message->IAddress);
    char buffer[16];
    if (MapRawKey(&event, buffer, sizeof buffer, nullptr) != 1) return kActionNone;
    for (const Shortcut &shortcut : kShortcuts) {
        if (lowerCase(buffer[0]) == shortcut.key) return shortcut.action;
    }
    return kActionNone;
}

LONG performAction(ClientContext *context, LONG action) {
    ViewerOptions &viewer = context->viewer;
    switch (action) {
    case kActionRefresh: context->incrementalAllowed = 0; return kStatusOk;
    case kActionIconify: {
        const LONG released = releaseHeldInput(&context->userInput, context, &context->display);
        return released > 0 ? iconify(context) : released;
    }
    case kActionToggleScreen:
        // "No display" becomes a window too.
        return toggleDisplayOption(context, &ViewerOptions::displayKind,
                                   ULONG{viewer.displayKind == kDisplayWindow ? kDisplayOwnScreen : kDisplayWindow});
    case kActionScale:
        return toggleDisplayOption(context, &ViewerOptions::scale, ULONG{viewer.scale ? 0U : 1U});
    case kActionToolbar:
        return toggleDisplayOption(context, &ViewerOptions::toolbar, static_cast<UWORD>(viewer.toolbar ? 0 : 1));
    case kActionScreenBar:
        return toggleDisplayOption(context, &ViewerOptions::screenBar, static_cast<UWORD>(viewer.screenBar ? 0 : 1));
    case kActionOptions: return showOptions(context, kPageCodecs);
    case kActionAbout: return showOptions(context, kPageAbout);
    case kActionInformation: return showInformationWindow(context) ? kStatusOk : kStatusNoMemory;
    case kActionReconnect: return kStatusReconnect;
    case kActionFileTransfer: return showFileTransfer(context);
    case kActionResize: resizeToConfigured(&context->display, viewer.width, viewer.height); return kStatusOk;
    case kActionQuit: return kStatusQuit;
    default: return kStatusOk;
    }
}
