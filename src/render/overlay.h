// The video overlay: the framebuffer copied unscaled into a video layer of
// its size, which the display stretches over the visible area wherever the
// window shows the layer's colour key.
#pragma once

#include "platform/exec_types.h"

struct RenderTarget;
struct Screen;
struct Window;

// Where the layer goes: the window and its screen, and the visible area's
// distance from the window's right and bottom edges (the target holds the
// left and top ones).
struct OverlayPlace {
    Window *window;
    Screen *screen;
    LONG marginRight, marginBottom;
};

// False without the video library, or when the layer cannot be made or
// attached; nothing is left behind then.
[[nodiscard]] bool setUpOverlay(RenderTarget *display, const OverlayPlace &place);
void freeOverlay(RenderTarget *display);
bool overlayExists(const RenderTarget *display);
// The visible area in the layer's colour key, so that the layer shows there.
void paintColourKey(RenderTarget *display);

void renderOverlay(RenderTarget *display, LONG x, LONG y, LONG width, LONG height);
void fillOverlay(RenderTarget *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue);

// A stored pixel (colour-table index, 5-6-5 or 0x00RRGGBB by its size) as the
// layer's 5-6-5 value.
ULONG layerValueOf(ULONG storedValue, ULONG bytesPerPixel, const ULONG colourTable[256]);
