// Writing stored pixels into the framebuffer. Everything here clips to the
// framebuffer, so a wrong rectangle from a decoder draws less, never outside.
#include <cstdint>
#include <cstring>

#include "decode/framebuffer.h"
#include "decode/framebuffer_fill.h"
#include "decode/stored_pixel.h"
#include "platform/byte_order.h"
#include "platform/pixel_rows.h"
#include "platform/pixel_runs.h"

namespace {

struct Span {
    LONG x, y, width, height;
    bool empty() const { return width <= 0 || height <= 0; }
};

int64_t clamp(int64_t value, int64_t low, int64_t high) { return value < low ? low : (value > high ? high : value); }

Span clipped(const Framebuffer *framebuffer, LONG x, LONG y, LONG width, LONG height) {
    int64_t x1 = clamp(x, 0, framebuffer->width), y1 = clamp(y, 0, framebuffer->height);
    int64_t x2 = clamp(static_cast<int64_t>(x) + width, 0, framebuffer->width);
    int64_t y2 = clamp(static_cast<int64_t>(y) + height, 0, framebuffer->height);
    Span span{static_cast<LONG>(x1), static_cast<LONG>(y1), 0, 0};
    if (x2 > x1 && y2 > y1) {
        span.width = static_cast<LONG>(x2 - x1);
        span.height = static_cast<LONG>(y2 - y1);
    }
    return span;
}

bool drawable(const Framebuffer *framebuffer) {
    return framebuffer->pixels != nullptr &&
           (framebuffer->bytesPerPixel == 1 || framebuffer->bytesPerPixel == 2 || framebuffer->bytesPerPixel == 4);
}

// A row of count stored values, value(i) giving the i-th: the stored width is
// chosen once for the row, not at every pixel.
template <typename Stored, typename Value>
void storeRowAs(UBYTE *row, size_t count, const Value &value) {
    for (size_t i = 0; i < count; ++i) {
        const Stored stored = static_cast<Stored>(value(i));
        std::memcpy(row + i * sizeof(Stored), &stored, sizeof stored);
    }
}

template <typename Value>
void storeRow(UBYTE *row, ULONG bytes, size_t count, const Value &value) {
    switch (bytes) {
    case 1: storeRowAs<UBYTE>(row, count, value); break;
    case 2: storeRowAs<UWORD>(row, count, value); break;
    default: storeRowAs<ULONG>(row, count, value); break;
    }
}

// A row of three-byte pixels into 32-bit words. Four bytes read from each
// pixel on hold its three and the next pixel's first (which word() drops);
// the last pixel has no next, so it is put together a byte at a time.
template <typename Word, typename Last>
void widenThreeByteRow(UBYTE *to, const UBYTE *from, size_t count, const Word &word, const Last &last) {
    if (count == 0) return;
    storeRowAs<ULONG>(to, count - 1, [from, &word](size_t i) { return word(from + 3 * i); });
    const ULONG value = last(from + 3 * (count - 1));
    std::memcpy(to + 4 * (count - 1), &value, sizeof value);
}

// Whether converted source pixels of n bytes have a stored form of the
// given size (putRect writes nothing when they have not).
bool sourceConverter(ULONG n, ULONG stored) {
    switch (n) {
    case 1: return stored == 1;
    case 2: return stored == 2;
    case 3: return stored == 2 || stored == 4;
    case 4: return true;
    default: return false;
    }
}

// One row of converted source pixels of n bytes into stored pixels.
void putRow(UBYTE *to, const UBYTE *from, ULONG n, ULONG stored, size_t count) {
    if (n == stored) {
        std::memcpy(to, from, count * n);
    } else if (n == 4 && stored == 2) {
        mapPixelRun<ULONG, UWORD>(from, to, count, [](ULONG value) { return static_cast<UWORD>(value); });
    } else if (n == 4) {
        mapPixelRun<ULONG, UBYTE>(from, to, count, [](ULONG value) { return static_cast<UBYTE>(value); });
    } else if (stored == 2) {  // three bytes r, g, b
        storeRowAs<UWORD>(to, count, [from](size_t i) {
            const UBYTE *rgb = from + 3 * i;
            return ((ULONG{rgb[0]} << 8) & 0xF800) + ((ULONG{rgb[1]} << 3) & 0x07E0) + (ULONG{rgb[2]} >> 3);
        });
    } else {
        widenThreeByteRow(
            to, from, count, [](const UBYTE *rgb) { return loadBigEndian32(rgb) >> 8; },
            [](const UBYTE *rgb) { return (ULONG{rgb[0]} << 16) + (ULONG{rgb[1]} << 8) + rgb[2]; });
    }
}

// count pixels of a one-bit-per-pixel row (most significant bit first) from
// column first on. A long run takes its pixels four at a time from a table of
// the sixteen patterns of a half byte, made once for the two colours; a short
// one chooses each pixel by masks rather than branches.
template <typename Stored>
void expandBits(UBYTE *row, const UBYTE *bitRow, size_t first, size_t count, ULONG colour0, ULONG colour1) {
    constexpr size_t kTableWorthFrom = 64;
    const Stored zero = static_cast<Stored>(colour0), flip = static_cast<Stored>(colour0 ^ colour1);
    auto bitAt = [bitRow](size_t column) { return (bitRow[column >> 3] >> (7 - (column & 7))) & 1; };
    auto store = [row](size_t i, Stored value) { std::memcpy(row + i * sizeof(Stored), &value, sizeof value); };
    size_t i = 0;
    for (; i < count && ((first + i) & 7) != 0; ++i) store(i, bitAt(first + i) ? zero ^ flip : zero);
    if (count - i >= kTableWorthFrom) {
        Stored patterns[16][4];
        for (unsigned nibble = 0; nibble < 16; ++nibble)
            for (unsigned k = 0; k < 4; ++k)
                patterns[nibble][k] = zero ^ (flip & static_cast<Stored>(0u - ((nibble >> (3 - k)) & 1u)));
        for (; i + 8 <= count; i += 8) {
            const unsigned byte = bitRow[(first + i) >> 3];
            std::memcpy(row + i * sizeof(Stored), patterns[byte >> 4], sizeof patterns[0]);
            std::memcpy(row + (i + 4) * sizeof(Stored), patterns[byte & 15], sizeof patterns[0]);
        }
    }
    for (; i + 8 <= count; i += 8) {
        const unsigned byte = bitRow[(first + i) >> 3];
        Stored eight[8];
        for (unsigned k = 0; k < 8; ++k) eight[k] = zero ^ (flip & static_cast<Stored>(0u - ((byte >> (7 - k)) & 1u)));
        std::memcpy(row + i * sizeof(Stored), eight, sizeof eight);
    }
    for (; i < count; ++i) store(i, bitAt(first + i) ? zero ^ flip : zero);
}

// The rows of a source rectangle of width x height pixels of n bytes (rows
// packed) that land inside the framebuffer at (x, y), each handed over with
// its place in the framebuffer and its width there.
template <typename PutRow>
void putClippedRows(Framebuffer *framebuffer, const UBYTE *source, ULONG n, LONG x, LONG y, LONG width, LONG height,
                    const PutRow &putRow) {
    Span span = clipped(framebuffer, x, y, width, height);
    if (span.empty()) return;
    const size_t sourceStride = static_cast<size_t>(width) * n;
    const UBYTE *sourceRow =
        source + static_cast<size_t>(span.y - y) * sourceStride + static_cast<size_t>(span.x - x) * n;
    UBYTE *row = storedPixelAddress(framebuffer, span.x, span.y);
    for (LONG line = 0; line < span.height; ++line, sourceRow += sourceStride, row += storedRowBytes(framebuffer))
        putRow(row, sourceRow, static_cast<size_t>(span.width));
}

}  // namespace

