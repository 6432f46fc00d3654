// Opening and closing the viewer's display: a sizeable window on the default
// public screen or a public screen of the program's own, in a fixed order, with
// the mode and depth choice, the pens of colour-mapped screens and the titles.
//
// Below the session level these return true (nonzero) for success.
#pragma once

#include "display/display.h"
#include "platform/exec_types.h"

struct MsgPort;

// Once at program start: the hooks, the port and the box for the first opening
// (left/top of the window, width/height of the visible area; -1 not given).
void initDisplay(Display *display, DisplayOpenHook afterOpenHook, DisplayCloseHook beforeCloseHook, void *hookContext,
                 MsgPort *sharedPort, LONG left, LONG top, LONG width, LONG height);

// On failure the display is closed and *screenError holds why the screen did
// not open (an OSERR_ value), 0 when it was not the screen that failed.
[[nodiscard]] bool openDisplay(Display *display, CONST_STRPTR title, bool onScreen, bool scale, bool smooth,
                               LONG overlayThreshold, bool toolbar, bool screenBar, ULONG modeId, ULONG depth,
                               ULONG *screenError);
// Follows changed display options: a window that stays a window is kept and
// resized, everything else is closed and opened again.
[[nodiscard]] bool reconfigureDisplay(Display *display, bool onScreen, bool scale, bool smooth, LONG overlayThreshold,
                                      bool toolbar, bool screenBar, ULONG modeId, ULONG depth, ULONG *screenError);
// Whatever is open; safe when closed. A window's box is kept for the next opening.
void closeDisplay(Display *display);

// At most 127 characters; shown as window and screen title while a window is open.
void setWindowTitle(Display *display, CONST_STRPTR title);
// The open window's place and visible size, else the box kept for the next opening.
void getWindowBox(const Display *display, LONG *left, LONG *top, LONG *width, LONG *height);

// Picks the own screen's mode for a width x height desktop: a given mode stays
// unless ask; else the best mode for the size and depth, and the screen-mode
// requester when asked or when no mode fits. A cancelled requester keeps the
// incoming values and sets *cancelled. False only when the requester failed.
[[nodiscard]] bool chooseScreenMode(bool ask, ULONG *modeId, ULONG *depth, ULONG width, ULONG height,
                                    bool *cancelled);
