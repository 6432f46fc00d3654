// ExtendedDesktopSize: the server's screen size with why it was sent and, for
// a size the client asked for, whether it was granted, then the layout of the
// server's screens. A layout says the server takes SetDesktopSize.
#include <cstdio>

#include "base/status.h"
#include "decode/decode_context.h"
#include "decode/decoders.h"
#include "rfb/wire_integers.h"
#include "rfb/byte_source.h"

namespace {

constexpr LONG kReasonClientRequest = 1;

// The server's words for why it did not take the size, as the extension
// numbers them.
const char *refusalText(LONG result) {
    switch (result) {
    case 1: return "resizing is prohibited";
    case 2: return "out of resources";
    case 3: return "invalid screen layout";
    default: return "unknown reason";
    }
}

}  // namespace

LONG decodeExtendedDesktopSize(DecodeContext *context, ByteSource *in, LONG reason, LONG result, LONG width, LONG height,
                               bool *newSize) {
    *newSize = false;
    LONG status = ensureBytes(in, 4);
    if (status <= 0) return status;
    const UBYTE *header = takeBytes(in, 4);
    // The count is one byte, so the layout is at most 255 screens of 16 bytes
    // each: read screen by screen, only the first one's id is kept.
    const ULONG screens = header[0];
    for (ULONG i = 0; i < screens; ++i) {
        status = ensureBytes(in, 16);
        if (status <= 0) return status;
        const UBYTE *screen = takeBytes(in, 16);
        if (i == 0) context->firstScreenId = wireU32(screen);
    }
    context->desktopLayoutKnown = 1;
    if (reason == kReasonClientRequest && result != 0) {
        // The session goes on at the size it has; the user learns why the
        // window's size was not taken.
        std::fprintf(stderr, "The server did not resize its desktop to the window: %s (%ld)\n",
                     refusalText(result), static_cast<long>(result));
        std::fflush(stderr);
        return kStatusOk;
    }
    const Framebuffer *framebuffer = context->framebuffer;
    const bool same = framebuffer != nullptr && static_cast<LONG>(framebuffer->width) == width &&
                      static_cast<LONG>(framebuffer->height) == height;
    if (same) return kStatusOk;
    *newSize = true;
    const UpdateHooks &hooks = context->updateHooks;
    if (hooks.resize != nullptr) status = hooks.resize(hooks.owner, static_cast<ULONG>(width), static_cast<ULONG>(height));
    return status > 0 ? kStatusOk : status;
}
