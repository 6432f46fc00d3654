// The viewer's toolbar: nine picture buttons along the top of the window's
// inner area. Made with every opening of the display, so its pens always
// match the screen; shown and hidden by adding and removing its gadgets.
#pragma once

#include "display/display.h"
#include "platform/intuition.h"

// Pens (colour-mapped screens) and gadgets; false with nothing left made.
[[nodiscard]] bool createToolbar(Display *display);
void freeToolbar(Display *display);
void showToolbar(Display *display);
void hideToolbar(Display *display);
// The strip's background and frame, then its buttons; after every frame refresh.
void drawToolbar(Display *display);
LONG toolbarHeight();
LONG toolbarWidth();
// The action code of a button release of the viewer window, 0 for none.
LONG toolbarAction(const IntuiMessage *message);
