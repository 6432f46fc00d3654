#include "shell/server_dispatch.h"

#include <array>
#include <cstdio>

#include "clipboard/cut_text.h"
#include "decode/cursor.h"
#include "decode/decoders.h"
#include "gui/information_window.h"
#include "platform/byte_order.h"
#include "platform/intuition.h"
#include "render/colour_table.h"
#include "rfb/pixel_format.h"
#include "shell/display_hooks.h"
#include "shell/server_fence.h"
#include "rfb/handshake.h"
#include "rfb/socket.h"
#include "base/limits.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "base/printable.h"
#include "base/resources.h"

namespace {

struct ServerMessage {
    UBYTE type;
    UBYTE fixedSize;  // with the type byte
};

constexpr std::array<ServerMessage, 8> kServerMessages = {{
    {kServerFramebufferUpdate, 4},
    {kServerSetColourMapEntries, 6},
    {kServerBell, 1},
    {kServerCutText, 8},
    {kServerResize, 6},
    {kServerFileListData, 8},
    {kServerEndOfContinuousUpdates, 1},
    {kServerFence, 9},
}};
constexpr size_t kLargestFixedPart = 9;

const ServerMessage *findMessage(UBYTE type) {
    for (const ServerMessage &message : kServerMessages)
        if (message.type == type) return &message;
    return nullptr;
}

// Names from the server go to a terminal: bytes that could steer it become '?'.
void makeNamesPrintable(UBYTE *names, ULONG size) {
    for (ULONG i = 0; i < size; ++i) {
        const UBYTE c = names[i];
        if (c != 0 && !isTerminalSafe(c)) names[i] = '?';  // NUL separates the names
    }
}

}  // namespace

LONG dispatchServerMessage(ClientContext *context) {
    UBYTE fixed[kLargestFixedPart] = {};
    LONG status = readExactly(context, fixed, 1);
    if (status <= 0) return status;

    const ServerMessage *message = findMessage(fixed[0]);
    // Without its length an unknown message cannot be stepped over: whatever
    // followed would be taken for messages, so the stream is lost.
    if (message == nullptr) return kStatusCorruptedData;

    if (message->type == kServerFileListData) {
        std::fputs("RFB_FILELISTDATA\n", stdout);
        std::fflush(stdout);
    }
    if (message->fixedSize > 1) {
        status = readExactly(context, fixed + 1, message->fixedSize - 1U);
        if (status <= 0) return status;
    }

    switch (message->type) {
        case kServerFramebufferUpdate: return decodeFramebufferUpdate(context, fixed);
        case kServerSetColourMapEntries: return readColourMap(context, fixed);
        case kServerBell: DisplayBeep(nullptr); return kStatusOk;
        case kServerCutText:
            return readServerCutText(context->clipboard, context, fixed, context->viewer.noClipboard != 0);
        case kServerResize:
            status = resizeFramebuffer(context, loadBigEndian16(fixed + 2), loadBigEndian16(fixed + 4));
            if (status > 0) context->incrementalAllowed = 0;
            // Requests for the old size are not answered any more: the next
            // update, whatever it draws, ends the wait for one.
            context->originRequested = 0;
            return status;
        case kServerFileListData: return readFileList(context, fixed);
        case kServerEndOfContinuousUpdates:
            // The server streams updates (its answer to our offer), or has stopped.
            context->serverContinuousUpdates = 1;
            context->continuousUpdates = 0;
            return kStatusOk;
        case kServerFence: return readServerFence(context, fixed);
    }
    return kStatusOk;
}

LONG readColourMap(ClientContext *context, const UBYTE fixed[6]) {
    Framebuffer *framebuffer = &context->display.framebuffer;
    const ULONG first = loadBigEndian16(fixed + 2);
    const ULONG count = loadBigEndian16(fixed + 4);
    // The table has 256 entries; whoever walks it by the count must stay inside.
    framebuffer->colourCount = count < 256 ? count : 256;

    LONG status = kStatusOk;
    for (ULONG i = 0; i < count; ++i) {
        UBYTE colour[6];
        status = readExactly(context, colour, sizeof colour);
        if (status <= 0) return status;
        setColourMapEntry(framebuffer, first + i, loadBigEndian16(colour), loadBigEndian16(colour + 2),
                          loadBigEndian16(colour + 4));
    }
    if (!displayChooseRenderMode(context, true, true, true)) return kStatusNoMemory;
    return status;
}

LONG resizeFramebuffer(ClientContext *context, ULONG width, ULONG height) {
    Framebuffer *framebuffer = &context->display.framebuffer;
    hideCursor(context);
    context->serverWidth = width;
    context->serverHeight = height;
    if (!framebufferSizeAllowed(width, height)) {
        noteDesktopTooLarge(context, width, height);
        return kStatusNoMemory;
    }
    const bool sizeChanged = framebuffer->width != width || framebuffer->height != height;
    if (framebuffer->format == nullptr || !allocateFramebuffer(framebuffer, framebuffer->format, width, height))
        return kStatusNoMemory;
    // The own screen may be chosen again for a new size; servers also repeat
    // the size they have (at the start, and on each step of a mode change),
    // which is no reason to ask again. The title tells the new size before
    // the display is reopened, so that an own screen, which takes it as its
    // own title, has it too.
    if (sizeChanged) context->askOnce = 1;
    displayUpdateTitle(context);
    return displayApplyOptions(context);
}

LONG readFileList(ClientContext *context, const UBYTE fixed[8]) {
    const ULONG flags = fixed[1];
    const ULONG fileCount = loadBigEndian16(fixed + 2);
    const ULONG dataSize = loadBigEndian16(fixed + 4);
    const ULONG compressedSize = loadBigEndian16(fixed + 6);
    std::printf("ServerFileListData:\nFlags=%ld\nNumFiles=%ld\nDataSize=%ld\nCompressedSize=%ld\n--------------\n",
                static_cast<long>(flags), static_cast<long>(fileCount), static_cast<long>(dataSize),
                static_cast<long>(compressedSize));

    auto *records = static_cast<UBYTE *>(allocClear(fileCount * 8));
    auto *names = static_cast<UBYTE *>(allocClear(dataSize + 1));
    if ((fileCount > 0 && records == nullptr) || names == nullptr) {
        freeMemory(records);
        freeMemory(names);
        return kStatusNoMemory;
    }

    LONG status = readExactly(context, records, fileCount * 8);
    if (status > 0) status = readExactly(context, names, dataSize);
    if (status > 0) {
        makeNamesPrintable(names, dataSize);
        ULONG offset = 0;
        for (ULONG i = 0; i < fileCount && offset < dataSize; ++i) {
            const char *name = reinterpret_cast<const char *>(names + offset);
            std::printf("%-32s (%ld:%08lx)\n", name, static_cast<long>(loadBigEndian32(records + 8 * i)),
                        static_cast<unsigned long>(loadBigEndian32(records + 8 * i + 4)));
            offset += stringLength(name) + 1;
        }
    }
    std::fflush(stdout);
    freeMemory(records);
    freeMemory(names);
    return status;
}

LONG resizeOnDesktopSize(void *owner, ULONG width, ULONG height) {
    return resizeFramebuffer(clientOfHook(owner), width, height);
}

void renameOnDesktopName(void *owner) {
    ClientContext *client = clientOfHook(owner);
    displayUpdateTitle(client);
    refreshInformationWindow(&client->information);
}
