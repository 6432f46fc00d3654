// The colour table that gives one-byte pixels their colours: built from a
// true-colour format or set from the server's colour map.
#include "render/colour_table.h"

#include "decode/framebuffer.h"
#include "platform/byte_order.h"

namespace {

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
        setColourMapEntry(framebuffer, firstColour + i, loadBigEndian16(entries), loadBigEndian16(entries + 2),
                          loadBigEndian16(entries + 4));
}
