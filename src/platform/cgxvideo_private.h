// A video layer as the platform keeps it, shared by the library calls and
// the presentation that composes it into its window's picture.
#pragma once

#include "cgxvideo.h"
#include "graphics.h"

struct VideoLayer {
    Screen *screen;
    ULONG width, height;
    UBYTE *memory;  // width * height RGB16PC pixels, rows width * 2 bytes apart
    LONG keyPen;    // the screen's pen whose colour is the key
    Window *window;  // attached to, or none
    LONG leftIndent, topIndent, rightIndent, bottomIndent;  // from the window's outer edges' borders
    bool locked;
};

// The window area a layer is stretched over, in the window's pixels; empty
// when the indents leave nothing.
struct LayerArea {
    LONG x, y, width, height;
};
LayerArea layerArea(const VideoLayer &layer);
