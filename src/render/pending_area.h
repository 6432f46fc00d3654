// What a FramebufferUpdate has changed and the display does not show yet, in
// framebuffer coordinates: boxes noted while the update is taken in and drawn
// together at its end, so that the host shows each update once and whole.
//
// Decoders hand their changes over in the order they decode them: tiles
// along a row, then the next row, or a band under a band. A box that lines up
// with the one before it (same rows and touching, or same columns and
// touching) is joined to it, one that holds the one before replaces it, one
// inside it adds nothing; a box noted past the room there is joins the box
// it grows least.
#pragma once

#include "platform/exec_types.h"

struct PendingBox {
    LONG x, y, width, height;
};

constexpr ULONG kPendingBoxes = 64;

struct PendingArea {
    UWORD open;  // an update is being taken in: changes wait here
    ULONG count;
    PendingBox boxes[kPendingBoxes];
};

// Notes a box (nothing for an empty one).
void notePending(PendingArea *area, LONG x, LONG y, LONG width, LONG height);
// True when some noted box shares a pixel with the given one.
[[nodiscard]] bool pendingMeets(const PendingArea *area, LONG x, LONG y, LONG width, LONG height);
// Takes the noted boxes that share a pixel with the given one out into taken;
// how many there were.
ULONG takePendingMeeting(PendingArea *area, LONG x, LONG y, LONG width, LONG height,
                         PendingBox taken[kPendingBoxes]);
