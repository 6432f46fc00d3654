#include "rfb/client_messages.h"

#include <cstring>

#include "clipboard/clipboard.h"
#include "platform/byte_order.h"
#include "rfb/encodings.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "base/resources.h"

namespace {
LONG sendWhole(ClientContext *context, const UBYTE *message, ULONG length) {
    return sendBytes(context->connection, message, length);
}
}  // namespace

LONG sendSetPixelFormat(ClientContext *context, const UBYTE format[16]) {
    UBYTE message[20] = {kClientSetPixelFormat};
    std::memcpy(message + 4, format, 16);
    return sendWhole(context, message, sizeof message);
}

LONG sendSetEncodings(ClientContext *context, const ProtocolOptions &options) {
    const EncodingList list = encodingListFor(options);
    UBYTE message[4 + 4 * kMaxEncodings] = {kClientSetEncodings};
    storeBigEndian16(message + 2, static_cast<uint16_t>(list.count));
    for (ULONG i = 0; i < list.count; ++i) storeBigEndian32(message + 4 + 4 * i, static_cast<ULONG>(list.numbers[i]));
    return sendWhole(context, message, 4 + 4 * list.count);
}

LONG sendUpdateRequest(ClientContext *context, bool incremental) {
    const Framebuffer &framebuffer = context->display.framebuffer;
    UBYTE message[10] = {kClientUpdateRequest, static_cast<UBYTE>(incremental ? 1 : 0)};
    // x and y stay 0: the client always asks for the whole framebuffer.
    storeBigEndian16(message + 6, static_cast<uint16_t>(framebuffer.width & 0xFFFF));
    storeBigEndian16(message + 8, static_cast<uint16_t>(framebuffer.height & 0xFFFF));
    return sendWhole(context, message, sizeof message);
}

LONG requestUpdate(ClientContext *context) {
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

LONG sendKeyEvent(ClientContext *context, ULONG keysym, bool down) {
    UBYTE message[8] = {kClientKeyEvent, static_cast<UBYTE>(down ? 1 : 0)};
    storeBigEndian32(message + 4, keysym);
    return sendWhole(context, message, sizeof message);
}

LONG sendPointerEvent(ClientContext *context, ULONG x, ULONG y, ULONG buttonMask) {
    UBYTE message[6] = {kClientPointerEvent, static_cast<UBYTE>(buttonMask)};
    storeBigEndian16(message + 2, static_cast<uint16_t>(x & 0xFFFF));
    storeBigEndian16(message + 4, static_cast<uint16_t>(y & 0xFFFF));
    return sendWhole(context, message, sizeof message);
}

LONG sendSetScale(ClientContext *context, ULONG scale) {
    const UBYTE message[4] = {kClientSetScale, static_cast<UBYTE>(scale)};
    return sendWhole(context, message, sizeof message);
}

LONG sendCutText(ClientContext *context, const UBYTE *text, ULONG length) {
    constexpr ULONG kHeader = 8;
    if (length > 0xFFFFFFFFUL - kHeader) return kStatusNoMemory;
    auto *message = static_cast<UBYTE *>(allocClear(kHeader + length));
    if (message == nullptr) return kStatusNoMemory;
    message[0] = kClientCutText;
    storeBigEndian32(message + 4, length);
    if (length > 0) std::memcpy(message + kHeader, text, length);
    const LONG status = sendWhole(context, message, kHeader + length);
    freeMemory(message);
    return status;
}

LONG sendClipboard(ClientContext *context, bool noClipboard) {
    if (noClipboard) return kStatusOk;
    ULONG length = 0;
    UBYTE *text = readClipboard(&length);
    if (text == nullptr) return kStatusOk;
    LONG status = kStatusOk;
    if (length > 0) status = sendCutText(context, text, length);
    freeMemory(text);
    // A text too large to put into one message is left unsent, like an
    // unreadable clipboard; the session goes on.
    return status == kStatusNoMemory ? kStatusOk : status;
}
