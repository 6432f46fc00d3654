// Editing a text field: the keys of a string or integer gadget.
#include <cstdlib>
#include <cstring>

#include "gadtools_private.h"
#include "keymap.h"

namespace {

constexpr UWORD kKeyReturn = 0x44;
constexpr UWORD kKeyEnter = 0x43;
constexpr UWORD kKeyTab = 0x42;
constexpr UWORD kKeyBackspace = 0x41;
constexpr UWORD kKeyDelete = 0x46;
constexpr UWORD kKeyEscape = 0x45;
constexpr UWORD kKeyRight = 0x4E;
constexpr UWORD kKeyLeft = 0x4F;
constexpr UWORD kReleaseBit = 0x80;

WORD length(const StringInfo &info) { return static_cast<WORD>(std::strlen(info.Buffer)); }

void insert(StringInfo &info, char character, bool digitsOnly) {
    const WORD used = length(info);
    if (used + 1 >= info.MaxChars) return;
    if (digitsOnly && !((character >= '0' && character <= '9') || (character == '-' && info.BufferPos == 0))) return;
    std::memmove(info.Buffer + info.BufferPos + 1, info.Buffer + info.BufferPos,
                 static_cast<size_t>(used - info.BufferPos + 1));
    info.Buffer[info.BufferPos++] = character;
}

void erase(StringInfo &info, WORD at) {
    const WORD used = length(info);
    if (at < 0 || at >= used) return;
    std::memmove(info.Buffer + at, info.Buffer + at + 1, static_cast<size_t>(used - at));
}

void finish(GadToolsData *data) {
    StringInfo &info = data->stringInfo;
    info.NumChars = length(info);
    if (data->kind == INTEGER_KIND) info.LongInt = static_cast<LONG>(std::strtol(info.Buffer, nullptr, 10));
}

}  // namespace

void setStringText(GadToolsData *data, CONST_STRPTR text) {
    StringInfo &info = data->stringInfo;
    if (info.Buffer == nullptr) return;
    std::strncpy(info.Buffer, text != nullptr ? text : "", static_cast<size_t>(info.MaxChars - 1));
    info.Buffer[info.MaxChars - 1] = '\0';
    info.BufferPos = length(info);
    info.DispPos = 0;
    finish(data);
}

IPTR editString(Gadget *, GadToolsData *data, const gpInput *input, LONG *termination) {
    const InputEvent *event = input->gpi_IEvent;
    StringInfo &info = data->stringInfo;
    if (info.Buffer == nullptr || (event->ie_Code & kReleaseBit)) return GMR_MEANWHILE;
    const bool digitsOnly = data->kind == INTEGER_KIND;
    switch (event->ie_Code) {
        case kKeyReturn:
        case kKeyEnter:
        case kKeyTab:
            finish(data);
            if (termination != nullptr) *termination = event->ie_Code == kKeyTab ? 0x09 : 0;
            // Tab goes on to the next field, as the system's fields do.
            return GMR_NOREUSE | GMR_VERIFY | (event->ie_Code == kKeyTab ? GMR_NEXTACTIVE : 0);
        case kKeyEscape: finish(data); return GMR_NOREUSE;
        case kKeyBackspace:
            if (info.BufferPos > 0) erase(info, --info.BufferPos);
            break;
        case kKeyDelete: erase(info, info.BufferPos); break;
        case kKeyLeft:
            if (info.BufferPos > 0) --info.BufferPos;
            break;
        case kKeyRight:
            if (info.BufferPos < length(info)) ++info.BufferPos;
            break;
        default: {
            InputEvent key = *event;
            key.ie_position.ie_dead = PreviousKeys{kNoPreviousKey, 0, kNoPreviousKey, 0};
            char characters[8];
            const WORD count = MapRawKey(&key, characters, sizeof characters, nullptr);
            for (WORD i = 0; i < count; ++i) {
                const auto character = static_cast<unsigned char>(characters[i]);
                if (character >= 0x20 && character != 0x7F && !(character >= 0x80 && character < 0xA0)) {
                    insert(info, static_cast<char>(character), digitsOnly);
                }
            }
            break;
        }
    }
    finish(data);
    return GMR_MEANWHILE;
}

void drawString(RastPort *rastPort, const GadToolsData *data, const GadgetInfo *gInfo, const IBox &box) {
    const DrawInfo *drawInfo = drawInfoOf(data, gInfo);
    const StringInfo &info = data->stringInfo;
    TextPen pen(rastPort, fontOf(data, gInfo), drawPen(drawInfo, TEXTPEN));
    const CONST_STRPTR text = info.Buffer != nullptr ? info.Buffer : "";
    const LONG room = box.Width - 2 * kTextMargin;
    // Keep the cursor in sight: the shown part starts early enough for it.
    LONG first = std::min<LONG>(info.DispPos, info.BufferPos);
    while (first < info.BufferPos &&
           TextLength(rastPort, text + first, static_cast<ULONG>(info.BufferPos - first)) > room - 4) {
        ++first;
    }
    const_cast<GadToolsData *>(data)->stringInfo.DispPos = static_cast<WORD>(first);
    const ULONG count = fitting(rastPort, text + first, room);
    const LONG top = box.Top + (box.Height - fontHeight(rastPort)) / 2;
    printAt(rastPort, box.Left + kTextMargin, top, text + first, count);
    if (data->editing) {
        const LONG x =
            box.Left + kTextMargin + TextLength(rastPort, text + first, static_cast<ULONG>(info.BufferPos - first));
        fillBox(rastPort, drawPen(drawInfo, FILLPEN), x, top, 2, std::max<LONG>(1, fontHeight(rastPort)));
    }
}

