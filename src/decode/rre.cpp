// RRE and CoRRE: a background colour and a list of solid subrectangles, with
// 16-bit (RRE) or 8-bit (CoRRE) positions relative to the rectangle.
#include <algorithm>
#include <cstdint>

#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/framebuffer_fill.h"
#include "platform/masked_rows.h"
#include "rfb/wire_integers.h"
#include "rfb/byte_source.h"
#include "base/status.h"
#include "decode/decode_context.h"

namespace {

void clipToRectangle(LONG x, LONG y, LONG width, LONG height, LONG *subX, LONG *subY, LONG *subWidth,
                     LONG *subHeight) {
    const int64_t left = std::max<int64_t>(*subX, x), top = std::max<int64_t>(*subY, y);
    const int64_t right = std::min<int64_t>(int64_t{*subX} + *subWidth, int64_t{x} + width);
    const int64_t bottom = std::min<int64_t>(int64_t{*subY} + *subHeight, int64_t{y} + height);
    *subX = static_cast<LONG>(left);
    *subY = static_cast<LONG>(top);
    *subWidth = right > left ? static_cast<LONG>(right - left) : 0;
    *subHeight = bottom > top ? static_cast<LONG>(bottom - top) : 0;
}

struct Layout {
    bool compact;  // CoRRE: one byte per coordinate
    ULONG geometryBytes() const { return compact ? 4 : 8; }
};

// The subrectangles of one rectangle (x, y, width, height), which lies inside
// the framebuffer (the update loop checked it): each is checked and cut to it,
// so what is filled needs no further checks. They are taken as many at a
// time as one take holds, and filled in place, a few stores each, in the
// stored width of the framebuffer (drawn false: checked, not drawn).
template <typename Stored, bool Masked>
LONG fillSubrectangles(Framebuffer *framebuffer, ByteSource *in, ULONG count, LONG x, LONG y, LONG width,
                       LONG height, Layout layout, bool drawn) {
    const ULONG n = framebuffer->wireBytesPerPixel;
    const bool bigEndian = framebuffer->format != nullptr && framebuffer->format->bigEndian != 0;
    const bool converted = framebuffer->conversionKind == kConvertGeneric && n >= 2;
    const size_t stride = drawn ? storedRowBytes(framebuffer) : 0;
    const ULONG entryBytes = n + layout.geometryBytes();
    const ULONG perTake = kLargestTake / entryBytes;
    LONG status = kStatusOk;
    for (ULONG done = 0; done < count;) {
        const ULONG batch = count - done < perTake ? count - done : perTake;
        status = ensureBytes(in, batch * entryBytes);
        if (status <= 0) return status;
        const UBYTE *entry = takeBytes(in, batch * entryBytes);
        for (ULONG i = 0; i < batch; ++i, entry += entryBytes) {
            ULONG value = wirePixelValue(entry, n, bigEndian);
            if (converted) value = convertPixel(framebuffer, value, n);
            const UBYTE *geometry = entry + n;
            LONG subX, subY, subWidth, subHeight;
            if (layout.compact) {
                subX = x + geometry[0], subY = y + geometry[1], subWidth = geometry[2], subHeight = geometry[3];
            } else {
                subX = x + wireU16(geometry), subY = y + wireU16(geometry + 2);
                subWidth = wireU16(geometry + 4), subHeight = wireU16(geometry + 6);
                if (!rectangleInside(framebuffer, subX, subY, subWidth, subHeight)) return kStatusCorruptedData;
            }
            // Only the rectangle is shown as changed: a subrectangle reaching
            // past it draws what lies inside it and no more.
            if (subX < x || subY < y || int64_t{subX} + subWidth > int64_t{x} + width ||
                int64_t{subY} + subHeight > int64_t{y} + height)
                clipToRectangle(x, y, width, height, &subX, &subY, &subWidth, &subHeight);
            if (!drawn || subWidth <= 0 || subHeight <= 0) continue;
            UBYTE *at = storedPixelAddress(framebuffer, subX, subY);
            const size_t bytes = static_cast<size_t>(subWidth) * sizeof(Stored);
            if (Masked && bytes <= kLongestMaskedRow) {
                fillMaskedRows(at, stride, subHeight, bytes, value, sizeof(Stored));
                continue;
            }
            fillStoredRows<Stored>(at, stride, subHeight, static_cast<size_t>(subWidth), static_cast<Stored>(value));
        }
        done += batch;
    }
    return status;
}

template <bool Masked>
LONG fillInStoredWidth(Framebuffer *framebuffer, ByteSource *in, ULONG count, LONG x, LONG y, LONG width, LONG height,
                       Layout layout, bool drawn) {
    switch (drawn ? framebuffer->bytesPerPixel : 4) {
    case 1: return fillSubrectangles<UBYTE, Masked>(framebuffer, in, count, x, y, width, height, layout, drawn);
    case 2: return fillSubrectangles<UWORD, Masked>(framebuffer, in, count, x, y, width, height, layout, drawn);
    default: return fillSubrectangles<ULONG, Masked>(framebuffer, in, count, x, y, width, height, layout, drawn);
    }
}

LONG decodeSubrectangles(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height, Layout layout) {
    Framebuffer *framebuffer = context->framebuffer;
    ULONG n = framebuffer->wireBytesPerPixel;
    bool bigEndian = framebuffer->format != nullptr && framebuffer->format->bigEndian != 0;

    LONG status = ensureBytes(in, 4);
    if (status <= 0) return status;
    const ULONG count = takeU32(in);
    ULONG background;
    status = readPixel(in, n, bigEndian, &background);
    if (status <= 0) return status;
    background = convertPixel(framebuffer, background, n);

    if (layout.compact) {
        LONG cx = x, cy = y, cw = width, ch = height;
        clipRectangle(framebuffer, &cx, &cy, &cw, &ch);
        fillRect(framebuffer, cx, cy, cw, ch, background);
    } else {
        fillRect(framebuffer, x, y, width, height, background);
    }
    // A rectangle of one colour is shown as a fill, which the display does
    // without reading the framebuffer back; the background of one with
    // subrectangles already shows while they arrive.
    if (!layout.compact || count == 0) showFilled(context, x, y, width, height, background);
    if (count == 0) return status;

    const bool drawn = drawableFramebuffer(framebuffer);
    status = maskedRowsAvailable() ? fillInStoredWidth<true>(framebuffer, in, count, x, y, width, height, layout, drawn)
                                   : fillInStoredWidth<false>(framebuffer, in, count, x, y, width, height, layout, drawn);
    showChanged(context, x, y, width, height);
    return status;
}

}  // namespace

LONG decodeRre(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    return decodeSubrectangles(context, in, x, y, width, height, Layout{false});
}

LONG decodeCoRre(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height) {
    return decodeSubrectangles(context, in, x, y, width, height, Layout{true});
}
