// One client context with a framebuffer and the decoders' connection state,
// fed by a scripted server: the way decoder tests run a FramebufferUpdate from
// bytes on a real socket.
//
//     UpdateRunner run(RfbBytes().rectangle(0, 0, 2, 1, 0).pixel(format, 0xFF0000).pixel(format, 0),
//                      format, 4, 4);
//     EXPECT_EQ(run.update(1), kStatusOk);
#pragma once

#include "decode/framebuffer.h"
#include "support/scripted_server.h"

class UpdateRunner {
public:
    // The peer plays script; the framebuffer is allocated for format and size.
    UpdateRunner(Script script, const PixelFormat &format, ULONG width, ULONG height);
    // The peer sends bytes, then closes.
    UpdateRunner(const RfbBytes &bytes, const PixelFormat &format, ULONG width, ULONG height);
    UpdateRunner(const std::vector<UBYTE> &bytes, const PixelFormat &format, ULONG width, ULONG height);
    ~UpdateRunner();
    UpdateRunner(const UpdateRunner &) = delete;
    UpdateRunner &operator=(const UpdateRunner &) = delete;

    // decodeFramebufferUpdate with the header of rectangleCount rectangles
    // (the dispatcher has read it before the script's bytes).
    [[nodiscard]] LONG update(ULONG rectangleCount);
    ClientContext *context() { return peer_.context(); }
    Framebuffer &framebuffer() { return peer_.context()->display.framebuffer; }
    bool ready() const { return ready_; }

private:
    ScriptedConnection peer_;
    bool ready_ = false;
};
