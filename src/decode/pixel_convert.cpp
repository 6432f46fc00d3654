// Wire pixels: reading them in the server's byte order and converting them
// into the framebuffer's stored form. Stored pixels are host-order values, so
// every byte swap here compares the wire order with the host's.
#include <cstring>

#include "decode/framebuffer.h"
#include "rfb/socket.h"
#include "rfb/status.h"

namespace {

bool hostIsBigEndian() {
    const UWORD probe = 0x0102;
    UBYTE first;
    std::memcpy(&first, &probe, 1);
    return first == 0x01;
}

ULONG move(ULONG value, LONG shift) {
    if (shift >= 32 || shift <= -32) return 0;
    return shift > 0 ? value << shift : value >> -shift;
}

ULONG genericConvert(const Framebuffer *framebuffer, ULONG value) {
    return (move(value, framebuffer->redShift) & framebuffer->redMask) +
           (move(value, framebuffer->greenShift) & framebuffer->greenMask) +
           (move(value, framebuffer->blueShift) & framebuffer->blueMask);
}

ULONG formValue(ULONG n, bool bigEndian, const UBYTE *source) {
    ULONG value = 0;
    if (bigEndian) {
        for (ULONG i = 0; i < n; ++i) value = (value << 8) | source[i];
    } else {
        for (ULONG i = n; i > 0; --i) value = (value << 8) | source[i - 1];
    }
    return value;
}

}  // namespace

LONG readPixel(ClientContext *context, ULONG n, bool bigEndian, ULONG *value) {
    UBYTE bytes[4];
    if (n < 1 || n > 4) return kStatusCorruptedData;
    LONG status = readExactly(context, bytes, n);
    if (status > 0) *value = formValue(n, bigEndian, bytes);
    return status;
}

const UBYTE *parsePixel(ULONG n, bool bigEndian, const UBYTE *source, ULONG *value) {
    *value = formValue(n > 4 ? 4 : n, bigEndian, source);
    return source + n;
}

const UBYTE *parsePixelBigEndian(ULONG n, const UBYTE *source, ULONG *value) {
    return parsePixel(n, true, source, value);
}

void swapPixelBytes(UBYTE *buffer, ULONG n, ULONG count) {
    if (n < 2 || n > 4) return;
    for (ULONG i = 0; i < count; ++i, buffer += n) {
        UBYTE t = buffer[0];
        buffer[0] = buffer[n - 1];
        buffer[n - 1] = t;
        if (n == 4) {
            t = buffer[1];
            buffer[1] = buffer[2];
            buffer[2] = t;
        }
    }
}

void convertRun(const Framebuffer *framebuffer, UBYTE *buffer, ULONG n, bool bigEndian, ULONG count) {
    bool wireDiffersFromHost = bigEndian != hostIsBigEndian();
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
    case kConvertGeneric:
        if (n < 2 || n > 4) return;
        for (ULONG i = 0; i < count; ++i, buffer += n) {
            ULONG w = genericConvert(framebuffer, formValue(n, bigEndian, buffer));
            if (n == 2) {
                UWORD narrow = static_cast<UWORD>(w);
                std::memcpy(buffer, &narrow, 2);
            } else if (n == 4) {
                std::memcpy(buffer, &w, 4);
            } else {
                buffer[0] = static_cast<UBYTE>((w & framebuffer->redMask) >> 16);
                buffer[1] = static_cast<UBYTE>((w & framebuffer->greenMask) >> 8);
                buffer[2] = static_cast<UBYTE>(w & framebuffer->blueMask);
            }
        }
        return;
    default:
        return;
    }
}

ULONG convertPixel(const Framebuffer *framebuffer, ULONG value, ULONG n) {
    if (framebuffer->conversionKind != kConvertGeneric || n < 2 || n > 4) return value;
    return genericConvert(framebuffer, value);
}
