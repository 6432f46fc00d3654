#include "clipboard/text_forms.h"

#include "base/resources.h"
#include "platform/latin1_utf8.h"
#include "platform/utf8.h"

namespace {

// Never more than twice the text (the widest of the four conversions), so a
// length near the top of ULONG is refused rather than wrapped.
UBYTE *roomFor(ULONG length) {
    if (length > 0x7FFFFFFEUL) return nullptr;
    return static_cast<UBYTE *>(allocClear(length * 2 + 1));
}

}  // namespace

bool isUtf8(const UBYTE *text, ULONG length) {
    for (ULONG i = 0; i < length;) {
        uint32_t code;
        i += static_cast<ULONG>(decodeUtf8(text + i, length - i, &code));
        if (code == kBrokenUtf8) return false;
    }
    return true;
}

UBYTE *latin1FromUtf8(const UBYTE *text, ULONG length, ULONG *resultLength) {
    UBYTE *out = roomFor(length);
    if (out == nullptr) return nullptr;
    *resultLength = static_cast<ULONG>(writeLatin1FromUtf8(text, length, out));
    return out;
}

UBYTE *utf8FromLatin1(const UBYTE *text, ULONG length, ULONG *resultLength) {
    UBYTE *out = roomFor(length);
    if (out == nullptr) return nullptr;
    *resultLength = static_cast<ULONG>(writeUtf8FromLatin1(text, length, out));
    return out;
}

UBYTE *crlfFromLf(const UBYTE *text, ULONG length, ULONG *resultLength) {
    UBYTE *out = roomFor(length);
    if (out == nullptr) return nullptr;
    ULONG n = 0;
    for (ULONG i = 0; i < length; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out[n++] = '\r';
        out[n++] = text[i];
    }
    *resultLength = n;
    return out;
}

UBYTE *lfFromCrlf(const UBYTE *text, ULONG length, ULONG *resultLength) {
    UBYTE *out = roomFor(length);
    if (out == nullptr) return nullptr;
    ULONG n = 0;
    for (ULONG i = 0; i < length; ++i) {
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') continue;
        out[n++] = text[i];
    }
    *resultLength = n;
    return out;
}
