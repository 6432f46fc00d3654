#include "display/display.h"
#include "render/render.h"

// Until a display is open there is nothing to render to.
void renderRect(Display *, LONG, LONG, LONG, LONG) {}
void fillDisplayRect(Display *, LONG, LONG, LONG, LONG, ULONG) {}
void copyDisplayRect(Display *, LONG, LONG, LONG, LONG, LONG, LONG) {}
