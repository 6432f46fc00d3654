// Reading the framebuffer back in tests: stored pixels are host-order values
// of 1, 2 or 4 bytes.
#pragma once

#include <vector>

#include "decode/framebuffer.h"
#include "decode/stored_pixel.h"

inline ULONG storedAt(const Framebuffer &framebuffer, ULONG x, ULONG y) {
    return loadStoredPixel(
        framebuffer.pixels + (static_cast<size_t>(y) * framebuffer.width + x) * framebuffer.bytesPerPixel,
        framebuffer.bytesPerPixel);
}

// Every stored pixel, row by row.
inline std::vector<ULONG> storedPixels(const Framebuffer &framebuffer) {
    std::vector<ULONG> all;
    for (ULONG y = 0; y < framebuffer.height; ++y)
        for (ULONG x = 0; x < framebuffer.width; ++x) all.push_back(storedAt(framebuffer, x, y));
    return all;
}
