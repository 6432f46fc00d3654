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

// A window's opening parameters; icons of drawers keep one for the drawer's window.
struct Screen;
struct BitMap;

struct NewWindow {
    WORD LeftEdge;
    WORD TopEdge;
    WORD Width;
    WORD Height;
    UBYTE DetailPen;
    UBYTE BlockPen;
    ULONG IDCMPFlags;
    ULONG Flags;
    Gadget *FirstGadget;
    Image *CheckMark;
    UBYTE *Title;
    struct Screen *Screen;
    struct BitMap *BitMap;
    WORD MinWidth;
    WORD MinHeight;
    UWORD MaxWidth;
    UWORD MaxHeight;
    UWORD Type;
};

constexpr UWORD GFLG_GADGHCOMP = 0x0000;
constexpr UWORD GFLG_GADGBACKFILL = 0x0001;
constexpr UWORD GFLG_GADGHIMAGE = 0x0002;
constexpr UWORD GFLG_GADGIMAGE = 0x0004;
constexpr UWORD GACT_RELVERIFY = 0x0001;
constexpr UWORD GACT_IMMEDIATE = 0x0002;
constexpr UWORD GTYP_BOOLGADGET = 0x0001;

// Flashes or beeps screen; with none, every screen.
void DisplayBeep(struct Screen *screen);
