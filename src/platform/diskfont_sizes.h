// How big an Amiga font is on this host's screen.
#pragma once

#include <algorithm>

// An Amiga font size is the height of its line in pixels of a Workbench
// screen, where the 8-pixel system font was the ordinary text. A desktop at
// 96 dpi sets its ordinary text in 9 points (12 pixels), a line of 15 pixels
// with its deepest letters, so every Amiga size is scaled by that same 15/8:
// a dialog asked for in size 8 reads like the desktop's own text, and one
// asked for in size 11 as much bigger as it would be on the Amiga.
constexpr int kAmigaSystemLine = 8;
constexpr int kHostSystemLine = 15;
// Past this a face's glyphs would take memory that no screen shows.
constexpr int kLargestHostLine = 256;

constexpr int hostLineHeight(int amigaHeight) {
    const int line = (amigaHeight * kHostSystemLine + kAmigaSystemLine / 2) / kAmigaSystemLine;
    return std::clamp(line, 1, kLargestHostLine);
}
