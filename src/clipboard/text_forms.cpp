#include "clipboard/text_forms.h"

#include "base/resources.h"

namespace {

// Never more than twice the text (the widest of the four conversions), so a
// length near the top of ULONG is refused rather than wrapped.
UBYTE *roomFor(ULONG length) {
    if (length > 0x7FFFFFFEUL) return nullptr;
    return static_cast<UBYTE *>(allocClear(length * 2 + 1));
}

ULONG sequenceLength(UBYTE lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

bool isUtf8(const UBYTE *text, ULONG length) {
    for (ULONG i = 0; i < length;) {
        const ULONG size = sequenceLength(text[i]);
        if (size == 0 || size > length - i) return false;
        for (ULONG k = 1; k < size; ++k)
            if ((text[i + k] & 0xC0) != 0x80) return false;
        i += size;
    }
    return true;
}

UBYTE *latin1FromUtf8(const UBYTE *text, ULONG length, ULONG *resultLength) {
    UBYTE *out = roomFor(length);
    if (out == nullptr) return nullptr;
    ULONG n = 0;
    for (ULONG i = 0; i < length;) {
        const ULONG size = sequenceLength(text[i]);
        ULONG code = size == 1 ? text[i] : size == 0 ? 0 : (text[i] & (0x7FU >> size));
        ULONG taken = 1;
        while (size > 1 && taken < size && i + taken < length && (text[i + taken] & 0xC0) == 0x80) {
            code = (code << 6) | (text[i + taken] & 0x3FU);
            ++taken;
        }
        out[n++] = (size != 0 && taken == size && code <= 0xFF) ? static_cast<UBYTE>(code) : '?';
        i += taken;
    }
    *resultLength = n;
    return out;
}

UBYTE *utf8FromLatin1(const UBYTE *text, ULONG length, ULONG *resultLength) {
    UBYTE *out = roomFor(length);
    if (out == nullptr) return nullptr;
    ULONG n = 0;
    for (ULONG i = 0; i < length; ++i) {
        const UBYTE c = text[i];
        if (c < 0x80) {
            out[n++] = c;
        } else {
            out[n++] = static_cast<UBYTE>(0xC0 | (c >> 6));
            out[n++] = static_cast<UBYTE>(0x80 | (c & 0x3F));
        }
    }
    *resultLength = n;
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
