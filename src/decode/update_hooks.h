// What the update loop asks of the layers above it, which install the hooks:
// the decoders only take in the server's pixels, the shell decides what a new
// screen size means for the framebuffer and the display.
#pragma once

#include "platform/exec_types.h"

// Where the decoders' changes go, as they are made: the renderer above
// installs itself, with the target it draws into. The framebuffer holds every
// change already; these only bring it to the screen.
struct UpdateSink {
    // One FramebufferUpdate lies between begin and finish.
    void (*begin)(void *target);
    void (*finish)(void *target);
    // The rectangle changed, was filled with one stored value, or copied.
    void (*changed)(void *target, LONG x, LONG y, LONG width, LONG height);
    void (*filled)(void *target, LONG x, LONG y, LONG width, LONG height, ULONG storedValue);
    void (*copied)(void *target, LONG sourceX, LONG sourceY, LONG x, LONG y, LONG width, LONG height);
    // changed, shown at once even during an update (the local cursor).
    void (*changedNow)(void *target, LONG x, LONG y, LONG width, LONG height);
    // The update is still being taken in and the reader waits for the rest:
    // what it has changed so far may be drawn meanwhile.
    void (*catchUp)(void *target);
};

// The server's screen now has this size (DesktopSize); returns a status. With
// none installed the size is not taken up and the update goes on.
typedef LONG (*FramebufferResizeHook)(void *owner, ULONG width, ULONG height);

// The server has named its desktop anew (the connection holds the name): what
// shows the name follows.
typedef void (*DesktopRenameHook)(void *owner);

// Set by the shell with its own record as the owner, which each hook is
// handed back.
struct UpdateHooks {
    FramebufferResizeHook resize;
    DesktopRenameHook rename;
    void *owner;
};
