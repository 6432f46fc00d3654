#include "clipboard/clipboard.h"

#include <cstring>

#include "platform/byte_order.h"
#include "platform/clipboard_device.h"
#include "platform/utility.h"
#include "clipboard/text_forms.h"
#include "base/resources.h"

namespace {

bool isOpen(const ClipboardState *clipboard) { return clipboard != nullptr && clipboard->request != nullptr; }

BYTE doCommand(ClipboardState *clipboard, UWORD command, APTR data, ULONG length) {
    clipboard->request->io_Command = command;
    clipboard->request->io_Data = static_cast<STRPTR>(data);
    clipboard->request->io_Length = length;
    return DoIO(reinterpret_cast<IORequest *>(clipboard->request));
}

// io_Length 1 installs the hook, 0 removes it.
BYTE setHook(ClipboardState *clipboard, bool installed) {
    clipboard->request->io_ClipID = 0;
    return doCommand(clipboard, CBD_CHANGEHOOK, &clipboard->hook, installed ? 1 : 0);
}

// A read of exactly length bytes at the current offset.
bool readWhole(ClipboardState *clipboard, void *buffer, ULONG length) {
    return doCommand(clipboard, CMD_READ, buffer, length) == 0 && clipboard->request->io_Actual == length;
}

// Reads on until the device reports the end, so it knows this reader is done.
void finishRead(ClipboardState *clipboard) {
    UBYTE rest[12];
    while (doCommand(clipboard, CMD_READ, rest, sizeof rest) == 0 && clipboard->request->io_Actual > 0) {
    }
}

void release(ClipboardState *clipboard) {
    if (clipboard->deviceOpen) CloseDevice(reinterpret_cast<IORequest *>(clipboard->request));
    if (clipboard->request != nullptr) DeleteIORequest(reinterpret_cast<IORequest *>(clipboard->request));
    if (clipboard->port != nullptr) DeleteMsgPort(clipboard->port);
    *clipboard = ClipboardState{};
}

}  // namespace

ULONG clipboardChangeHook(Hook *hook, APTR, APTR message) {
    const auto *change = static_cast<const ClipHookMsg *>(message);
    const auto *data = static_cast<const ClipboardHookData *>(hook->h_Data);
    if (change != nullptr && change->chm_ChangeCmd == CMD_UPDATE && data != nullptr)
        Signal(data->task, 1UL << data->signal);
    return 0;
}

bool openClipboard(ClipboardState *clipboard, ClipboardHookData *hookData) {
    if (clipboard->request != nullptr) return false;
    clipboard->port = CreateMsgPort();
    if (clipboard->port == nullptr) return false;
    clipboard->request = reinterpret_cast<IOClipReq *>(CreateIORequest(clipboard->port, sizeof(IOClipReq)));
    if (clipboard->request == nullptr) {
        release(clipboard);
        return false;
    }
    if (OpenDevice("clipboard.device", PRIMARY_CLIP, reinterpret_cast<IORequest *>(clipboard->request), 0) != 0) {
        release(clipboard);
        return false;
    }
    clipboard->deviceOpen = true;
    clipboard->hook.h_Entry = clipboardChangeHook;
    clipboard->hook.h_Data = hookData;
    if (setHook(clipboard, true) != 0) {
        release(clipboard);
        return false;
    }
    return true;
}

void followPrimarySelection(ClipboardState *clipboard, bool follow) {
    if (!isOpen(clipboard)) return;
    (void)doCommand(clipboard, CBD_HOSTPRIMARY, nullptr, follow ? 1 : 0);
}

void closeClipboard(ClipboardState *clipboard) {
    if (!isOpen(clipboard)) return;
    (void)setHook(clipboard, false);
    release(clipboard);
}

