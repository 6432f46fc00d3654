// Finding and opening the face behind a font name, shared by OpenFont and
// OpenDiskFont.
#pragma once

#include "graphics.h"

// The face for the name ("topaz" and "topaz.font" give the default monospace
// face), as a new font record; none when no face file opens.
TextFont *openFontFace(const TextAttr *textAttr);
