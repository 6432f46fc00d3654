// What a scaled view should show, worked out here from the source picture
// the slow way, pixel by pixel, as the scalers are described: the oracle of
// the scaler tests and of the scaled sessions against real servers.
#pragma once

#include <functional>

#include "platform/exec_types.h"
#include "support/picture_search.h"

struct Rgb {
    ULONG red, green, blue;
};

// The smooth average of display pixel (i, j) when a width × height source
// fills viewWidth × viewHeight: every source pixel of the block weighted
// 1 << ((wx × wy) >> 3), the first column and row by their covered share,
// the rest by 8; sourceAt gives a source pixel's components.
Rgb smoothAverage(ULONG width, ULONG height, ULONG viewWidth, ULONG viewHeight, ULONG i, ULONG j,
                  const std::function<Rgb(ULONG x, ULONG y)> &sourceAt);

// The picture scaled to viewWidth × viewHeight, nearest pixel or smooth.
ScreenImage nearestScaled(const ScreenImage &source, ULONG viewWidth, ULONG viewHeight);
ScreenImage smoothScaled(const ScreenImage &source, ULONG viewWidth, ULONG viewHeight);

// findPicture, with each colour component allowed to differ by tolerance.
Placement findPictureNear(const ScreenImage &outer, const ScreenImage &inner, ULONG x0, ULONG y0, ULONG x1, ULONG y1,
                          ULONG tolerance);
