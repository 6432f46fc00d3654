// The nearest-pixel scaler: the whole framebuffer fitted into the visible
// area, each display pixel showing the source pixel its tables name.
#pragma once

#include "platform/exec_types.h"

struct RenderTarget;

// Line buffer and tables for the present framebuffer and visible area;
// nothing is needed (success) while the visible area is empty. False when
// out of memory, with nothing left allocated.
[[nodiscard]] bool setUpScaled(RenderTarget *display);
void freeScaled(RenderTarget *display);

void renderScaled(RenderTarget *display, LONG x, LONG y, LONG width, LONG height);
void fillScaled(RenderTarget *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue);
