// What the server-message dispatch and the options ask of the viewer display,
// whose operations are installed here once it exists. With none installed (no
// display, or a test without one) every operation succeeds and does nothing.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;

struct DisplayHooks {
    // Chooses the render mode again, fetching the pens when forcePens and
    // redrawing the whole framebuffer when redraw; false when it cannot be set up.
    bool (*chooseRenderMode)(ClientContext *context, bool keepOverlay, bool redraw, bool forcePens);
    // Reconfigures the display for the current options and server size; a status.
    LONG (*applyDisplayOptions)(ClientContext *context);
    // Formats the screen title and shows it.
    void (*updateTitle)(ClientContext *context);
};

// Null puts back the no-display behaviour. hooks must outlive their use.
void setDisplayHooks(ClientContext *context, const DisplayHooks *hooks);

[[nodiscard]] bool displayChooseRenderMode(ClientContext *context, bool keepOverlay, bool redraw, bool forcePens);
[[nodiscard]] LONG displayApplyOptions(ClientContext *context);
void displayUpdateTitle(ClientContext *context);
