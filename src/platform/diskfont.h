// diskfont: fonts from the font folders, by name.
#pragma once

#include "graphics.h"

// The named font at the height asked for; none when no face can be opened.
TextFont *OpenDiskFont(const TextAttr *textAttr);
