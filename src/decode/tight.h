// The Tight decoder's parts: the control byte and data reading (tight.cpp),
// the basic-compression filters (tight_filters.cpp) and the JPEG method
// (tight_jpeg.cpp, over the decompressor of jpeg_source.cpp). Its streams,
// palette and decompressor belong to the connection, not to one rectangle.
#pragma once

#include "decode/inflate_source.h"
#include "platform/exec_types.h"

struct DecodeContext;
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
[[nodiscard]] LONG readCompactLength(ByteSource *in, ULONG *value);

// The data of a basic-compression rectangle: below kTightMinToCompress bytes
// it comes as it is, from the connection; otherwise a compact length and that
// many bytes of the chosen stream, inflated as the filter reads them.
struct TightData {
    ByteSource *in;  // where the filter reads the data
    InflateSource inflater;
    bool compressed;
};
// Reads the length (when the data is compressed) and starts the stream if it
// is not live (failure: kStatusCorruptedData).
[[nodiscard]] LONG openTightData(DecodeContext *context, ByteSource *in, ULONG stream, ULONG size, TightData *data);
// After the filter has read its size bytes: the rest of the compressed block
// goes through the stream and is dropped.
[[nodiscard]] LONG closeTightData(TightData *data);
// Ends the streams whose bit (0 to 3) is set; each starts afresh on its next use.
void resetTightStreams(DecoderState *decoders, ULONG bits);

[[nodiscard]] LONG decodeTightCopy(DecodeContext *context, ByteSource *in, ULONG stream, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeTightPalette(DecodeContext *context, ByteSource *in, ULONG stream, LONG x, LONG y, LONG width,
                                      LONG height);
[[nodiscard]] LONG decodeTightGradient(DecodeContext *context, ByteSource *in, ULONG stream, LONG x, LONG y, LONG width,
                                       LONG height);

// A damaged image keeps the rows decoded before the damage and is no error:
// the status is that of reading the image.
[[nodiscard]] LONG decodeTightJpeg(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height);

// Connection set-up and clean-up of everything above.
[[nodiscard]] bool setUpTight(DecodeContext *context);
void tearDownTight(DecodeContext *context);
