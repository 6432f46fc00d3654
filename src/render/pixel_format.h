// The RFB pixel format (16 bytes on the wire) and the formats the client asks for.
#pragma once

#include "platform/exec_types.h"

struct PixelFormat {
    UBYTE bitsPerPixel;
    UBYTE depth;
    UBYTE bigEndian;   // nonzero: multi-byte pixels arrive most significant byte first
    UBYTE trueColour;  // zero: the value indexes the colour map
    UWORD redMax;
    UWORD greenMax;
    UWORD blueMax;
    UBYTE redShift;
    UBYTE greenShift;
    UBYTE blueShift;
};

// Reads and writes the 16-byte wire form (maxima big-endian, 3 bytes of padding).
PixelFormat parsePixelFormat(const UBYTE wire[16]);
void serialisePixelFormat(const PixelFormat &format, UBYTE wire[16]);