bool drawableFramebuffer(const Framebuffer *framebuffer) { return drawable(framebuffer); }

void clipRectangle(const Framebuffer *framebuffer, LONG *x, LONG *y, LONG *width, LONG *height) {
    Span span = clipped(framebuffer, *x, *y, *width, *height);
    *x = span.x;
    *y = span.y;
    *width = span.width;
    *height = span.height;
}

void putRect(Framebuffer *framebuffer, const UBYTE *source, ULONG n, LONG x, LONG y, LONG width, LONG height) {
    ULONG stored = framebuffer->bytesPerPixel;
    if (!drawable(framebuffer) || source == nullptr || !sourceConverter(n, stored)) return;
    putClippedRows(framebuffer, source, n, x, y, width, height,
                   [n, stored](UBYTE *row, const UBYTE *from, size_t count) { putRow(row, from, n, stored, count); });
}

void putColourWords(Framebuffer *framebuffer, const UBYTE *source, LONG x, LONG y, LONG width, LONG height) {
    if (!drawable(framebuffer) || source == nullptr || framebuffer->bytesPerPixel != 4) return;
    putClippedRows(framebuffer, source, 4, x, y, width, height, [](UBYTE *row, const UBYTE *from, size_t count) {
        maskWordRun(from, row, count, 0x00FFFFFFUL);
    });
}

