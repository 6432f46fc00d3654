#include "gui/dialog_window_open.h"

#include "gui/dialog_strings.h"
#include "platform/intuition.h"
#include "gui/gui_context.h"

bool bringDialogForward(DialogWindow *record) {
    if (record->window == nullptr) return false;
    ActivateWindow(record->window);
    WindowToFront(record->window);
    return true;
}

bool openDialogOnViewerScreen(ViewerContext *context, DialogWindow *record, const DialogPlacement &placement) {
    bool locked = false;
    bool highRes = true;
    Screen *screen = lockDialogScreen(context->display.window, &locked, &highRes);
    if (screen == nullptr) return false;
    LONG innerHeight = placement.innerHeight;
    scaleHeight(&innerHeight, highRes);
    placement.layOut(highRes);
    const bool opened = openDialogWindow(record, screen, context->sharedPort, kDialogScreenTitle, placement.title, -1,
                                         -1, placement.innerWidth, innerHeight, placement.gadgets,
                                         placement.decorations);
    if (locked) UnlockPubScreen(nullptr, screen);
    return opened;
}
