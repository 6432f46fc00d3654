// Every rectangle decoder. Each reads its rectangle's data from the server's
// byte source (serverInput, readExactly) and returns a status: 1 or more done, 0 or less the failed read's status,
// kStatusNoMemory or kStatusCorruptedData. The update loop has checked that
// the rectangle lies inside the framebuffer.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;

// A FramebufferUpdate after its 4-byte header (type, padding, rectangle count).
[[nodiscard]] LONG decodeFramebufferUpdate(ClientContext *context, const UBYTE header[4]);

[[nodiscard]] LONG decodeRaw(ClientContext *context, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeCopyRect(ClientContext *context, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeRre(ClientContext *context, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeCoRre(ClientContext *context, LONG x, LONG y, LONG width, LONG height);
// Hextile (5) and ZlibHex (8) share one decoder.
[[nodiscard]] LONG decodeHextile(ClientContext *context, LONG x, LONG y, LONG width, LONG height, bool zlibVariant);
[[nodiscard]] LONG decodeZlibRaw(ClientContext *context, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeZrle(ClientContext *context, LONG x, LONG y, LONG width, LONG height);
[[nodiscard]] LONG decodeTight(ClientContext *context, LONG x, LONG y, LONG width, LONG height);
