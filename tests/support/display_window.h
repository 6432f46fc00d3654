// A true-colour window for a client context's display, shown 1:1 at the
// framebuffer's size, so a test sees what a user would: everything the
// decoders handed to the renderer, with the local cursor drawn over it.
#pragma once

#include <gtest/gtest.h>

#include "platform/exec_types.h"
#include "platform/graphics.h"

struct Display;

class DisplayWindow {
public:
    // Takes over display's render state for the size its framebuffer has now.
    explicit DisplayWindow(Display *display);
    ~DisplayWindow();
    DisplayWindow(const DisplayWindow &) = delete;
    DisplayWindow &operator=(const DisplayWindow &) = delete;

    bool ready() const { return ready_; }
    ULONG shown(LONG x, LONG y) const { return bitMapColour(bitMap_, x, y); }

private:
    Display *display_;
    BitMap *bitMap_ = nullptr;
    RastPort rastPort_{};
    bool ready_ = false;
};

// The window shows every framebuffer pixel, except where the cursor is drawn:
// there its opaque pixels show the cursor's picture.
::testing::AssertionResult showsFramebufferAndCursor(const DisplayWindow &window, const Display &display);
