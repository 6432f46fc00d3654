// The mouse pointer's look over the visible area.
#pragma once

#include "platform/exec_types.h"

struct Display;

enum PointerState : LONG { kPointerSystem = 0, kPointerInvisible = 1, kPointerViewOnly = 2 };

// Shows the pointer of state while (x, y), in window coordinates, lies in the
// visible area, and the system pointer outside it; force sets the sprite even
// when it is already the one shown.
void setPointerState(Display *display, LONG state, LONG x, LONG y, bool force);
