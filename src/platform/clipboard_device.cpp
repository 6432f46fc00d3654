#include "clipboard_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "byte_order.h"
#include "host/host.h"
#include "latin1_utf8.h"
#include "utility.h"

namespace {

constexpr char kDeviceName[] = "clipboard.device";

struct ClipboardUnit {
    std::mutex lock;  // the hooks are called from whichever thread saw the change
    std::vector<Hook *> hooks;
    // The clips being written, one per request, until its CMD_UPDATE: two
    // writers at once do not mix their bytes.
    std::map<const IOClipReq *, std::vector<UBYTE>> writing;
    std::vector<UBYTE> current;  // the last clip written here, while the host still holds its text
    bool currentValid = false;
    // Each reader's clip as its read began, until it reads past the end.
    std::map<const IOClipReq *, std::vector<UBYTE>> reading;
    LONG clipId = 0;
    ULONG openCount = 0;
    // Following the host's primary selection: another program's new
    // selection is the clip, and the clip written is the selection too.
    bool followPrimary = false;
    bool primaryIsClip = false;  // the clip is primaryText (until the clipboard changes)
    // The selection's text as last seen or set here; the same text again is
    // no change (selecting with the mouse reports many).
    std::string primaryText;
};

ClipboardUnit &unit() {
    static ClipboardUnit instance;
    return instance;
}

Device clipboardDevice = {{{nullptr, nullptr, NT_LIBRARY, 0, const_cast<char *>(kDeviceName)}, 50, 0, kDeviceName}};

// ---- the clip form ----------------------------------------------------------

void appendChunk(std::vector<UBYTE> *clip, const char id[4], const void *data, ULONG length) {
    const size_t at = clip->size();
    clip->resize(at + 8 + length + (length & 1), 0);
    std::memcpy(clip->data() + at, id, 4);
    storeBigEndian32(clip->data() + at + 4, length);
    if (length > 0) std::memcpy(clip->data() + at + 8, data, length);
}

// A host text as a clip: CHRS in ISO 8859-1 for every reader, and the
// text whole as UTF8 for readers that take more than ISO 8859-1 holds.
std::vector<UBYTE> clipOfText(const std::string &utf8) {
    std::vector<UBYTE> clip;
    if (utf8.empty()) return clip;
    const std::string latin1 = latin1FromUtf8Text(utf8.c_str());
    clip.assign({'F', 'O', 'R', 'M', 0, 0, 0, 0, 'F', 'T', 'X', 'T'});
    appendChunk(&clip, "CHRS", latin1.data(), static_cast<ULONG>(latin1.size()));
    appendChunk(&clip, "UTF8", utf8.data(), static_cast<ULONG>(utf8.size()));
    storeBigEndian32(clip.data() + 4, static_cast<ULONG>(clip.size() - 8));
    return clip;
}

// A host text taken over from its malloc() buffer; empty for none.
std::string takeHostText(char *text) {
    if (text == nullptr) return std::string();
    std::string taken(text);
    std::free(text);
    return taken;
}

std::vector<UBYTE> clipOfHostText() {
    if (host().getClipboardText == nullptr) return {};
    return clipOfText(takeHostText(host().getClipboardText()));
}

// The text of a FORM FTXT clip as UTF-8: its UTF8 chunks when it has any,
// else every CHRS chunk converted; false for any other clip.
bool textOfClip(const std::vector<UBYTE> &clip, std::string *text) {
    if (clip.size() < 12 || std::memcmp(clip.data(), "FORM", 4) != 0 || std::memcmp(clip.data() + 8, "FTXT", 4) != 0)
        return false;
    // The FORM's own size bounds the chunks, and so does what was written.
    const size_t end = std::min<size_t>(clip.size(), size_t{8} + loadBigEndian32(clip.data() + 4));
    std::string latin1Text, utf8Text;
    bool hasUtf8 = false;
    size_t offset = 12;
    while (offset + 8 <= end) {
        const size_t size = loadBigEndian32(clip.data() + offset + 4);
        const size_t start = offset + 8;
        if (size > end - start) break;
        const auto *bytes = reinterpret_cast<const char *>(clip.data() + start);
        if (std::memcmp(clip.data() + offset, "CHRS", 4) == 0) {
            latin1Text.append(bytes, size);
        } else if (std::memcmp(clip.data() + offset, "UTF8", 4) == 0) {
            utf8Text.append(bytes, size);
            hasUtf8 = true;
        }
        offset = start + size + (size & 1);
    }
    if (hasUtf8) {
        // The host's text is a C string.
        *text = utf8Text.substr(0, utf8Text.find('\0'));
    } else {
        // The host's text is a C string.
        *text = utf8FromLatin1Text(latin1Text.c_str());
    }
    return true;
}

// With the unit locked.
void callHooks(ClipboardUnit &u) {
    ClipHookMsg message = {0, CMD_UPDATE, u.clipId};
    for (Hook *hook : u.hooks) CallHookPkt(hook, nullptr, &message);
}

// ---- commands -----------------------------------------------------------------

BYTE changeHook(ClipboardUnit &u, IOClipReq *request) {
    auto *hook = reinterpret_cast<Hook *>(request->io_Data);
    if (hook == nullptr) return IOERR_BADLENGTH;
    std::lock_guard<std::mutex> hold(u.lock);
    for (auto it = u.hooks.begin(); it != u.hooks.end(); ++it) {
        if (*it == hook) {
            u.hooks.erase(it);
            break;
        }
    }
    if (request->io_Length != 0) u.hooks.push_back(hook);
    return 0;
}

BYTE read(ClipboardUnit &u, IOClipReq *request) {
    std::lock_guard<std::mutex> hold(u.lock);
    auto snapshot = u.reading.find(request);
    if (snapshot == u.reading.end()) {
        // Our own last clip reads back as written; anything else comes from the host.
        snapshot = u.reading
                       .emplace(request, u.currentValid   ? u.current
                                         : u.primaryIsClip ? clipOfText(u.primaryText)
                                                           : clipOfHostText())
                       .first;
    }
    const std::vector<UBYTE> &clip = snapshot->second;
    request->io_ClipID = u.clipId;
    const ULONG size = static_cast<ULONG>(clip.size());
    const ULONG offset = request->io_Offset;
    ULONG actual = 0;
    if (offset < size) actual = std::min(request->io_Length, size - offset);
    if (actual > 0 && request->io_Data != nullptr) std::memcpy(request->io_Data, clip.data() + offset, actual);
    request->io_Actual = actual;
    request->io_Offset = offset + actual;
    // Reading at or past the end is how a reader says it is done.
    if (offset >= size) u.reading.erase(snapshot);
    return 0;
}

BYTE write(ClipboardUnit &u, IOClipReq *request) {
    std::lock_guard<std::mutex> hold(u.lock);
    if (request->io_ClipID == 0) request->io_ClipID = u.clipId + 1;
    const ULONG offset = request->io_Offset;
    const ULONG length = request->io_Length;
    if (length > 0 && request->io_Data == nullptr) return IOERR_BADLENGTH;
    if (length > 0xFFFFFFFFUL - offset) return IOERR_BADLENGTH;
    std::vector<UBYTE> &clip = u.writing[request];
    if (clip.size() < size_t{offset} + length) clip.resize(size_t{offset} + length, 0);
    if (length > 0) std::memcpy(clip.data() + offset, request->io_Data, length);
    request->io_Actual = length;
    request->io_Offset = offset + length;
    return 0;
}

BYTE update(ClipboardUnit &u, IOClipReq *request) {
    std::lock_guard<std::mutex> hold(u.lock);
    std::vector<UBYTE> clip;
    const auto written = u.writing.find(request);
    if (written != u.writing.end()) {
        clip.swap(written->second);
        u.writing.erase(written);
    }
    std::string text;
    // The host only holds text: a clip of another kind leaves it as it was.
    const bool isText = textOfClip(clip, &text);
    if (isText && u.followPrimary && host().setPrimarySelectionText != nullptr &&
        host().setPrimarySelectionText(text.c_str()))
        u.primaryText = text;
    if (isText && host().setClipboardText != nullptr && host().setClipboardText(text.c_str())) {
        u.current.swap(clip);
        u.currentValid = true;
        u.primaryIsClip = false;
    }
    ++u.clipId;
    request->io_ClipID = u.clipId;
    callHooks(u);
    return 0;
}

BYTE followPrimary(ClipboardUnit &u, IOClipReq *request) {
    std::lock_guard<std::mutex> hold(u.lock);
    u.followPrimary = request->io_Length != 0;
    if (!u.followPrimary) {
        u.primaryIsClip = false;
        u.primaryText.clear();
    }
    return 0;
}

}  // namespace

