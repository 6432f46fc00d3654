// What opening any dialog window involves: coming forward when it is open,
// else a screen to open on, the boxes laid out for it, the window itself.
#pragma once

#include "display/gadget_layer.h"

struct Display;
struct MsgPort;

struct DialogPlacement {
    CONST_STRPTR title;
    LONG innerHeight;  // for square pixels
    GadgetDescriptor *gadgets;
    DecorationDescriptor *decorations;
    // Prepares the tables' boxes for the screen and the dialog font; the
    // inner width they need (at least the designed one).
    LONG (*layOut)(bool highRes);
};

// True when the dialog was open and is now the active, frontmost window.
bool bringDialogForward(DialogWindow *record);
// On the viewer window's screen, else on the default public screen; its
// messages come to port.
[[nodiscard]] bool openDialogOnViewerScreen(const Display *display, MsgPort *port, DialogWindow *record,
                                            const DialogPlacement &placement);

// The height a line of the font really has (a font that does not open is
// named with its Amiga size, which is all there is to go by).
LONG fontLineOf(const TextAttr *textAttr);

// A dialog's rows were designed around gadgets of a given height. A font
// whose line with a row of frame above and below does not fit them makes
// every row, and the window, grow in proportion: num / den, 1 / 1 when it fits.
struct RowScale {
    LONG num, den;
};
RowScale rowScaleFor(LONG fontLine, LONG designGadgetHeight);
LONG scaledRow(LONG value, RowScale scale);
// The boxes in use, from their tops down.
void scaleRows(GadgetDescriptor *gadgets, DecorationDescriptor *decorations, RowScale scale);
