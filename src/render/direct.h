// The 1:1 renderer: the visible part of a framebuffer rectangle, converted to
// what the window's screen takes (pens or 0x00RRGGBB), written at its place in
// the visible area.
#pragma once

#include "platform/exec_types.h"
#include "platform/graphics.h"

struct RenderTarget;

// The line buffer for viewWidth; nothing is needed (success) while the visible
// area is empty. False when out of memory.
[[nodiscard]] bool setUpDirect(RenderTarget *display);
void freeDirect(RenderTarget *display);

void renderDirect(RenderTarget *display, LONG x, LONG y, LONG width, LONG height);
void fillDirect(RenderTarget *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue);
// Where renderDirect of the rectangle draws in the window; false where it draws nothing.
[[nodiscard]] bool directWindowBox(const RenderTarget *display, LONG x, LONG y, LONG width, LONG height,
                                   DamageBox *box);
