// What a stored framebuffer pixel becomes on the display: the colour-table
// index of its 3-3-2 colour (for the pens of colour-mapped screens), or its
// 0x00RRGGBB colour (for true-colour screens).
#pragma once

#include "platform/exec_types.h"

// The top 3 bits of red, the top 3 of green and the top 2 of blue.
constexpr ULONG paletteIndexOf565(ULONG v) { return ((v >> 8) & 0xE0) + ((v >> 6) & 0x1C) + ((v >> 3) & 0x03); }
constexpr ULONG paletteIndexOfXrgb(ULONG v) { return ((v >> 16) & 0xE0) + ((v >> 11) & 0x1C) + ((v >> 6) & 0x03); }

constexpr ULONG xrgbOf565(ULONG v) { return ((v & 0xF800) << 8) + ((v & 0x07E0) << 5) + ((v & 0x001F) << 3); }
// The top 5, 6 and 5 bits of red, green and blue.
constexpr ULONG rgb565OfXrgb(ULONG c) { return ((c >> 8) & 0xF800) + ((c >> 5) & 0x07E0) + ((c >> 3) & 0x001F); }

// The colour-table index that shows a stored value of the given size.
constexpr ULONG paletteIndexOf(ULONG storedValue, ULONG bytesPerPixel) {
    return bytesPerPixel == 1   ? storedValue & 0xFF
           : bytesPerPixel == 2 ? paletteIndexOf565(storedValue)
                                : paletteIndexOfXrgb(storedValue);
}

// The colour of a stored value of the given size; one-byte values through colourTable.
constexpr ULONG xrgbOf(ULONG storedValue, ULONG bytesPerPixel, const ULONG colourTable[256]) {
    return bytesPerPixel == 1   ? colourTable[storedValue & 0xFF]
           : bytesPerPixel == 2 ? xrgbOf565(storedValue)
                                : storedValue & 0x00FFFFFF;
}
