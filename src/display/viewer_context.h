// The connection and its decoders together with the display that shows them: what the display's
// users above it (input, the dialogs) take. The client context is built on it.
#pragma once

#include "display/display.h"
#include "decode/decode_context.h"

struct ViewerContext : DecodeContext {
    Display display;  // with the framebuffer
};
