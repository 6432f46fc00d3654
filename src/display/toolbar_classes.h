// The toolbar's two private classes: a button (a buttongclass) that makes
// its own picture, and the picture (an imageclass) drawing a CHK8 image
// centred in a raised frame, recessed while pressed.
#pragma once

#include "display/gadget_layer.h"

// Attributes of both classes, given at creation.
constexpr ULONG TBIA_Image = TAG_USER + 1;        // a CHK8 block
constexpr ULONG TBIA_ColourTable = TAG_USER + 2;  // one 0x00RRGGBB word per colour index
constexpr ULONG TBIA_Pens = TAG_USER + 3;         // one word per colour index, the screen pen in its low byte

// The button class, with the image class in its cl_UserData; none on failure.
Class *makeToolbarClasses();
void freeToolbarClasses(Class *buttonClass);

// One record and the end; the shell makes it at start-up.
extern ClassRecord toolbarClassTable[];
