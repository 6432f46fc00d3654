// The screen of an X display read the way the X server holds it: an xwd dump
// parsed here, so the picture we compare with passes through no converter
// that could round or reorder it.
#pragma once

#include <string>
#include <vector>

#include "platform/exec_types.h"

struct ScreenImage {
    ULONG width = 0, height = 0;
    std::vector<ULONG> pixels;  // 0x00RRGGBB, row by row
    std::string error;          // why there is no picture, when pixels is empty

    bool ok() const { return !pixels.empty(); }
    ULONG at(ULONG x, ULONG y) const { return pixels[size_t{y} * width + x]; }
};

// A ZPixmap xwd file of a TrueColor or DirectColor visual (8 to 32 bits a
// pixel, either byte order); each colour field scaled to 8 bits.
ScreenImage parseXwd(const std::string &bytes);
// `xwd -root` of display, parsed.
ScreenImage dumpScreen(const std::string &display);
