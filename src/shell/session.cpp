#include "shell/session.h"

#include <cstdio>

#include "clipboard/clipboard.h"
#include "decode/cursor.h"
#include "decode/update_request.h"
#include "display/display_setup.h"
#include "shell/session_display.h"
#include "decode/framebuffer.h"
#include "input/input.h"
#include "input/input_queue.h"
#include "platform/exec.h"
#include "render/colour_table.h"
#include "rfb/pixel_format.h"
#include "render/render.h"
#include "rfb/client_messages.h"
#include "shell/server_dispatch.h"
#include "shell/continuous_updates.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "base/printable.h"
#include "shell/protocol_options.h"
#include "shell/remote_resize.h"

LONG waitForEvents(ClientContext *context, ULONG *signals) { return waitForSocketOrSignals(context, signals); }

namespace {

LONG serveSignals(ClientContext *context, ULONG signals) {
    return dispatchWaitEvents(context, signals);
}

}  // namespace

LONG runSession(ClientContext *context) {
    Framebuffer *framebuffer = &context->display.framebuffer;
    const PixelFormat format = formatForDepth(context->protocol.depth, parsePixelFormat(context->serverFormat));
    buildColourTable(framebuffer, &format);

    context->sentSettings = sentSettingsBaseline();
    context->viewer.screenDepth = format.depth;
    clearInput(&context->userInput);
    context->sessionRunning = 1;
    // Each server says anew whether it exchanges Unicode text.
    context->serverClipboardFlags = 0;
    context->serverClipboardTextLimit = 0;
    context->qemuKeyEvents = 0;
    followPrimarySelection(context->clipboard, context->viewer.noPrimary == 0 && context->viewer.noClipboard == 0);
    if (context->clipboardPending && context->clipboardSignal >= 0) {
        context->clipboardPending = 0;
        SetSignal(1UL << context->clipboardSignal, 1UL << context->clipboardSignal);
    }
    context->settingsChanged = 0;
    context->askOnce = 1;
    context->updateOutstanding = kNoUpdateOutstanding;
    context->originRequested = 0;
    context->requestBeforeDrawing = 1;
    context->serverFences = 0;
    context->serverContinuousUpdates = 0;
    context->formatFencePending = 0;
    context->continuousUpdates = 0;
    resetRemoteResize(context);

    LONG status = applyProtocolOptions(context, context->protocol);
    if (status > 0) status = context->viewer.iconify ? iconify(context) : openSessionDisplay(context);
    while (status > 0) {
        // A new format or encoding list must not cross a reply to the previous
        // request, so changed settings wait until no update is outstanding;
        // an incremental request is hurried, so that they need not wait for
        // the remote screen to change. A server that answers fences marks
        // where its format changes, so they go at once, one change at a time.
        const bool fenced = context->serverFences;
        if (context->settingsChanged && !context->formatFencePending &&
            (fenced || context->updateOutstanding == kNoUpdateOutstanding)) {
            context->settingsChanged = 0;
            status = applyProtocolOptions(context, context->protocol);
            if (status <= 0) break;
        } else if (context->settingsChanged && !fenced) {
            status = hurryOutstandingUpdate(context);
            if (status <= 0) break;
        }
        status = keepContinuousUpdates(context);
        if (status <= 0) break;
        status = requestUpdate(context);
        if (status <= 0) break;
        ULONG signals = 0;
        status = waitForEvents(context, &signals);
        if (status <= 0) break;
        status = status == kSocketReadable ? dispatchServerMessage(context) : serveSignals(context, signals);
        // The server's first layout says whether it takes a size at all.
        if (status > 0) status = serveRemoteResize(context);
    }
    // A user who quits or reconnects with a key held must not leave it down
    // on the server; after a failed connection this send fails quietly.
    if (status == kStatusQuit || status == kStatusReconnect)
        (void)releaseHeldInput(&context->userInput, context, &context->display);
    context->sessionRunning = 0;
    resetRemoteResize(context);
    context->requestBeforeDrawing = 0;
    closeDisplay(&context->display);
    hideCursor(context);
    freeCursor(context);
    freeFramebuffer(framebuffer);
    return status;
}
