// One stored framebuffer pixel: a host-order value of 1, 2 or 4 bytes, read
// and written through memcpy because a pixel's address need not be aligned.
#pragma once

#include <cstring>

#include "platform/exec_types.h"

inline ULONG loadStoredPixel(const UBYTE *pixel, ULONG bytes) {
    if (bytes == 1) return *pixel;
    if (bytes == 2) {
        UWORD value;
        std::memcpy(&value, pixel, 2);
        return value;
    }
    ULONG value;
    std::memcpy(&value, pixel, 4);
    return value;
}

inline void storeStoredPixel(UBYTE *pixel, ULONG bytes, ULONG value) {
    if (bytes == 1) {
        *pixel = static_cast<UBYTE>(value);
    } else if (bytes == 2) {
        const UWORD narrow = static_cast<UWORD>(value);
        std::memcpy(pixel, &narrow, 2);
    } else {
        std::memcpy(pixel, &value, 4);
    }
}
