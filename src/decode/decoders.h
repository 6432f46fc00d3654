// Every rectangle decoder. Each reads its rectangle's data from the byte
// source it is handed (the connection's reader, or the rectangle's bytes
// already taken into memory) and returns a status: 1 or more done, 0 or less
// the failed read's status, kStatusNoMemory or kStatusCorruptedData. The
// update loop has checked that the rectangle lies inside the framebuffer.
#pragma once

#include "platform/exec_types.h"

struct ByteSource;
struct DecodeContext;

// A FramebufferUpdate after its 4-byte header (type, padding, rectangle count).
[[nodiscard]] LONG decodeFramebufferUpdate(DecodeContext *context, const UBYTE header[4]);

[[nodiscard]] LONG decodeRaw(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeCopyRect(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeRre(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeCoRre(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height);
// Hextile (5) and ZlibHex (8) share one decoder.
[[nodiscard]] LONG decodeHextile(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height, bool zlibVariant);
[[nodiscard]] LONG decodeZlibRaw(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeZrle(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeTight(DecodeContext *context, ByteSource *in, LONG x, LONG y, LONG width, LONG height);
// ExtendedDesktopSize, whose header carries the reason and result in place
// of the position: reads the screen layout; *newSize when the framebuffer
// was given a new size.
[[nodiscard]] LONG decodeExtendedDesktopSize(DecodeContext *context, ByteSource *in, LONG reason, LONG result, LONG width,
                                             LONG height, bool *newSize);
