// The cursor pseudo-encodings on the server's side: a shape turned into the
// data that follows the rectangle header (whose position is the hot spot and
// whose size is the cursor's).
#pragma once

#include <vector>

#include "platform/exec_types.h"
#include "rfb/pixel_format.h"
#include "support/wire_picture.h"

// One bit per pixel, most significant first, rows padded to whole bytes, from
// one flag per pixel (nonzero: bit set).
std::vector<UBYTE> packBits(const std::vector<UBYTE> &flags, ULONG width, ULONG height);

// Rich cursor: the pixels in format, then the bitmask of opaque pixels.
std::vector<UBYTE> encodeRichCursor(const PixelFormat &format, const WirePicture &picture,
                                    const std::vector<UBYTE> &opaque);
// X cursor: foreground and background 0xRRGGBB, the bitmap (nonzero selects
// the foreground) and the bitmask.
std::vector<UBYTE> encodeXCursor(ULONG foreground, ULONG background, const std::vector<UBYTE> &foregroundPixels,
                                 const std::vector<UBYTE> &opaque, ULONG width, ULONG height);
