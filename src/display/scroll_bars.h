// The scroll-bar set of a window display: two proportional scrollers and four
// arrow buttons in the window's right and bottom borders, placed relative to
// those edges so that the set follows every resize without being rebuilt.
#pragma once

#include "platform/boopsi.h"

enum ScrollGadgetId : UWORD {
    kVerticalScrollerId = 100,
    kHorizontalScrollerId = 101,
    kUpArrowId = 102,
    kDownArrowId = 103,
    kLeftArrowId = 104,
    kRightArrowId = 105,
};

struct ScrollBars {
    Gadget *first;  // as added to the window
    Object *upImage, *downImage, *leftImage, *rightImage;
    Object *vertical;    // PGA_Top is viewY
    Object *horizontal;  // PGA_Top is viewX
    Object *up, *down, *left, *right;
    LONG count;  // gadgets in the window's list, 6 once complete
};