namespace {

// The bytes of every chunk of the clip with this ID, in order (a chunk there
// is no room for is skipped); none when the clip is no FORM FTXT or has none.
UBYTE *readChunks(ClipboardState *clipboard, const char id[4], ULONG *length) {
    *length = 0;
    if (!isOpen(clipboard)) return nullptr;
    clipboard->request->io_Error = 0;
    clipboard->request->io_Offset = 0;
    clipboard->request->io_ClipID = 0;

    UBYTE *text = nullptr;
    ULONG gathered = 0;
    UBYTE header[12];
    if (readWhole(clipboard, header, sizeof header) && std::memcmp(header, "FORM", 4) == 0 &&
        std::memcmp(header + 8, "FTXT", 4) == 0) {
        for (;;) {
            UBYTE chunk[8];
            if (!readWhole(clipboard, chunk, sizeof chunk)) break;
            const ULONG size = loadBigEndian32(chunk + 4);
            const ULONG here = clipboard->request->io_Offset;
            const ULONG next = here + size + (size & 1);
            if (next < here) break;  // a size no clip can have
            bool complete = true;
            if (std::memcmp(chunk, id, 4) == 0 && size > 0 && size <= 0xFFFFFFFFUL - gathered) {
                auto *grown = static_cast<UBYTE *>(allocClear(gathered + size));
                // A chunk there is no room for is skipped; the text around it still goes.
                if (grown != nullptr) {
                    if (gathered > 0) std::memcpy(grown, text, gathered);
                    freeMemory(text);
                    text = grown;
                    complete = readWhole(clipboard, text + gathered, size);
                    // What a short read did deliver is still text of the clip.
                    gathered += clipboard->request->io_Actual;
                }
            }
            clipboard->request->io_Offset = next;
            if (!complete) break;
        }
    }
    finishRead(clipboard);

    if (gathered == 0) {
        freeMemory(text);
        return nullptr;
    }
    *length = gathered;
    return text;
}

void writeChunk(ClipboardState *clipboard, const char id[4], const UBYTE *data, ULONG length) {
    UBYTE header[8];
    std::memcpy(header, id, 4);
    storeBigEndian32(header + 4, length);
    (void)doCommand(clipboard, CMD_WRITE, header, sizeof header);
    if (length > 0) (void)doCommand(clipboard, CMD_WRITE, const_cast<UBYTE *>(data), length);
    if (length & 1) {
        UBYTE zero = 0;
        (void)doCommand(clipboard, CMD_WRITE, &zero, 1);
    }
}

// Writes a FORM FTXT of the given chunks, without the change hook seeing our
// own write (it must not come back to us as a change to send to the server).
void writeClip(ClipboardState *clipboard, const UBYTE *latin1, ULONG latin1Length, const UBYTE *utf8,
               ULONG utf8Length) {
    if (!isOpen(clipboard)) return;
    (void)setHook(clipboard, false);
    clipboard->request->io_Error = 0;
    clipboard->request->io_Offset = 0;
    clipboard->request->io_ClipID = 0;

    ULONG formSize = 4 + 8 + latin1Length + (latin1Length & 1);
    if (utf8 != nullptr) formSize += 8 + utf8Length + (utf8Length & 1);
    UBYTE header[12];
    std::memcpy(header, "FORM", 4);
    storeBigEndian32(header + 4, formSize);
    std::memcpy(header + 8, "FTXT", 4);
    (void)doCommand(clipboard, CMD_WRITE, header, sizeof header);
    writeChunk(clipboard, "CHRS", latin1, latin1Length);
    if (utf8 != nullptr) writeChunk(clipboard, "UTF8", utf8, utf8Length);
    (void)doCommand(clipboard, CMD_UPDATE, nullptr, 0);
    (void)setHook(clipboard, true);
}

}  // namespace

UBYTE *readClipboard(ClipboardState *clipboard, ULONG *length) { return readChunks(clipboard, "CHRS", length); }

UBYTE *readClipboardUtf8(ClipboardState *clipboard, ULONG *length) {
    UBYTE *utf8 = readChunks(clipboard, "UTF8", length);
    if (utf8 != nullptr) return utf8;
    ULONG latin1Length = 0;
    UBYTE *latin1 = readChunks(clipboard, "CHRS", &latin1Length);
    if (latin1 == nullptr) return nullptr;
    UBYTE *converted = utf8FromLatin1(latin1, latin1Length, length);
    freeMemory(latin1);
    return converted;
}

void writeClipboard(ClipboardState *clipboard, const UBYTE *text, ULONG length) {
    writeClip(clipboard, text, length, nullptr, 0);
}

void writeClipboardUtf8(ClipboardState *clipboard, const UBYTE *text, ULONG length) {
    ULONG latin1Length = 0;
    UBYTE *latin1 = latin1FromUtf8(text, length, &latin1Length);
    // Without room for the narrow form the clip still gets the text whole.
    writeClip(clipboard, latin1, latin1 != nullptr ? latin1Length : 0, text, length);
    freeMemory(latin1);
}
