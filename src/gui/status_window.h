// The status window: two lines of progress while a connection is being made,
// and a Cancel button that gives up the attempt.
#pragma once

#include "display/gadget_layer.h"

struct GuiContext;
struct IntuiMessage;

// Opens it (on the viewer's screen, else the default one) or brings it forward.
[[nodiscard]] bool showStatusWindow(GuiContext *context);
void closeStatusWindow(DialogWindow *record);  // safe when closed
// Either line may be none (an empty line); nothing happens with the window closed.
void showStatus(DialogWindow *record, CONST_STRPTR firstLine, CONST_STRPTR secondLine);
// 1 when the user gave up (Cancel or the close gadget), else 0.
LONG statusWindowEvent(DialogWindow *record, const IntuiMessage *message);
