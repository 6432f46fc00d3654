// The update requests: what the session asks of the server depends on the
// framebuffer it keeps and on what is still unanswered.
#include "decode/update_request.h"

#include "base/status.h"
#include "decode/framebuffer.h"
#include "platform/byte_order.h"
#include "rfb/client_messages.h"
#include "rfb/socket.h"
#include "decode/decode_context.h"

namespace {

LONG sendRequest(DecodeContext *context, bool incremental, ULONG width, ULONG height) {
    UBYTE message[10] = {kClientUpdateRequest, static_cast<UBYTE>(incremental ? 1 : 0)};
    // x and y stay 0: every request starts at the origin.
    storeBigEndian16(message + 6, static_cast<uint16_t>(width & 0xFFFF));
    storeBigEndian16(message + 8, static_cast<uint16_t>(height & 0xFFFF));
    return sendBytes(context->connection, message, sizeof message);
}

}  // namespace

LONG sendUpdateRequest(DecodeContext *context, bool incremental) {
    const Framebuffer &framebuffer = *context->framebuffer;
    return sendRequest(context, incremental, framebuffer.width, framebuffer.height);
}

LONG hurryOutstandingUpdate(DecodeContext *context) {
    const Framebuffer &framebuffer = *context->framebuffer;
    if (context->updateOutstanding != kIncrementalOutstanding || context->originRequested || framebuffer.width == 0 ||
        framebuffer.height == 0)
        return kStatusOk;
    // A server that began an update before it read this request answers it
    // with a second one, which must still come in the format it was asked in.
    context->originRequested = 1;
    context->updateOutstanding = kFullOutstanding;
    return sendRequest(context, false, 1, 1);
}

LONG requestUpdate(DecodeContext *context) {
    if (context->incrementalAllowed) {
        // Without a display nothing would show the changes, so only full
        // updates (after a refresh, a resize, a new format) are worth asking for.
        // Streamed updates need no asking.
        if (context->updateOutstanding == kNoUpdateOutstanding && !context->noDisplay &&
            !context->continuousUpdates) {
            const LONG status = sendUpdateRequest(context, true);
            context->updateOutstanding = kIncrementalOutstanding;
            return status;
        }
    } else if (context->updateOutstanding != kFullOutstanding) {
        // A full update is wanted: ask at once, even past an unanswered
        // incremental request, but only once.
        const LONG status = sendUpdateRequest(context, false);
        context->updateOutstanding = kFullOutstanding;
        context->incrementalAllowed = 1;
        return status;
    }
    return kStatusOk;
}
