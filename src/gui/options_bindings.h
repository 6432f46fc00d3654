// Which gadget of the options window shows which option, and in what form:
// the values go between the gadgets and the edit copies by the option rows.
#pragma once

#include "gui/options_window.h"

// Every bound gadget from the edit copies.
void showBoundValues(OptionsWindow *record);
// A bound gadget the user changed, into the edit copies (and its dependent
// gadgets enabled or not); false when id is no bound gadget.
bool takeBoundGadget(OptionsWindow *record, UWORD id);
// A bound slider dragged to level; false when gadget is none.
bool takeBoundSlider(OptionsWindow *record, const Gadget *gadget, UWORD level);
