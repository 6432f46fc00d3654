// Boxes and runs of one stored value written in place, inline: RRE's
// subrectangles and ZRLE's runs are mostly a few pixels, where a call and a
// clip per box would cost more than the stores. Callers have checked that
// what they fill lies inside a drawable framebuffer.
#pragma once

#include <cstddef>
#include <cstring>

#include "decode/framebuffer.h"
#include "platform/pixel_runs.h"

inline UBYTE *storedPixelAddress(const Framebuffer *framebuffer, LONG x, LONG y) {
    return framebuffer->pixels +
           (static_cast<size_t>(y) * framebuffer->width + static_cast<size_t>(x)) * framebuffer->bytesPerPixel;
}

inline size_t storedRowBytes(const Framebuffer *framebuffer) {
    return static_cast<size_t>(framebuffer->width) * framebuffer->bytesPerPixel;
}

// A row of at most 32 bytes in a few word stores of the value repeated: the
// last store may overlap the one before, which holds the same bytes there
// (every store starts at a whole pixel).
inline void fillShortStoredRow(UBYTE *row, size_t bytes, const UBYTE pattern[8]) {
    if (bytes >= 8) {
        for (size_t at = 0; at + 8 < bytes; at += 8) std::memcpy(row + at, pattern, 8);
        std::memcpy(row + bytes - 8, pattern, 8);
    } else if (bytes >= 4) {
        std::memcpy(row, pattern, 4);
        std::memcpy(row + bytes - 4, pattern, 4);
    } else if (bytes >= 2) {
        std::memcpy(row, pattern, 2);
        std::memcpy(row + bytes - 2, pattern, 2);
    } else if (bytes == 1) {
        row[0] = pattern[0];
    }
}

template <typename Stored>
inline void storedPattern(Stored value, UBYTE pattern[8]) {
    for (size_t at = 0; at < 8; at += sizeof(Stored)) std::memcpy(pattern + at, &value, sizeof value);
}

// count stored values in one row.
template <typename Stored>
inline void fillStoredRow(UBYTE *row, size_t count, Stored value) {
    const size_t bytes = count * sizeof(Stored);
    if (bytes <= 32) {
        UBYTE pattern[8];
        storedPattern(value, pattern);
        fillShortStoredRow(row, bytes, pattern);
    } else if (sizeof(Stored) == 1) {
        std::memset(row, static_cast<int>(value), count);
    } else {
        fillPixelRun<Stored>(row, count, value);
    }
}

// rows rows of count stored values. Every row is written from the value,
// never read back from the one above: a fill only stores.
template <typename Stored>
inline void fillStoredRows(UBYTE *row, size_t stride, LONG rows, size_t count, Stored value) {
    const size_t bytes = count * sizeof(Stored);
    if (bytes <= 32) {
        UBYTE pattern[8];
        storedPattern(value, pattern);
        for (LONG line = 0; line < rows; ++line, row += stride) fillShortStoredRow(row, bytes, pattern);
        return;
    }
    for (LONG line = 0; line < rows; ++line, row += stride) fillStoredRow<Stored>(row, count, value);
}
