// The connection together with the display that shows it: what the display's
// users above it (input, the dialogs) take. The client context is built on it.
#pragma once

#include "display/display.h"
#include "rfb/connection_context.h"

struct ViewerContext : ConnectionContext {
    Display display;  // with the framebuffer
};
