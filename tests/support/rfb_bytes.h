// A small builder for the bytes a server sends: big-endian integers, pixels in
// a given pixel format, rectangle headers. Every encoder helper of the tests
// writes through it, so the wire layout is spelled out in one place.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/exec_types.h"
#include "rfb/pixel_format.h"

// The value of colour 0xRRGGBB in a true-colour format: each 8-bit component
// scaled to the format's maximum ((c * (max + 1)) / 256, so for 2^k - 1 maxima
// the top k bits) and moved to its shift.
ULONG pixelValueOf(const PixelFormat &format, ULONG rgb);
// (bits-per-pixel + 7) / 8.
ULONG wireBytesOf(const PixelFormat &format);

struct RfbBytes {
    std::vector<UBYTE> bytes;

    RfbBytes &u8(ULONG value);
    RfbBytes &u16(ULONG value);
    RfbBytes &u32(ULONG value);
    RfbBytes &s32(LONG value);
    RfbBytes &append(const void *data, size_t length);
    RfbBytes &append(const std::vector<UBYTE> &data);
    // A pixel value of wireBytesOf(format) bytes in the format's byte order.
    RfbBytes &value(const PixelFormat &format, ULONG pixelValue);
    // Colour 0xRRGGBB as a pixel of format (true colour; see pixelValueOf).
    RfbBytes &pixel(const PixelFormat &format, ULONG rgb);
    // The 12-byte rectangle header.
    RfbBytes &rectangle(ULONG x, ULONG y, ULONG width, ULONG height, LONG encoding);
    // The 4-byte FramebufferUpdate header: type 0, padding, rectangle count.
    RfbBytes &updateHeader(ULONG rectangleCount);

    size_t size() const { return bytes.size(); }
    const UBYTE *data() const { return bytes.data(); }
};
