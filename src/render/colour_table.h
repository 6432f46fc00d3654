// The colour table of a framebuffer with one-byte pixels.
#pragma once

#include "platform/exec_types.h"

struct Framebuffer;
struct PixelFormat;

// The table for a true-colour format: every value the format can form gets its
// colour (formats of more than 256 colours are shown as 3-3-2).
void buildColourTable(Framebuffer *framebuffer, const PixelFormat *format);

// The server's colour map: colour i becomes colourTable[firstColour + i] from
// the high bytes of its 16-bit components; indices above 255 are skipped.
// setColourMapEntries also sets colourCount to count; entries holds count
// colours of 6 bytes (red, green, blue, big-endian u16 each).
void setColourMapEntry(Framebuffer *framebuffer, ULONG index, UWORD red, UWORD green, UWORD blue);
void setColourMapEntries(Framebuffer *framebuffer, ULONG firstColour, ULONG count, const UBYTE *entries);
