// The smooth scaler: the whole framebuffer fitted into the visible area,
// each display pixel the weighted average of the source pixels under it
// (power-of-two weights: the partly covered first column and row count by
// their share).
#pragma once

#include "platform/exec_types.h"

struct RenderTarget;

// Line buffer, spans and (on colour-mapped screens) the pen lookup for the
// present framebuffer, visible area and colour table; nothing is needed
// (success) while the visible area is empty. False when out of memory, with
// nothing left allocated.
[[nodiscard]] bool setUpSmooth(RenderTarget *display);
void freeSmooth(RenderTarget *display);

void renderSmooth(RenderTarget *display, LONG x, LONG y, LONG width, LONG height);
void fillSmooth(RenderTarget *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue);

// The pen lookup's index of a 0x00RRGGBB colour: its top 3 bits of each.
constexpr ULONG smoothPenIndex(ULONG red, ULONG green, ULONG blue) {
    return ((red >> 5) << 6) + ((green >> 5) << 3) + (blue >> 5);
}
