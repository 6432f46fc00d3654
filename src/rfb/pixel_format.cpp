// Pixel formats: the 16-byte wire record and the formats the client asks for.
#include "rfb/pixel_format.h"

#include "rfb/wire_integers.h"

namespace {

void putU16(UBYTE *out, UWORD value) {
    out[0] = static_cast<UBYTE>(value >> 8);
    out[1] = static_cast<UBYTE>(value);
}
}  // namespace

//                                              bpp depth BE TC  maxima          shifts
const PixelFormat kFormat8Colours = {8, 3, 1, 1, 1, 1, 1, 2, 1, 0};
const PixelFormat kFormat64Colours = {8, 6, 1, 1, 3, 3, 3, 4, 2, 0};
const PixelFormat kFormat256Colours = {8, 8, 1, 1, 7, 7, 3, 5, 2, 0};
const PixelFormat kFormat65536Colours = {16, 16, 1, 1, 31, 63, 31, 11, 5, 0};
const PixelFormat kFormat16MColours = {32, 24, 1, 1, 255, 255, 255, 16, 8, 0};

PixelFormat parsePixelFormat(const UBYTE wire[16]) {
    PixelFormat format{};
    format.bitsPerPixel = wire[0];
    format.depth = wire[1];
    format.bigEndian = wire[2];
    format.trueColour = wire[3];
    format.redMax = wireU16(wire + 4);
    format.greenMax = wireU16(wire + 6);
    format.blueMax = wireU16(wire + 8);
    format.redShift = wire[10];
    format.greenShift = wire[11];
    format.blueShift = wire[12];
    return format;
}

void serialisePixelFormat(const PixelFormat &format, UBYTE wire[16]) {
    wire[0] = format.bitsPerPixel;
    wire[1] = format.depth;
    wire[2] = format.bigEndian;
    wire[3] = format.trueColour;
    putU16(wire + 4, format.redMax);
    putU16(wire + 6, format.greenMax);
    putU16(wire + 8, format.blueMax);
    wire[10] = format.redShift;
    wire[11] = format.greenShift;
    wire[12] = format.blueShift;
    wire[13] = wire[14] = wire[15] = 0;
}

PixelFormat formatForDepth(ULONG depth, const PixelFormat &serverFormat) {
    if (depth <= 2) return serverFormat;
    if (depth == 3) return kFormat8Colours;
    if (depth <= 6) return kFormat64Colours;
    if (depth <= 8) return kFormat256Colours;
    if (depth <= 16) return kFormat65536Colours;
    return kFormat16MColours;
}
