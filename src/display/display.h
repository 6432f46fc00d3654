// The display record: the viewer's window or own screen with its framebuffer,
// colour table, cursor and render state. Each part adds the fields it owns.
#pragma once

#include "decode/framebuffer.h"

struct Display {
    Framebuffer framebuffer;
};