void hostClipboardChanged() {
    ClipboardUnit &u = unit();
    std::lock_guard<std::mutex> hold(u.lock);
    u.current.clear();
    u.current.shrink_to_fit();
    u.currentValid = false;
    u.primaryIsClip = false;
    ++u.clipId;
    callHooks(u);
}

void hostPrimarySelectionChanged() {
    ClipboardUnit &u = unit();
    {
        std::lock_guard<std::mutex> hold(u.lock);
        if (!u.followPrimary) return;
    }
    if (host().getPrimarySelectionText == nullptr) return;
    // Read without the lock: the host may wait for the selection's owner.
    std::string text = takeHostText(host().getPrimarySelectionText());
    std::lock_guard<std::mutex> hold(u.lock);
    // A selection that went away leaves the clip as it was.
    if (!u.followPrimary || text.empty() || text == u.primaryText) return;
    u.primaryText.swap(text);
    u.primaryIsClip = true;
    u.current.clear();
    u.current.shrink_to_fit();
    u.currentValid = false;
    ++u.clipId;
    callHooks(u);
}

IORequest *CreateIORequest(MsgPort *port, ULONG size) {
    if (port == nullptr || size < sizeof(IORequest)) return nullptr;
    auto *request = static_cast<IORequest *>(AllocVec(size, MEMF_PUBLIC | MEMF_CLEAR));
    if (request == nullptr) return nullptr;
    request->io_Message.mn_Node.ln_Type = NT_REPLYMSG;
    request->io_Message.mn_ReplyPort = port;
    request->io_Message.mn_Length = static_cast<UWORD>(size > 0xFFFF ? 0xFFFF : size);
    return request;
}

