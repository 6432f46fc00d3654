// Where a window display opens on the default public screen, and how big.
#pragma once

#include "platform/exec_types.h"

struct ScreenMetrics {
    LONG width, height;
    LONG barHeight;  // the title bar and the line under it
    LONG borderLeft, borderTop, borderRight, borderBottom;  // of a window with a title bar
};

// The default public screen's; a bar of 11 and nothing else when it cannot be locked.
ScreenMetrics defaultScreenMetrics();

struct WindowBox {
    LONG left, top;
    LONG innerWidth, innerHeight;  // the toolbar included
};

struct WindowBoxRequest {
    LONG savedLeft, savedTop, savedWidth, savedHeight;  // -1 not given
    LONG framebufferWidth, framebufferHeight;
    bool scale, toolbar;
    LONG toolbarWidth, toolbarHeight;
};

// The saved box, cut to the framebuffer unless scaling (the framebuffer's
// size where not given), at least as wide as the toolbar; centred on the
// screen, frame included, where no position was given.
WindowBox computeWindowBox(const ScreenMetrics &screen, const WindowBoxRequest &request);
