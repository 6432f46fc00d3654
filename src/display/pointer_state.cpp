#include "display/pointer_state.h"

// The sprites come with the viewport's window; until then the pointer keeps
// the look the window gives it.
void setPointerState(Display *display, LONG state, LONG x, LONG y, bool force) {}
