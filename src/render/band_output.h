// Bands of converted display pixels on their way into the window: what the
// scalers make in their line buffers and write with one call a band.
#pragma once

#include "platform/exec_types.h"

struct RenderTarget;

enum BandForm : ULONG {
    kBandPens,   // one pen a byte (colour-mapped screens)
    kBandTable,  // one-byte framebuffer values shown through the colour table
    kBandWords,  // native 0x00RRGGBB words
};

// rows rows of width pixels, packed, to the window position (left, top).
void writeBand(RenderTarget *display, BandForm form, const UBYTE *band, LONG left, LONG top, LONG width, LONG rows);

// A line buffer of viewWidth * 128 bytes, zeroed; false when out of memory.
[[nodiscard]] bool allocLineBuffer(LONG viewWidth, UBYTE **buffer, ULONG *size);

// Only the low byte of a pen reaches the display: the pens of the colour
// table's entries as written.
void penBytes(const RenderTarget *display, UBYTE pens[256]);

// A window box of width × height at (left, top) painted in what a stored
// value shows as: its colour, or on colour-mapped screens pen (for the pen
// the value's colour-table entry has, -1).
void fillWindowBox(RenderTarget *display, LONG left, LONG top, LONG width, LONG height, ULONG storedValue,
                   LONG pen = -1);
