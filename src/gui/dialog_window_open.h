// What opening any dialog window involves: coming forward when it is open,
// else a screen to open on, the boxes laid out for it, the window itself.
#pragma once

#include "display/gadget_layer.h"

struct ViewerContext;

struct DialogPlacement {
    CONST_STRPTR title;
    LONG innerWidth, innerHeight;  // as designed, for square pixels
    GadgetDescriptor *gadgets;
    DecorationDescriptor *decorations;
    void (*layOut)(bool highRes);  // prepares the tables' boxes for the screen
};

// True when the dialog was open and is now the active, frontmost window.
bool bringDialogForward(DialogWindow *record);
// On the viewer window's screen, else on the default public screen.
[[nodiscard]] bool openDialogOnViewerScreen(ViewerContext *context, DialogWindow *record,
                                            const DialogPlacement &placement);
