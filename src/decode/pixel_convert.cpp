// Wire pixels: reading them in the server's byte order and converting them
// into the framebuffer's stored form. Stored pixels are host-order values, so
// every byte swap here compares the wire order with the host's.
#include <cstring>

#include "decode/framebuffer.h"
#include "platform/byte_order.h"
#include "platform/pixel_runs.h"
#include "rfb/byte_source.h"
#include "base/status.h"
#include "decode/decode_context.h"

namespace {


UWORD swapped16(UWORD value) { return static_cast<UWORD>((value >> 8) | (value << 8)); }
ULONG swapped32(ULONG value) {
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

// How one colour field of a wire value reaches its stored place: shifted
// left or right, then masked. A shift of 32 or more in either direction
// leaves nothing of the field.
struct FieldMove {
    ULONG left, right, mask;
    ULONG apply(ULONG value) const { return ((value << left) >> right) & mask; }
};

FieldMove fieldMove(LONG shift, ULONG mask) {
    if (shift >= 32 || shift <= -32) return {0, 0, 0};
    return shift > 0 ? FieldMove{static_cast<ULONG>(shift), 0, mask} : FieldMove{0, static_cast<ULONG>(-shift), mask};
}

// The generic conversion, worked out once per run rather than per pixel.
struct GenericConversion {
    FieldMove red, green, blue;
    explicit GenericConversion(const Framebuffer *framebuffer)
        : red(fieldMove(framebuffer->redShift, framebuffer->redMask)),
          green(fieldMove(framebuffer->greenShift, framebuffer->greenMask)),
          blue(fieldMove(framebuffer->blueShift, framebuffer->blueMask)) {}
    ULONG apply(ULONG value) const { return red.apply(value) + green.apply(value) + blue.apply(value); }
};

void swapFirstAndThird(UBYTE *buffer, ULONG count) {
    for (ULONG i = 0; i < count; ++i, buffer += 3) {
        const UBYTE first = buffer[0];
        buffer[0] = buffer[2];
        buffer[2] = first;
    }
}

void convertGeneric(const Framebuffer *framebuffer, UBYTE *buffer, ULONG n, bool bigEndian, ULONG count) {
    const GenericConversion conversion(framebuffer);
    const bool swap = bigEndian != hostIsBigEndian();
    switch (n) {
    case 2:
        mapPixelRun<UWORD, UWORD>(buffer, buffer, count, [&](UWORD wire) {
            return static_cast<UWORD>(conversion.apply(swap ? swapped16(wire) : wire));
        });
        return;
    case 4:
        mapPixelRun<ULONG, ULONG>(buffer, buffer, count,
                                  [&](ULONG wire) { return conversion.apply(swap ? swapped32(wire) : wire); });
        return;
    case 3:
        // Three bytes become the bytes red, green, blue whatever the host.
        for (ULONG i = 0; i < count; ++i, buffer += 3) {
            const ULONG w = conversion.apply(wirePixelValue(buffer, 3, bigEndian));
            buffer[0] = static_cast<UBYTE>((w & framebuffer->redMask) >> 16);
            buffer[1] = static_cast<UBYTE>((w & framebuffer->greenMask) >> 8);
            buffer[2] = static_cast<UBYTE>(w & framebuffer->blueMask);
        }
        return;
    default: return;
    }
}

}  // namespace

LONG readPixel(ByteSource *in, ULONG n, bool bigEndian, ULONG *value) {
    if (n < 1 || n > 4) return kStatusCorruptedData;
    const LONG status = ensureBytes(in, n);
    if (status > 0) *value = wirePixelValue(takeBytes(in, n), n, bigEndian);
    return status;
}

const UBYTE *parsePixel(ULONG n, bool bigEndian, const UBYTE *source, ULONG *value) {
    *value = wirePixelValue(source, n > 4 ? 4 : n, bigEndian);
    return source + n;
}

const UBYTE *parsePixelBigEndian(ULONG n, const UBYTE *source, ULONG *value) {
    return parsePixel(n, true, source, value);
}

// Four-byte swaps go value by value: the compiler makes each one byte-swap
// instruction, where blocks through local copies stall on every load of what
// was just stored (two-byte swaps make good vector code in blocks).
void swap32InPlace(UBYTE *buffer, ULONG count) {
    for (ULONG i = 0; i < count; ++i, buffer += 4) {
        ULONG value;
        std::memcpy(&value, buffer, sizeof value);
        value = swapped32(value);
        std::memcpy(buffer, &value, sizeof value);
    }
}

void swapPixelBytes(UBYTE *buffer, ULONG n, ULONG count) {
    switch (n) {
    case 2: mapPixelRun<UWORD, UWORD>(buffer, buffer, count, [](UWORD v) { return swapped16(v); }); return;
    case 3: swapFirstAndThird(buffer, count); return;
    case 4: swap32InPlace(buffer, count); return;
    default: return;
    }
}

void convertRun(const Framebuffer *framebuffer, UBYTE *buffer, ULONG n, bool bigEndian, ULONG count) {
    const bool wireDiffersFromHost = bigEndian != hostIsBigEndian();
    switch (framebuffer->conversionKind) {
    case kConvertRgb565:
        if (n == 2 && wireDiffersFromHost) swapPixelBytes(buffer, 2, count);
        return;
    case kConvertXrgb8888:
        // Three-byte pixels end as the bytes r, g, b whatever the host; four-
        // byte pixels as host-order 0x00RRGGBB.
        if (n == 3 && !bigEndian) swapPixelBytes(buffer, 3, count);
        if (n == 4 && wireDiffersFromHost) swapPixelBytes(buffer, 4, count);
        return;
    case kConvertGeneric: convertGeneric(framebuffer, buffer, n, bigEndian, count); return;
    default: return;
    }
}

ULONG convertPixel(const Framebuffer *framebuffer, ULONG value, ULONG n) {
    if (framebuffer->conversionKind != kConvertGeneric || n < 2 || n > 4) return value;
    return GenericConversion(framebuffer).apply(value);
}
