// A picture as the server holds it: one pixel value (in some pixel format)
// per pixel, rows packed. The encoder helpers turn it into an encoding's bytes.
#pragma once

#include <vector>

#include "platform/exec_types.h"

struct WirePicture {
    ULONG width = 0;
    ULONG height = 0;
    std::vector<ULONG> values;

    WirePicture() = default;
    WirePicture(ULONG w, ULONG h, ULONG fill = 0) : width(w), height(h), values(size_t{w} * h, fill) {}
    ULONG at(ULONG x, ULONG y) const { return values[size_t{y} * width + x]; }
    ULONG &at(ULONG x, ULONG y) { return values[size_t{y} * width + x]; }
};
