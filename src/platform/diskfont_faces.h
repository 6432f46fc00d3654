// Finding and opening the face behind a font name, shared by OpenFont and
// OpenDiskFont.
#pragma once

#include "graphics.h"

// What a TextAttr's height means to the one who asks. OpenDiskFont takes an
// Amiga size, which is made bigger for this host's screen; OpenFont is also
// given back the height of a font already open (a TextAttr filled from an
// open font, or a screen's font), which must give that same font again and
// not be made bigger once more.
enum class AskedHeight { amigaSize, shownOrAmigaSize };

// The face for the name ("topaz", the system font, gives the desktop's own
// face), as a new font record; none when no face file opens.
TextFont *openFontFace(const TextAttr *textAttr, AskedHeight asked);
