// What the decoder tests share: the pixel formats they run through and the
// framebuffer a picture must leave behind.
#pragma once

#include <vector>

#include "decode/framebuffer.h"
#include "rfb/pixel_format.h"
#include "support/wire_picture.h"

struct FormatCase {
    const char *name;
    PixelFormat format;
};

inline const PixelFormat kXrgbLittle = {32, 24, 0, 1, 255, 255, 255, 16, 8, 0};
inline const PixelFormat kRgb565Little = {16, 16, 0, 1, 31, 63, 31, 11, 5, 0};

// The framebuffer after decoding picture at (left, top): converted values
// there, 0 elsewhere.
inline std::vector<ULONG> expectedPixels(const Framebuffer &fb, const WirePicture &picture, ULONG left, ULONG top) {
    std::vector<ULONG> expected(size_t{fb.width} * fb.height, 0);
    for (ULONG y = 0; y < picture.height; ++y)
        for (ULONG x = 0; x < picture.width; ++x)
            expected[size_t{top + y} * fb.width + left + x] = convertPixel(&fb, picture.at(x, y), fb.wireBytesPerPixel);
    return expected;
}
