// Rows of wire pixels taken from a byte source straight into the
// framebuffer: converted in place, a band of rows at a time, and a row that is
// wider than one take in pieces. The rows never pass through a buffer sized by
// the rectangle.
#pragma once

#include "platform/exec_types.h"

struct ByteSource;
struct Framebuffer;

enum WirePixelForm : UWORD {
    kConvertWirePixels = 0,  // the format's own pixels: convertRun, then putRect
    kRgbBytes = 1,           // three bytes red, green, blue: putRect as they are
};

// Reads width x height pixels of n bytes and puts them at (x, y). Returns
// kStatusOk or the failing read's status; the rows before a failure are in
// the framebuffer.
[[nodiscard]] LONG putWireRows(ByteSource *in, Framebuffer *framebuffer, ULONG n, bool bigEndian, WirePixelForm form,
                               LONG x, LONG y, LONG width, LONG height);
