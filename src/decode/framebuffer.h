// The framebuffer: the client's copy of the server's screen, in one of three
// stored forms (one byte with a colour table, 16-bit 5-6-5, 32-bit 0x00RRGGBB,
// always in the host's own byte order), and the pixel primitives every decoder
// writes through. The primitives never write outside the framebuffer.
#pragma once

#include "platform/exec_types.h"
#include "render/pixel_format.h"

struct ClientContext;

enum ConversionKind : ULONG { kConvertByte = 0, kConvertRgb565 = 1, kConvertXrgb8888 = 2, kConvertGeneric = 3 };

struct Framebuffer {
    ULONG width;
    ULONG height;
    UBYTE *pixels;  // width * height stored pixels, rows packed
    const PixelFormat *format;
    ULONG colourTable[256];  // 0x00RRGGBB of each one-byte value
    ULONG colourCount;
    ULONG bytesPerPixel;      // 1, 2 or 4
    ULONG wireBytesPerPixel;  // 1 to 4
    ULONG conversionKind;     // ConversionKind
    LONG redShift, greenShift, blueShift;
    ULONG redMask, greenMask, blueMask;
};
