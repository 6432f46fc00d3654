#include "shell/display_hooks.h"

#include "base/status.h"

#include "shell/client_context.h"

void setDisplayHooks(ClientContext *context, const DisplayHooks *hooks) { context->displayHooks = hooks; }

bool displayChooseRenderMode(ClientContext *context, bool keepOverlay, bool redraw, bool forcePens) {
    const DisplayHooks *installed = context->displayHooks;
    if (installed == nullptr || installed->chooseRenderMode == nullptr) return true;
    return installed->chooseRenderMode(context, keepOverlay, redraw, forcePens);
}

LONG displayApplyOptions(ClientContext *context) {
    const DisplayHooks *installed = context->displayHooks;
    if (installed == nullptr || installed->applyDisplayOptions == nullptr) return kStatusOk;
    return installed->applyDisplayOptions(context);
}

void displayUpdateTitle(ClientContext *context) {
    const DisplayHooks *installed = context->displayHooks;
    if (installed != nullptr && installed->updateTitle != nullptr) installed->updateTitle(context);
}
