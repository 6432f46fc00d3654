// One FramebufferUpdate: its rectangles, each handed to the decoder of its
// encoding, then the cursor drawn again and the next request allowed.
#include <array>

#include "decode/cursor.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/parallel_decode.h"
#include "decode/update_request.h"
#include "rfb/wire_integers.h"
#include "rfb/encodings.h"
#include "rfb/handshake.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "decode/decode_context.h"

namespace {

struct DecoderEntry {
    LONG encoding;
    RectangleDecoder decode;
};

LONG decodeHextilePlain(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    return decodeHextile(context, in, x, y, width, height, false);
}

LONG decodeZlibHex(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    return decodeHextile(context, in, x, y, width, height, true);
}

// The encodings that draw into the framebuffer; each rectangle is checked
// against the framebuffer here, once for all of them.
constexpr std::array<DecoderEntry, 9> kDecoders = {{
    {kEncodingRaw, decodeRaw},
    {kEncodingCopyRect, decodeCopyRect},
    {kEncodingRre, decodeRre},
    {kEncodingCoRre, decodeCoRre},
    {kEncodingHextile, decodeHextilePlain},
    {kEncodingZlibRaw, decodeZlibRaw},
    {kEncodingTight, decodeTight},
    {kEncodingZlibHex, decodeZlibHex},
    {kEncodingZrle, decodeZrle},
}};

RectangleDecoder decoderFor(LONG encoding) {
    for (const DecoderEntry &entry : kDecoders)
        if (entry.encoding == encoding) return entry.decode;
    return nullptr;
}

// The rectangle's place and size mean nothing; a length and the name follow.
LONG takeDesktopName(DecodeContext *context, ByteSource *in) {
    LONG status = ensureBytes(in, 4);
    if (status > 0) status = readDesktopName(context, takeU32(in));
    if (status > 0 && context->updateHooks.rename != nullptr) context->updateHooks.rename(context->updateHooks.owner);
    return status;
}

}  // namespace

LONG decodeFramebufferUpdate(DecodeContext *context, const UBYTE header[4]) {
    const ULONG rectangles = wireU16(header + 2);
    LONG status = kStatusOk;
    bool answersOriginRequest = false;
    ByteSource *in = serverInput(context);
    // With workers the display hears of each rectangle once it is done, in
    // order; without, as it is decoded.
    ParallelDecoder *parallel = context->parallel;
    beginShownUpdate(context);
    if (parallel != nullptr) {
        beginParallelUpdate(parallel, context);
        context->beforeWait = {[](void *decoder) { catchUpParallelUpdate(static_cast<ParallelDecoder *>(decoder)); },
                               parallel};
    } else if (context->sink != nullptr) {
        context->beforeWait = {context->sink->catchUp, context->sinkTarget};
    }
    for (ULONG i = 0; i < rectangles && status > 0; ++i) {
        status = ensureBytes(in, 12);
        if (status <= 0) break;
        const LONG x = static_cast<LONG>(takeU16(in)), y = static_cast<LONG>(takeU16(in));
        const LONG width = static_cast<LONG>(takeU16(in)), height = static_cast<LONG>(takeU16(in));
        const LONG encoding = static_cast<LONG>(takeU32(in));

        if (RectangleDecoder decode = decoderFor(encoding)) {
            if (!rectangleInside(context->framebuffer, x, y, width, height)) {
                status = kStatusCorruptedData;
                break;
            }
            status = parallel != nullptr
                         ? decodeRectangle(parallel, context, in, encoding, decode, x, y, width, height)
                         : decode(context, in, x, y, width, height);
            if (x == 0 && y == 0 && width > 0 && height > 0) answersOriginRequest = true;
            continue;
        }
        // Whatever else comes changes what the workers rely on (the
        // framebuffer's size) or what is drawn over the picture (the
        // cursor): every pending rectangle is done first.
        if (parallel != nullptr) {
            status = finishPendingRectangles(parallel, context);
            if (status <= 0) break;
        }
        bool endOfUpdate = false;
        switch (encoding) {
        case kEncodingRichCursor: status = decodeRichCursor(context, in, x, y, width, height); break;
        case kEncodingXCursor: status = decodeXCursor(context, in, x, y, width, height); break;
        case kEncodingPointerPos:
            if (!context->noDisplay) moveCursor(context, x + 1, y + 1);
            break;
        case kEncodingLastRect: endOfUpdate = true; break;
        case kEncodingDesktopName: status = takeDesktopName(context, in); break;
        case kEncodingQemuExtendedKeyEvent: context->qemuKeyEvents = 1; break;  // no data
        case kEncodingDesktopSize:
            if (context->updateHooks.resize != nullptr)
                status = context->updateHooks.resize(context->updateHooks.owner, static_cast<ULONG>(width),
                                                     static_cast<ULONG>(height));
            context->incrementalAllowed = 0;
            // Requests for the old size are not answered any more.
            answersOriginRequest = true;
            endOfUpdate = true;
            break;
        case kEncodingExtendedDesktopSize: {
            bool newSize = false;
            status = decodeExtendedDesktopSize(context, in, x, y, width, height, &newSize);
            // Servers answer a full request with the layout alone and keep
            // the area as changed for the next request: only a new size
            // needs a full one. The layout answers the request either way.
            // Unlike DesktopSize the layout comes first and the update goes
            // on, with rectangles of the new framebuffer.
            answersOriginRequest = true;
            if (newSize) context->incrementalAllowed = 0;
            break;
        }
        default:
            // The data of an unknown encoding has no known length: reading on
            // would take it for the next rectangle header.
            status = kStatusCorruptedData;
            break;
        }
        if (endOfUpdate) break;
    }
    if (parallel != nullptr) {
        const LONG pending = finishPendingRectangles(parallel, context);
        if (pending <= 0) status = pending;
    }
    releaseScratch(context);
    context->beforeWait = {};
    // Settings waiting to be sent go before the next request: the session
    // loop asks once they have.
    if (status > 0 && (!context->originRequested || answersOriginRequest)) {
        context->updateOutstanding = kNoUpdateOutstanding;
        context->originRequested = 0;
        if (context->requestBeforeDrawing && !context->settingsChanged) status = requestUpdate(context);
    }
    // The cursor goes on top before the update is shown, with it; also after
    // a failure what was decoded is shown.
    if (status > 0) redrawCursor(context);
    finishShownUpdate(context);
    return status;
}