UBYTE *colourWordRow(Framebuffer *framebuffer, LONG x, LONG y, LONG width) {
    if (!drawable(framebuffer) || framebuffer->bytesPerPixel != 4 || !rectangleInside(framebuffer, x, y, width, 1))
        return nullptr;
    return storedPixelAddress(framebuffer, x, y);
}

void clearColourWordFillers(Framebuffer *framebuffer, LONG x, LONG y, LONG width, LONG height) {
    if (!drawable(framebuffer) || framebuffer->bytesPerPixel != 4) return;
    Span span = clipped(framebuffer, x, y, width, height);
    if (span.empty()) return;
    UBYTE *row = storedPixelAddress(framebuffer, span.x, span.y);
    maskWordRows(row, storedRowBytes(framebuffer), row, storedRowBytes(framebuffer), static_cast<size_t>(span.width),
                 static_cast<size_t>(span.height), 0x00FFFFFFUL);
}

void putLittleEndianRgb(Framebuffer *framebuffer, const UBYTE *source, LONG x, LONG y, LONG width, LONG height) {
    if (!drawable(framebuffer) || source == nullptr || framebuffer->bytesPerPixel != 4) return;
    putClippedRows(framebuffer, source, 3, x, y, width, height, [](UBYTE *row, const UBYTE *from, size_t count) {
        widenThreeByteRow(
            row, from, count, [](const UBYTE *bytes) { return loadLittleEndian32(bytes) & 0x00FFFFFFUL; },
            [](const UBYTE *bytes) { return ULONG{bytes[0]} | (ULONG{bytes[1]} << 8) | (ULONG{bytes[2]} << 16); });
    });
}

void fillRect(Framebuffer *framebuffer, LONG x, LONG y, LONG width, LONG height, ULONG storedValue) {
    if (!drawable(framebuffer)) return;
    Span span = clipped(framebuffer, x, y, width, height);
    if (span.empty()) return;
    fillRectInside(framebuffer, span.x, span.y, span.width, span.height, storedValue);
}

void fillRectInside(Framebuffer *framebuffer, LONG x, LONG y, LONG width, LONG height, ULONG storedValue) {
    if (width <= 0 || height <= 0) return;
    UBYTE *row = storedPixelAddress(framebuffer, x, y);
    const size_t count = static_cast<size_t>(width), stride = storedRowBytes(framebuffer);
    switch (framebuffer->bytesPerPixel) {
    case 1: fillStoredRows<UBYTE>(row, stride, height, count, static_cast<UBYTE>(storedValue)); break;
    case 2: fillStoredRows<UWORD>(row, stride, height, count, static_cast<UWORD>(storedValue)); break;
    default: fillStoredRows<ULONG>(row, stride, height, count, storedValue); break;
    }
}

void setPixel(Framebuffer *framebuffer, LONG x, LONG y, ULONG storedValue) {
    if (!drawable(framebuffer) || !rectangleInside(framebuffer, x, y, 1, 1)) return;
    storeStoredPixel(storedPixelAddress(framebuffer, x, y), framebuffer->bytesPerPixel, storedValue);
}

