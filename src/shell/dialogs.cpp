#include "shell/dialogs.h"

#include "shell/session_display.h"
#include "gui/connection_window.h"
#include "gui/information_window.h"
#include "gui/options_window.h"
#include "gui/status_window.h"
#include "platform/asl.h"
#include "platform/exec.h"
#include "platform/intuition.h"
#include "shell/client_context.h"

namespace {

struct DialogEntry {
    ULONG bit;
    Window *(*window)(ClientContext *context);
    void (*close)(ClientContext *context);
    bool (*show)(ClientContext *context);
};

// In the order they are closed. The options window joins this table when
// it exists.
const DialogEntry kDialogs[] = {
    {kDialogConnection, [](ClientContext *c) { return c->connectionWindow.dialog.window; },
     [](ClientContext *c) { closeConnectionWindow(&c->connectionWindow); },
     [](ClientContext *c) { return showConnectionWindow(c, &c->viewer); }},
    {kDialogStatus, [](ClientContext *c) { return c->statusWindow.window; },
     [](ClientContext *c) { closeStatusWindow(&c->statusWindow); }, [](ClientContext *c) { return showStatusWindow(c); }},
    {kDialogInformation, [](ClientContext *c) { return c->information.dialog.window; },
     [](ClientContext *c) { closeInformationWindow(&c->information); },
     [](ClientContext *c) { return showInformationWindow(c); }},
    // It comes back on the page it showed: the record keeps the page while closed.
    {kDialogOptions, [](ClientContext *c) { return c->options.dialog.window; },
     [](ClientContext *c) { closeOptionsWindow(&c->options); },
     [](ClientContext *c) { return showOptionsWindow(c, &c->protocolEdit, &c->viewerEdit); }},
};

const DialogEntry *entryFor(ULONG bit) {
    for (const DialogEntry &entry : kDialogs)
        if (entry.bit == bit) return &entry;
    return nullptr;
}

// Back to front: the layer list runs front to back through the back links.
void recordStacking(ClientContext *context, Screen *screen, ULONG mask) {
    Layer *layer = screen->LayerInfo.top_layer;
    while (layer != nullptr && layer->back != nullptr) layer = layer->back;
    size_t slot = 0;
    for (; layer != nullptr && slot < kOpenDialogSlots; layer = layer->front) {
        if (layer->Window == nullptr) continue;
        for (const DialogEntry &entry : kDialogs) {
            if ((mask & entry.bit) != 0 && entry.window(context) == layer->Window) {
                context->openDialogs[slot++] = entry.bit;
            }
        }
    }
}

}  // namespace

bool allocateRequesters(ClientContext *context) {
    context->fileRequester = AllocAslRequest(ASL_FileRequest, nullptr);
    context->screenModeRequester = AllocAslRequest(ASL_ScreenModeRequest, nullptr);
    context->fontRequester = AllocAslRequest(ASL_FontRequest, nullptr);
    if (context->fileRequester != nullptr && context->screenModeRequester != nullptr &&
        context->fontRequester != nullptr) {
        return true;
    }
    FreeAslRequest(context->fileRequester);
    FreeAslRequest(context->screenModeRequester);
    FreeAslRequest(context->fontRequester);
    context->fileRequester = context->screenModeRequester = context->fontRequester = nullptr;
    return false;
}

void closeDialogs(ClientContext *context, Screen *screen, ULONG mask) {
    for (ULONG &slot : context->openDialogs) slot = 0;
    if (screen != nullptr) {
        Forbid();
        recordStacking(context, screen, mask);
        Permit();
    }
    for (const DialogEntry &entry : kDialogs) {
        if (mask & entry.bit) entry.close(context);
    }
}

LONG reopenDialogs(ClientContext *context, ULONG mask) {
    LONG result = 1;
    for (ULONG &slot : context->openDialogs) {
        const DialogEntry *entry = entryFor(slot);
        if (entry == nullptr || (mask & slot) == 0) continue;
        result = entry->show(context) ? 1 : 0;
        if (result == 0) break;
        slot = 0;
    }
    return result;
}

LONG afterDisplayOpen(void *hookContext) { return reopenDialogs(clientOfHook(hookContext), kAllDialogs); }

void beforeDisplayClose(void *hookContext) {
    ClientContext *context = clientOfHook(hookContext);
    if (context->display.window != nullptr) closeDialogs(context, context->display.window->WScreen, kAllDialogs);
}

void freeDialogs(ClientContext *context) {
    closeConnectionWindow(&context->connectionWindow);
    closeStatusWindow(&context->statusWindow);
    closeOptionsWindow(&context->options);
    closeInformationWindow(&context->information);
    removeAppIcon(context);
    closeDialogFont(&context->dialogFont);
    FreeAslRequest(context->fileRequester);
    FreeAslRequest(context->screenModeRequester);
    FreeAslRequest(context->fontRequester);
    context->fileRequester = context->screenModeRequester = context->fontRequester = nullptr;
}
