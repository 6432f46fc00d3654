// Changed viewer options taking effect: the dialogs rebuilt with a new font,
// the display reconfigured when one of its options changed.
#pragma once

#include "config/options.h"

struct ClientContext;

// A status; -6 when the dialogs could not be reopened with the new font
// (the new options are in force all the same).
[[nodiscard]] LONG applyViewerOptions(ClientContext *context, const ViewerOptions &changed);

// The layers below read their own copies of what the viewer options say of
// them; given at set-up and again whenever the options change.
void handOptionsToLayers(ClientContext *context);
