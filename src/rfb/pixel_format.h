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

// The five formats the client can ask for besides the server's own: 8, 64 and
// 256 colours (one byte), 65536 colours (5-6-5) and 16M colours (0x00RRGGBB),
// all big-endian true colour.
extern const PixelFormat kFormat8Colours;
extern const PixelFormat kFormat64Colours;
extern const PixelFormat kFormat256Colours;
extern const PixelFormat kFormat65536Colours;
extern const PixelFormat kFormat16MColours;

// The format asked for by the DEPTH option: 0 to 2 the server's own format,
// else the built-in format of that many bits.
[[nodiscard]] PixelFormat formatForDepth(ULONG depth, const PixelFormat &serverFormat);
