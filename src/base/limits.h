// Every limit the viewer sets on what a server can make it hold, in one
// place, and the one size computation used wherever a size comes from the
// server. Beyond a limit the data is still read (so the stream stays in step)
// but dropped, or the session ends with a message that says which limit it
// met; never does a stated length decide alone how much memory is taken.
#pragma once

#include <cstdint>

#include "platform/exec_types.h"

// Cut text, classic or extended, longer than this is read in pieces and
// dropped; the extended clipboard's capabilities announce it to the server.
constexpr ULONG kLargestCutTextKept = 64UL * 1024 * 1024;

// The largest desktop shown: 64 megapixels (256 MiB of stored pixels at most,
// as much again for a window showing it whole), a wall of three 4K monitors
// and then some. Either side may be anything the wire carries.
constexpr uint64_t kLargestFramebufferPixels = 64ULL * 1024 * 1024;

// Cursor shapes up to this side are kept and drawn (clipped to the desktop,
// which may be smaller); larger ones are read and dropped, and the cursor is
// hidden until the next shape.
constexpr ULONG kLargestCursorSide = 1024;

// The desktop name and a failure reason keep this many characters; the rest
// is read and dropped.
constexpr ULONG kDesktopNameKept = 127;
constexpr ULONG kFailureReasonKept = 1023;

// count items of itemBytes each, when that fits 32 bits (the allocator's and
// the byte source's lengths); false otherwise.
[[nodiscard]] inline bool checkedSize(uint64_t count, uint64_t itemBytes, ULONG *bytes) {
    if (itemBytes != 0 && count > 0xFFFFFFFFULL / itemBytes) return false;
    *bytes = static_cast<ULONG>(count * itemBytes);
    return true;
}

// width x height items of itemBytes each (widths and heights are 16-bit on
// the wire, so the product of the two never overflows 64 bits).
[[nodiscard]] inline bool checkedSize(ULONG width, ULONG height, uint64_t itemBytes, ULONG *bytes) {
    return checkedSize(uint64_t{width} * height, itemBytes, bytes);
}

// Whether a desktop of this size is one the viewer shows.
[[nodiscard]] inline bool framebufferSizeAllowed(ULONG width, ULONG height) {
    return uint64_t{width} * height <= kLargestFramebufferPixels;
}
