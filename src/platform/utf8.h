// UTF-8, the host's text encoding, read one character at a time: shared by
// every place that turns the host's text (clipboard, keyboard compose
// results) into characters.
#pragma once

#include <cstddef>
#include <cstdint>

// What decodeUtf8 gives for a byte that starts no character, or a sequence
// cut short.
constexpr uint32_t kBrokenUtf8 = 0xFFFFFFFFU;

// The character starting at text (available bytes there, at least one): its
// code point in *codePoint, or kBrokenUtf8, and the bytes it takes. A broken
// sequence takes its lead byte and the continuation bytes that did follow.
inline size_t decodeUtf8(const uint8_t *text, size_t available, uint32_t *codePoint) {
    const uint8_t lead = text[0];
    const size_t size = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (size == 0) {
        *codePoint = kBrokenUtf8;
        return 1;
    }
    uint32_t value = size == 1 ? lead : (lead & (0x7FU >> size));
    size_t taken = 1;
    while (taken < size && taken < available && (text[taken] & 0xC0) == 0x80) {
        value = (value << 6) | (text[taken] & 0x3FU);
        ++taken;
    }
    *codePoint = taken == size ? value : kBrokenUtf8;
    return taken;
}
