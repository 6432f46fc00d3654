// What gadtools keeps behind its gadgets: each one is an object of our
// private class (on gadgetclass), whose instance data is this record.
#pragma once

#include "boopsi_private.h"
#include "gadtools.h"

struct VisualInfo {
    Screen *screen;
    DrawInfo *drawInfo;
};

struct GadToolsData {
    ULONG kind;
    VisualInfo *visualInfo;
    // The label and where it goes.
    STRPTR label;  // our copy
    TextFont *font;  // none: the screen's
    ULONG placement;
    // TEXT_KIND and NUMBER_KIND.
    CONST_STRPTR text;  // what is shown; our copy when ownText is set
    STRPTR ownText;
    LONG number;
    ULONG justification;
    UBYTE frontPen, backPen;
    bool border, clipped;
    // CHECKBOX_KIND: GFLG_SELECTED is the state. CYCLE_KIND:
    CONST_STRPTR *labels;
    LONG active, labelCount;
    // STRING_KIND and INTEGER_KIND: the StringInfo is the gadget's SpecialInfo.
    StringInfo stringInfo;
    bool editing;
};

// The class behind every gadtools gadget; made on first use.
Class *gadToolsClass();
GadToolsData *gadToolsData(Gadget *gadget);  // none for a gadget not ours
// Kind-specific attributes at creation and with GT_SetGadgetAttrsA.
void setGadToolsAttrs(Gadget *gadget, GadToolsData *data, const TagItem *tags, bool creating);
// Editing of the text kinds: a key (raw code) to the active field; GMR_ code.
IPTR editString(Gadget *gadget, GadToolsData *data, const InputEvent *event, LONG *termination);
void setStringText(GadToolsData *data, CONST_STRPTR text);
