// intuition: the records shared with other libraries (icons carry a gadget
// and its images).
#pragma once

#include "exec_types.h"

struct Image {
    WORD LeftEdge;
    WORD TopEdge;
    WORD Width;
    WORD Height;
    WORD Depth;
    UWORD *ImageData;  // Depth planes of Height rows of ((Width + 15) / 16) words
    UBYTE PlanePick;
    UBYTE PlaneOnOff;
    Image *NextImage;
};

struct Gadget {
    Gadget *NextGadget;
    WORD LeftEdge;
    WORD TopEdge;
    WORD Width;
    WORD Height;
    UWORD Flags;
    UWORD Activation;
    UWORD GadgetType;
    APTR GadgetRender;
    APTR SelectRender;
    APTR GadgetText;
    LONG MutualExclude;
    APTR SpecialInfo;
    UWORD GadgetID;
    APTR UserData;
};

constexpr UWORD GFLG_GADGHCOMP = 0x0000;
constexpr UWORD GFLG_GADGHIMAGE = 0x0002;
constexpr UWORD GFLG_GADGIMAGE = 0x0004;
constexpr UWORD GACT_RELVERIFY = 0x0001;
constexpr UWORD GACT_IMMEDIATE = 0x0002;
constexpr UWORD GTYP_BOOLGADGET = 0x0001;
