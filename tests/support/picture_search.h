// Finding a server's screen inside a picture of what the user sees (a
// window snapshot, the whole host screen).
#pragma once

#include <string>

#include "support/xwd_screen.h"

// A binary PPM (P6, maximum 255) read into a picture; !ok() when unreadable.
ScreenImage readPpm(const std::string &file);

// Where the picture's area is, in the outer picture.
struct Placement {
    bool found = false;
    ULONG x = 0, y = 0;
};

// Looks for inner inside outer with its top left corner in the box
// (x0..x1, y0..y1), pixel for pixel, except for the skipped square of the
// inner picture (where a locally drawn cursor may cover the screen);
// skipSize 0 compares everything.
Placement findPicture(const ScreenImage &outer, const ScreenImage &inner, ULONG x0, ULONG y0, ULONG x1, ULONG y1,
                      ULONG skipX = 0, ULONG skipY = 0, ULONG skipSize = 0);

// The newest snapshot file in folder whose name contains titlePart, or "".
std::string newestSnapshot(const std::string &folder, const std::string &titlePart);
