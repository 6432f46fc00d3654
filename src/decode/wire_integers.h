// Big-endian integers as they arrive from the server, read from bytes so the
// host's own order never matters.
#pragma once

#include "platform/exec_types.h"

inline ULONG wireU16(const UBYTE *in) { return (static_cast<ULONG>(in[0]) << 8) | in[1]; }

inline ULONG wireU32(const UBYTE *in) {
    return (static_cast<ULONG>(in[0]) << 24) | (static_cast<ULONG>(in[1]) << 16) | (static_cast<ULONG>(in[2]) << 8) |
           static_cast<ULONG>(in[3]);
}
