// The host and password fields' edit hooks: browsing the history with the
// cursor keys, and keeping the real password behind the mask characters.
#include <algorithm>
#include <cstring>

#include "gui/connection_window.h"
#include "platform/intuition.h"
#include "platform/keymap.h"

namespace {

constexpr UWORD kRawCursorUp = 0x4C;
constexpr UWORD kRawCursorDown = 0x4D;
constexpr UWORD kRawEscape = 0x45;
constexpr UWORD kEscapeCode = 27;

bool isKey(APTR message) { return message != nullptr && *static_cast<const ULONG *>(message) == SGH_KEY; }

UWORD rawCode(const SGWork *work) { return work->IEvent != nullptr ? static_cast<UWORD>(work->IEvent->ie_Code & 0x7F) : 0; }

void endField(SGWork *work) {
    work->Actions |= SGA_END;
    work->Actions &= ~SGA_REUSE;
    work->Code = kEscapeCode;
}

// The field takes text whole, cut to what it holds, with the cursor after it.
void showText(SGWork *work, CONST_STRPTR text) {
    const LONG room = work->StringInfo != nullptr ? work->StringInfo->MaxChars - 1 : 0;
    const LONG length = std::min<LONG>(static_cast<LONG>(std::strlen(text)), std::max<LONG>(room, 0));
    std::memcpy(work->WorkBuffer, text, static_cast<size_t>(length));
    work->WorkBuffer[length] = '\0';
    work->BufferPos = static_cast<WORD>(length);
    work->NumChars = static_cast<WORD>(length);
    work->EditOp = EO_BIGCHANGE;
    work->Actions |= SGA_USE | SGA_REDISPLAY;
}

void showEntry(SGWork *work, const HostHistory *history, LONG index) {
    char entry[kLongestHistoryEntry];
    ULONG length = sizeof entry;
    if (!historyEntry(history->text, index, entry, &length)) entry[0] = '\0';
    showText(work, entry);
}

void browse(SGWork *work, HostHistory *history) {
    switch (rawCode(work)) {
    case kRawCursorDown:
        if (history->position >= history->count) return;
        if (history->position == 0 && history->typedText != nullptr) {
            const size_t length = std::min<size_t>(std::strlen(work->WorkBuffer), history->longestEntry);
            std::memcpy(history->typedText, work->WorkBuffer, length);
            history->typedText[length] = '\0';
        }
        ++history->position;
        showEntry(work, history, history->position - 1);
        return;
    case kRawCursorUp:
        if (history->position <= 0) return;
        --history->position;
        if (history->position > 0) {
            showEntry(work, history, history->position - 1);
        } else {
            showText(work, history->typedText != nullptr ? history->typedText : "");
        }
        return;
    case kRawEscape: endField(work); return;
    default: return;
    }
}

// Removes count real characters from index on; the rest moves down.
void removeAt(PasswordRecord *password, LONG index, LONG count) {
    const LONG length = static_cast<LONG>(std::strlen(password->real));
    if (index < 0 || index >= length || count <= 0) return;
    count = std::min(count, length - index);
    std::memmove(password->real + index, password->real + index + count, static_cast<size_t>(length - index - count + 1));
}

// How many characters the edit took away (a shifted delete takes a run).
LONG removedCount(const SGWork *work) {
    const LONG before = work->PrevBuffer != nullptr ? static_cast<LONG>(std::strlen(work->PrevBuffer)) : 0;
    return std::max<LONG>(before - work->NumChars, 0);
}

void terminateAt(PasswordRecord *password, LONG count) {
    password->real[std::clamp<LONG>(count, 0, kMaskedPasswordCapacity - 1)] = '\0';
}

// The k characters typed (or pasted) at the old cursor move into the real
// password; the field keeps masks in their place.
void insertTyped(SGWork *work, PasswordRecord *password, LONG oldCursor) {
    const LONG length = static_cast<LONG>(std::strlen(password->real));
    const LONG start = std::clamp<LONG>(oldCursor, 0, length);
    const LONG count = work->BufferPos - oldCursor;
    // What does not fit whole is refused whole: a character left over in the
    // field would show as itself.
    if (count <= 0 || length + count > static_cast<LONG>(kMaskedPasswordCapacity - 1)) {
        work->Actions &= ~SGA_USE;
        return;
    }
    std::memmove(password->real + start + count, password->real + start, static_cast<size_t>(length - start + 1));
    for (LONG i = 0; i < count; ++i) {
        password->real[start + i] = work->WorkBuffer[oldCursor + i];
        work->WorkBuffer[oldCursor + i] = password->mask;
    }
    terminateAt(password, work->NumChars);
    work->Actions |= SGA_REDISPLAY;
}

}  // namespace

ULONG hostEditHook(Hook *hook, APTR object, APTR message) {
    if (!isKey(message)) return 0;
    auto *work = static_cast<SGWork *>(object);
    auto *history = static_cast<HostHistory *>(hook->h_Data);
    switch (work->EditOp) {
    case EO_NOOP: browse(work, history); break;
    case EO_MOVECURSOR: break;
    default: history->position = 0; break;  // an edit makes the text the typed one again
    }
    return 1;
}

ULONG passwordEditHook(Hook *hook, APTR object, APTR message) {
    if (!isKey(message)) return 0;
    auto *work = static_cast<SGWork *>(object);
    auto *password = static_cast<PasswordRecord *>(hook->h_Data);
    const LONG oldCursor = work->StringInfo != nullptr ? work->StringInfo->BufferPos : 0;
    switch (work->EditOp) {
    case EO_DELBACKWARD:
        if (oldCursor > 0) {
            removeAt(password, work->BufferPos, removedCount(work));
            terminateAt(password, work->NumChars);
        }
        break;
    case EO_DELFORWARD:
        removeAt(password, work->BufferPos, removedCount(work));
        terminateAt(password, work->NumChars);
        break;
    case EO_MOVECURSOR: break;
    case EO_REPLACECHAR:
        if (work->BufferPos > 0 && work->BufferPos <= static_cast<WORD>(kMaskedPasswordCapacity - 1)) {
            password->real[work->BufferPos - 1] = static_cast<char>(work->Code);
            work->WorkBuffer[work->BufferPos - 1] = password->mask;
            work->Actions |= SGA_REDISPLAY;
        }
        break;
    case EO_INSERTCHAR:
    case EO_BIGCHANGE: insertTyped(work, password, oldCursor); break;
    case EO_CLEAR: password->real[0] = '\0'; break;
    case EO_NOOP:
        if (rawCode(work) == kRawEscape) endField(work);
        break;
    default:
        // Undo and the like would bring back characters the field never held.
        work->Actions &= ~SGA_USE;
        break;
    }
    return 1;
}
