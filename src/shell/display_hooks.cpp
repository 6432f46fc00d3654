#include "shell/display_hooks.h"

#include "base/status.h"

namespace {
const DisplayHooks *installed = nullptr;
}

void setDisplayHooks(const DisplayHooks *hooks) { installed = hooks; }

bool displayChooseRenderMode(ClientContext *context, bool keepOverlay, bool redraw, bool forcePens) {
    if (installed == nullptr || installed->chooseRenderMode == nullptr) return true;
    return installed->chooseRenderMode(context, keepOverlay, redraw, forcePens);
}

LONG displayApplyOptions(ClientContext *context) {
    if (installed == nullptr || installed->applyDisplayOptions == nullptr) return kStatusOk;
    return installed->applyDisplayOptions(context);
}

void displayUpdateTitle(ClientContext *context) {
    if (installed != nullptr && installed->updateTitle != nullptr) installed->updateTitle(context);
}
