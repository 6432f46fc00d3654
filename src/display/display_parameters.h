// What an opening or a reconfiguration keeps in the record for the next one.
#pragma once

#include "display/display.h"

inline void storeDisplayParameters(Display *display, bool scale, bool smooth, LONG overlayThreshold, bool toolbar,
                                   bool screenBar, ULONG modeId, ULONG depth) {
    display->scale = scale ? 1 : 0;
    display->smooth = smooth ? 1 : 0;
    display->overlayThreshold = overlayThreshold;
    display->toolbar = toolbar ? 1 : 0;
    display->screenBar = screenBar ? 1 : 0;
    display->modeId = modeId;
    display->depth = depth;
}