void DeleteIORequest(IORequest *request) { FreeVec(request); }

BYTE OpenDevice(CONST_STRPTR name, ULONG unitNumber, IORequest *request, ULONG flags) {
    if (request == nullptr) return IOERR_OPENFAIL;
    if (name == nullptr || std::strcmp(name, kDeviceName) != 0 || unitNumber != PRIMARY_CLIP ||
        request->io_Message.mn_Length < sizeof(IOClipReq)) {
        request->io_Error = IOERR_OPENFAIL;
        return IOERR_OPENFAIL;
    }
    {
        std::lock_guard<std::mutex> hold(unit().lock);
        ++unit().openCount;
    }
    request->io_Device = &clipboardDevice;
    request->io_Unit = nullptr;
    request->io_Error = 0;
    return 0;
}

void CloseDevice(IORequest *request) {
    if (request == nullptr || request->io_Device != &clipboardDevice) return;
    ClipboardUnit &u = unit();
    std::lock_guard<std::mutex> hold(u.lock);
    if (u.openCount > 0 && --u.openCount == 0) {
        u.hooks.clear();
        u.writing.clear();
        u.current.clear();
        u.currentValid = false;
        u.reading.clear();
        u.followPrimary = false;
        u.primaryIsClip = false;
        u.primaryText.clear();
    }
    u.writing.erase(reinterpret_cast<IOClipReq *>(request));
    u.reading.erase(reinterpret_cast<IOClipReq *>(request));
    request->io_Device = nullptr;
}

BYTE DoIO(IORequest *request) {
    if (request == nullptr) return IOERR_NOCMD;
    if (request->io_Device != &clipboardDevice) {
        request->io_Error = IOERR_NOCMD;
        return request->io_Error;
    }
    auto *clip = reinterpret_cast<IOClipReq *>(request);
    ClipboardUnit &u = unit();
    switch (request->io_Command) {
        case CMD_READ: request->io_Error = read(u, clip); break;
        case CMD_WRITE: request->io_Error = write(u, clip); break;
        case CMD_UPDATE: request->io_Error = update(u, clip); break;
        case CBD_CHANGEHOOK: request->io_Error = changeHook(u, clip); break;
        case CBD_HOSTPRIMARY: request->io_Error = followPrimary(u, clip); break;
        default: request->io_Error = IOERR_NOCMD; break;
    }
    return request->io_Error;
}
