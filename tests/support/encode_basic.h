// Raw, CopyRect, RRE and CoRRE on the server's side: a picture turned into the
// data that follows the rectangle header.
#pragma once

#include <vector>

#include "platform/exec_types.h"
#include "rfb/pixel_format.h"
#include "support/wire_picture.h"

// Every pixel, row by row.
std::vector<UBYTE> encodeRaw(const PixelFormat &format, const WirePicture &picture);
// The source position.
std::vector<UBYTE> encodeCopyRect(ULONG sourceX, ULONG sourceY);
// The most common value as background, every other pixel covered by one
// subrectangle per horizontal run (merged downwards while a run repeats).
std::vector<UBYTE> encodeRre(const PixelFormat &format, const WirePicture &picture);
// The same with one-byte positions and sizes; the picture is at most 255 x 255.
std::vector<UBYTE> encodeCoRre(const PixelFormat &format, const WirePicture &picture);
