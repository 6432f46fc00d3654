// The Tight decoder's parts: the control byte and data reading (tight.cpp),
// the basic-compression filters (tight_filters.cpp) and the JPEG method
// (tight_jpeg.cpp, over the decompressor of jpeg_source.cpp). Its streams,
// palette and decompressor belong to the connection, not to one rectangle.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;
struct DecoderState;
struct Framebuffer;

// How a pixel travels in Tight data. A 32-bit true-colour format with 8-bit
// components is sent as three bytes red, green, blue, whatever its shifts;
// every other format as its own wire pixel.
struct TightPixel {
    ULONG bytes;
    bool bigEndian;
    bool rgb;  // the three-byte red, green, blue form
};

// Data shorter than this is sent as it is, without zlib and without a length.
constexpr ULONG kTightMinToCompress = 12;

[[nodiscard]] TightPixel tightPixelOf(const Framebuffer *framebuffer);
// The stored value of the Tight pixel at source.
[[nodiscard]] ULONG tightStoredValue(const Framebuffer *framebuffer, const TightPixel &pixel, const UBYTE *source);

// One to three bytes, seven bits each (all eight of the third).
[[nodiscard]] LONG readCompactLength(ClientContext *context, ULONG *value);
// Delivers exactly size bytes of data into the decode buffer: read as they are
// below kTightMinToCompress, else inflated through the given stream. Data that
// inflates to fewer bytes is kStatusCorruptedData.
[[nodiscard]] LONG readTightData(ClientContext *context, ULONG stream, ULONG size);
// Ends the streams whose bit (0 to 3) is set; each starts afresh on its next use.
void resetTightStreams(DecoderState *decoders, ULONG bits);

[[nodiscard]] LONG decodeTightCopy(ClientContext *context, ULONG stream, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeTightPalette(ClientContext *context, ULONG stream, LONG x, LONG y, LONG width,
                                      LONG height);
[[nodiscard]] LONG decodeTightGradient(ClientContext *context, ULONG stream, LONG x, LONG y, LONG width,
                                       LONG height);

[[nodiscard]] LONG decodeTightJpeg(ClientContext *context, LONG x, LONG y, LONG width, LONG height);

// Connection set-up and clean-up of everything above.
[[nodiscard]] bool setUpTight(ClientContext *context);
void tearDownTight(ClientContext *context);