void fillRun(Framebuffer *framebuffer, LONG x, LONG y, LONG tileWidth, ULONG startIndex, ULONG count,
             ULONG storedValue) {
    if (!drawable(framebuffer) || tileWidth <= 0 || count == 0) return;
    int64_t first = startIndex, end = static_cast<int64_t>(startIndex) + count;
    // Only the tile rows the framebuffer can show are visited, so a huge
    // count costs no more than the framebuffer's height.
    int64_t firstRow = first / tileWidth, lastRow = (end - 1) / tileWidth;
    if (firstRow < -static_cast<int64_t>(y)) firstRow = -static_cast<int64_t>(y);
    int64_t bottomRow = static_cast<int64_t>(framebuffer->height) - 1 - y;
    if (lastRow > bottomRow) lastRow = bottomRow;
    for (int64_t row = firstRow; row <= lastRow; ++row) {
        int64_t from = first > row * tileWidth ? first : row * tileWidth;
        int64_t to = end < (row + 1) * tileWidth ? end : (row + 1) * tileWidth;
        int64_t left = static_cast<int64_t>(x) + (from - row * tileWidth);
        fillRect(framebuffer, static_cast<LONG>(clamp(left, INT32_MIN, INT32_MAX)), static_cast<LONG>(y + row),
                 static_cast<LONG>(to - from), 1, storedValue);
    }
}

void drawMonoBitmap(Framebuffer *framebuffer, const UBYTE *bits, LONG x, LONG y, LONG width, LONG height,
                    ULONG colour0, ULONG colour1) {
    if (!drawable(framebuffer) || bits == nullptr) return;
    Span span = clipped(framebuffer, x, y, width, height);
    if (span.empty()) return;
    size_t bitmapStride = (static_cast<size_t>(width) + 7) / 8;
    ULONG bytes = framebuffer->bytesPerPixel;
    const size_t firstColumn = static_cast<size_t>(span.x - x);
    for (LONG line = 0; line < span.height; ++line) {
        const UBYTE *bitRow = bits + static_cast<size_t>(span.y - y + line) * bitmapStride;
        UBYTE *row = storedPixelAddress(framebuffer, span.x, span.y + line);
        const size_t count = static_cast<size_t>(span.width);
        switch (bytes) {
        case 1: expandBits<UBYTE>(row, bitRow, firstColumn, count, colour0, colour1); break;
        case 2: expandBits<UWORD>(row, bitRow, firstColumn, count, colour0, colour1); break;
        default: expandBits<ULONG>(row, bitRow, firstColumn, count, colour0, colour1); break;
        }
    }
}

void drawIndexed(Framebuffer *framebuffer, const UBYTE *indices, LONG x, LONG y, LONG width, LONG height,
                 const ULONG *palette, ULONG paletteEntries) {
    if (!drawable(framebuffer) || indices == nullptr || palette == nullptr) return;
    Span span = clipped(framebuffer, x, y, width, height);
    if (span.empty()) return;
    ULONG bytes = framebuffer->bytesPerPixel;
    const UBYTE *first = indices + static_cast<size_t>(span.y - y) * static_cast<size_t>(width) +
                         static_cast<size_t>(span.x - x);
    if (bytes == 4 && paletteEntries == 256) {
        lookUpPixelRows(first, static_cast<size_t>(width), storedPixelAddress(framebuffer, span.x, span.y),
                        storedRowBytes(framebuffer), static_cast<size_t>(span.width), static_cast<size_t>(span.height),
                        palette);
        return;
    }
    for (LONG line = 0; line < span.height; ++line) {
        const UBYTE *from = first + static_cast<size_t>(line) * static_cast<size_t>(width);
        storeRow(storedPixelAddress(framebuffer, span.x, span.y + line), bytes, static_cast<size_t>(span.width),
                 [=](size_t i) { return palette[from[i]]; });
    }
}

void copyRect(Framebuffer *framebuffer, LONG sourceX, LONG sourceY, LONG x, LONG y, LONG width, LONG height) {
    if (!drawable(framebuffer) || width <= 0 || height <= 0) return;
    if (!rectangleInside(framebuffer, sourceX, sourceY, width, height) ||
        !rectangleInside(framebuffer, x, y, width, height))
        return;
    const UBYTE *from = storedPixelAddress(framebuffer, sourceX, sourceY);
    UBYTE *to = storedPixelAddress(framebuffer, x, y);
    size_t length = static_cast<size_t>(width) * framebuffer->bytesPerPixel;
    size_t stride = storedRowBytes(framebuffer);
    // memmove makes each row safe on its own; the row order keeps the rows
    // not yet copied from being overwritten.
    if (from < to) {
        for (LONG line = height - 1; line >= 0; --line)
            std::memmove(to + line * stride, from + line * stride, length);
    } else {
        for (LONG line = 0; line < height; ++line) std::memmove(to + line * stride, from + line * stride, length);
    }
}
