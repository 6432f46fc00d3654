#include "support/update_runner.h"

#include "decode/decoders.h"
#include "decode/zlib_streams.h"
#include "shell/client_context.h"

UpdateRunner::UpdateRunner(Script script, const PixelFormat &format, ULONG width, ULONG height)
    : peer_(std::move(script)) {
    // As connection set-up does: the decoders' state for this connection.
    ready_ = peer_.connected() && setUpDecoders(context()) &&
             allocateFramebuffer(&framebuffer(), &format, width, height);
}

UpdateRunner::UpdateRunner(const RfbBytes &bytes, const PixelFormat &format, ULONG width, ULONG height)
    : UpdateRunner(Script().send(bytes).close(), format, width, height) {}

UpdateRunner::UpdateRunner(const std::vector<UBYTE> &bytes, const PixelFormat &format, ULONG width, ULONG height)
    : UpdateRunner(Script().send(bytes).close(), format, width, height) {}

UpdateRunner::~UpdateRunner() {
    if (peer_.connected()) tearDownDecoders(context());
    freeFramebuffer(&framebuffer());
}

LONG UpdateRunner::update(ULONG rectangleCount) {
    const UBYTE header[4] = {0, 0, static_cast<UBYTE>(rectangleCount >> 8), static_cast<UBYTE>(rectangleCount)};
    return decodeFramebufferUpdate(context(), header);
}
