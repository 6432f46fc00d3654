// Pixel formats: the 16-byte wire record, the formats the client asks for,
// and the colour table that gives one-byte pixels their colours.
#include "render/pixel_format.h"

#include "decode/framebuffer.h"
#include "render/render.h"

namespace {

UWORD wireU16(const UBYTE *in) { return static_cast<UWORD>((in[0] << 8) | in[1]); }

void putU16(UBYTE *out, UWORD value) {
    out[0] = static_cast<UBYTE>(value >> 8);
    out[1] = static_cast<UBYTE>(value);
}

// Component c of maximum m as an 8-bit intensity.
ULONG scaleTo8(ULONG component, ULONG maximum) { return maximum == 0 ? 0 : component * 255 / maximum; }

// A field value at its shift as part of a table index. The shifts come from
// the server with "like server"; anything moved past the table's 256 entries
// only has to stay out of range.
uint64_t place(ULONG value, ULONG shift) {
    if (value == 0) return 0;
    return shift >= 16 ? 0x10000 : static_cast<uint64_t>(value) << shift;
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

void buildColourTable(Framebuffer *framebuffer, const PixelFormat *format) {
    ULONG redMax = format->redMax, greenMax = format->greenMax, blueMax = format->blueMax;
    ULONG redShift = format->redShift, greenShift = format->greenShift, blueShift = format->blueShift;
    uint64_t count = static_cast<uint64_t>(redMax + 1) * (greenMax + 1) * (blueMax + 1);
    if (count > 256) {
        // Too many colours for a table: the 3-3-2 layout gives on a colour-
        // mapped display an even spread of what the pixels carry.
        redMax = 7, greenMax = 7, blueMax = 3;
        redShift = 5, greenShift = 2, blueShift = 0;
        count = 256;
    }
    framebuffer->colourCount = static_cast<ULONG>(count);
    for (ULONG r = 0; r <= redMax; ++r) {
        for (ULONG g = 0; g <= greenMax; ++g) {
            for (ULONG b = 0; b <= blueMax; ++b) {
                uint64_t index = place(r, redShift) + place(g, greenShift) + place(b, blueShift);
                if (index > 255) continue;
                framebuffer->colourTable[index] = (scaleTo8(r, redMax) << 16) + (scaleTo8(g, greenMax) << 8) +
                                                  scaleTo8(b, blueMax);
            }
        }
    }
}

void setColourMapEntry(Framebuffer *framebuffer, ULONG index, UWORD red, UWORD green, UWORD blue) {
    if (index > 255) return;
    framebuffer->colourTable[index] = (static_cast<ULONG>(red >> 8) << 16) + (static_cast<ULONG>(green >> 8) << 8) +
                                      static_cast<ULONG>(blue >> 8);
}

void setColourMapEntries(Framebuffer *framebuffer, ULONG firstColour, ULONG count, const UBYTE *entries) {
    framebuffer->colourCount = count;
    for (ULONG i = 0; i < count; ++i, entries += 6)
        setColourMapEntry(framebuffer, firstColour + i, wireU16(entries), wireU16(entries + 2),
                          wireU16(entries + 4));
}
