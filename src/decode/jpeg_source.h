// The connection's JPEG decompressor (libjpeg), fed from memory: the whole
// image is read from the server before decompression starts, so a damaged
// image can never put the connection out of step.
#pragma once

#include "platform/exec_types.h"

struct DecodeContext;
struct JpegDecompressor;

// Made at connection set-up; none when libjpeg could not get its memory.
[[nodiscard]] JpegDecompressor *createJpegDecompressor();
void destroyJpegDecompressor(JpegDecompressor *jpeg);  // safe with none

// Decompresses the image in data (length bytes) into the framebuffer at
// (x, y), row by row as red, green, blue. An image larger than width x height
// is cut to it; the rows decoded before a fault stay. Returns kStatusOk,
// kStatusCorruptedData for an image libjpeg cannot decode to the end of the
// rectangle, or kStatusNoMemory. Uses the decode buffer for one row and the
// connection's decompressor.
[[nodiscard]] LONG decompressJpeg(DecodeContext *context, const UBYTE *data, ULONG length, LONG x, LONG y,
                                  LONG width, LONG height);
