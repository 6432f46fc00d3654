// What the update loop asks of the layers above it, which install the hooks:
// the decoders only take in the server's pixels, the shell decides what a new
// screen size means for the framebuffer and the display.
#pragma once

#include "platform/exec_types.h"

struct DecodeContext;

// The server's screen now has this size (DesktopSize); returns a status. With
// none installed the size is not taken up and the update goes on.
typedef LONG (*FramebufferResizeHook)(DecodeContext *context, ULONG width, ULONG height);
