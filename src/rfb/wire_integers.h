// Integers as they arrive from the server, read from bytes so the host's own
// order never matters: the protocol's big-endian fields, and pixel values in
// whichever order the pixel format names.
#pragma once

#include "platform/exec_types.h"

inline ULONG wireU16(const UBYTE *in) { return (static_cast<ULONG>(in[0]) << 8) | in[1]; }

inline ULONG wireU32(const UBYTE *in) {
    return (static_cast<ULONG>(in[0]) << 24) | (static_cast<ULONG>(in[1]) << 16) | (static_cast<ULONG>(in[2]) << 8) |
           static_cast<ULONG>(in[3]);
}

// The value of an n-byte (at most 4) pixel, most significant byte first when
// bigEndian is set. With n a constant the loop folds away.
inline ULONG wirePixelValue(const UBYTE *in, ULONG n, bool bigEndian) {
    ULONG value = 0;
    if (bigEndian) {
        for (ULONG i = 0; i < n; ++i) value = (value << 8) | in[i];
    } else {
        for (ULONG i = n; i > 0; --i) value = (value << 8) | in[i - 1];
    }
    return value;
}
