// Which renderer brings the framebuffer into the visible area.
#pragma once

#include "platform/exec_types.h"

struct RenderModeInputs {
    LONG kind;  // DisplayRecordKind
    LONG viewWidth, viewHeight;
    LONG framebufferWidth, framebufferHeight;
    bool scale, smooth;
    LONG overlayThreshold;  // percent; below 0 never
};

// None for a closed display or an empty visible area; direct unless scaling
// to another size; then the overlay when the visible area reaches the
// threshold's share of the framebuffer, else scaled or smooth.
LONG pickRenderMode(const RenderModeInputs &inputs);

// The threshold test alone: at 100 % and above the visible area must reach
// that share in both directions; below 100 % it must exceed it.
bool overlayThresholdMet(LONG viewWidth, LONG viewHeight, LONG framebufferWidth, LONG framebufferHeight,
                         LONG threshold);
