// The update requests: what the session asks of the server depends on the
// framebuffer it keeps and on what is still unanswered.
#include "decode/update_request.h"

#include "base/status.h"
#include "decode/framebuffer.h"
#include "platform/byte_order.h"
#include "rfb/client_messages.h"
#include "rfb/socket.h"
#include "decode/decode_context.h"

LONG sendUpdateRequest(DecodeContext *context, bool incremental) {
    const Framebuffer &framebuffer = *context->framebuffer;
    UBYTE message[10] = {kClientUpdateRequest, static_cast<UBYTE>(incremental ? 1 : 0)};
    // x and y stay 0: the client always asks for the whole framebuffer.
    storeBigEndian16(message + 6, static_cast<uint16_t>(framebuffer.width & 0xFFFF));
    storeBigEndian16(message + 8, static_cast<uint16_t>(framebuffer.height & 0xFFFF));
    return sendBytes(context->connection, message, sizeof message);
}

LONG requestUpdate(DecodeContext *context) {
    if (context->incrementalAllowed) {
        // Without a display nothing would show the changes, so only full
        // updates (after a refresh, a resize, a new format) are worth asking for.
        if (context->updateOutstanding == kNoUpdateOutstanding && context->viewer.displayKind != kDisplayNone) {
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
