#include "shell/session.h"

#include <cstdio>

#include "decode/cursor.h"
#include "decode/framebuffer.h"
#include "render/pixel_format.h"
#include "render/render.h"
#include "rfb/client_messages.h"
#include "rfb/server_dispatch.h"
#include "rfb/socket.h"
#include "rfb/status.h"
#include "shell/client_context.h"
#include "shell/printable.h"
#include "shell/protocol_options.h"

LONG waitForEvents(ClientContext *context, ULONG *signals) { return waitForSocketOrSignals(context, signals); }

namespace {

LONG serveSignals(ClientContext *context, ULONG signals) {
    if (context->dispatchEvents == nullptr) return kStatusOk;
    return context->dispatchEvents(context, signals);
}

}  // namespace

LONG runSession(ClientContext *context) {
    Framebuffer *framebuffer = &context->display.framebuffer;
    const PixelFormat format = formatForDepth(context->protocol.depth, parsePixelFormat(context->serverFormat));
    buildColourTable(framebuffer, &format);

    context->sentSettings = sentSettingsBaseline();
    context->viewer.screenDepth = format.depth;
    context->settingsChanged = 0;
    context->askOnce = 1;
    context->updateOutstanding = kNoUpdateOutstanding;

    LONG status = applyProtocolOptions(context, context->protocol);
    while (status > 0) {
        // A new format or encoding list must not cross a reply to the previous
        // request, so changed settings wait until no update is outstanding.
        if (context->settingsChanged && context->updateOutstanding == kNoUpdateOutstanding) {
            context->settingsChanged = 0;
            status = applyProtocolOptions(context, context->protocol);
            if (status <= 0) break;
        }
        status = requestUpdate(context);
        if (status <= 0) break;
        ULONG signals = 0;
        status = waitForEvents(context, &signals);
        if (status <= 0) break;
        status = status == kSocketReadable ? dispatchServerMessage(context) : serveSignals(context, signals);
    }
    hideCursor(context);
    freeCursor(context);
    freeFramebuffer(framebuffer);
    return status;
}

void describeServer(const ClientContext *context, char *buffer, size_t size) {
    const PixelFormat format = parsePixelFormat(context->serverFormat);
    char name[kDesktopNameCapacity];
    makePrintable(context->desktopName, name, sizeof name);
    std::snprintf(buffer, size,
                  "RFB %lu.%lu server %lux%lu, %u bits per pixel, depth %u, %s-endian, %s "
                  "(maxima %u/%u/%u, shifts %u/%u/%u), desktop \"%s\"",
                  static_cast<unsigned long>(context->versionMajor), static_cast<unsigned long>(context->versionMinor),
                  static_cast<unsigned long>(context->serverWidth), static_cast<unsigned long>(context->serverHeight),
                  format.bitsPerPixel, format.depth, format.bigEndian ? "big" : "little",
                  format.trueColour ? "true colour" : "colour-mapped", format.redMax, format.greenMax, format.blueMax,
                  format.redShift, format.greenShift, format.blueShift, name);
}

LONG reportServerAndEnd(ClientContext *context) {
    char line[512];
    describeServer(context, line, sizeof line);
    std::fprintf(stderr, "%s\n", line);
    return kStatusQuit;
}
