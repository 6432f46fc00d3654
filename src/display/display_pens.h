// Pens of a colour-mapped display: one shared pen for each colour-table entry,
// obtained exactly, so that the renderers can map indices through penTable.
#pragma once

struct Display;

// Gives back every pen of penTable to the window screen's colour map.
void releaseDisplayPens(Display *display);
// Releases, then on a colour-mapped screen (not through the overlay) obtains
// a pen for every colour of the framebuffer's table; all or none.
void loadDisplayPens(Display *display);
