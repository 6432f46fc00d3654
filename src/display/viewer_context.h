// The connection and its decoders together with the display that shows them: what the display's
// users above it (input, the dialogs) take. The client context is built on it.
#pragma once

#include "display/display.h"
#include "render/render_sink.h"
#include "decode/decode_context.h"

struct ViewerContext : DecodeContext {
    Display display;  // with the framebuffer
};

// Gives the decoders the display's framebuffer and cursor and the renderer
// drawing into it; done once the context exists (it holds pointers into
// itself, so it is never copied after).
inline void attachDisplay(ViewerContext *context) {
    context->framebuffer = &context->display.framebuffer;
    context->cursor = &context->display.cursor;
    context->sink = &kRenderSink;
    context->sinkTarget = static_cast<RenderTarget *>(&context->display);
}
