#include "gui/dialog_window_open.h"

#include "gui/dialog_strings.h"
#include "platform/intuition.h"
#include "display/display.h"

bool bringDialogForward(DialogWindow *record) {
    if (record->window == nullptr) return false;
    ActivateWindow(record->window);
    WindowToFront(record->window);
    return true;
}

bool openDialogOnViewerScreen(const Display *display, MsgPort *port, DialogWindow *record,
                              const DialogPlacement &placement) {
    bool locked = false;
    bool highRes = true;
    Screen *screen = lockDialogScreen(display->window, &locked, &highRes);
    if (screen == nullptr) return false;
    LONG innerHeight = placement.innerHeight;
    scaleHeight(&innerHeight, highRes);
    const LONG innerWidth = placement.layOut(highRes);
    const bool opened = openDialogWindow(record, screen, port, kDialogScreenTitle, placement.title, -1,
                                         -1, innerWidth, innerHeight, placement.gadgets,
                                         placement.decorations);
    if (locked) UnlockPubScreen(nullptr, screen);
    return opened;
}

LONG fontLineOf(const TextAttr *textAttr) {
    TextFont *font = OpenFont(textAttr);
    const LONG line = font != nullptr ? font->tf_YSize : textAttr->ta_YSize;
    CloseFont(font);
    return line;
}

RowScale rowScaleFor(LONG fontLine, LONG designGadgetHeight) {
    const LONG needed = fontLine + 1;  // the frame's rows may touch the line's empty top and bottom
    return needed > designGadgetHeight ? RowScale{needed, designGadgetHeight} : RowScale{1, 1};
}

LONG scaledRow(LONG value, RowScale scale) { return value * scale.num / scale.den; }

void scaleRows(GadgetDescriptor *gadgets, DecorationDescriptor *decorations, RowScale scale) {
    for (GadgetDescriptor *g = gadgets; g != nullptr && g->kind != kEndOfTable; ++g) {
        g->top = static_cast<WORD>(scaledRow(g->top, scale));
        g->height = static_cast<WORD>(scaledRow(g->height, scale));
    }
    for (DecorationDescriptor *d = decorations; d != nullptr && d->kind != kEndOfTable; ++d) {
        d->top = static_cast<WORD>(scaledRow(d->top, scale));
        d->height = static_cast<WORD>(scaledRow(d->height, scale));
    }
}
