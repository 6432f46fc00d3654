// The dialogs' records on top of the viewer: what the dialog windows take.
// The client context is built on it.
#pragma once

#include "display/viewer_context.h"
#include "gui/connection_window.h"
#include "gui/dialog_records.h"

struct GuiContext : ViewerContext {
    DialogWindow statusWindow;
    ConnectionWindow connectionWindow;
    InformationWindow information;
    DialogFont dialogFont;
    ULONG openDialogs[kOpenDialogSlots];  // DialogBit of each dialog closed with the display, back to front
    APTR fileRequester;
    APTR screenModeRequester;
    APTR fontRequester;
};
