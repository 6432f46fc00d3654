// intuition: the records shared with other libraries (icons carry a gadget
// and its images).
#pragma once

#include "exec.h"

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

// --- IDCMP: what a window reports on its port ---------------------------------
struct Window;

constexpr ULONG IDCMP_SIZEVERIFY = 0x00000001UL;
constexpr ULONG IDCMP_NEWSIZE = 0x00000002UL;
constexpr ULONG IDCMP_REFRESHWINDOW = 0x00000004UL;
constexpr ULONG IDCMP_MOUSEBUTTONS = 0x00000008UL;
constexpr ULONG IDCMP_MOUSEMOVE = 0x00000010UL;
constexpr ULONG IDCMP_GADGETDOWN = 0x00000020UL;
constexpr ULONG IDCMP_GADGETUP = 0x00000040UL;
constexpr ULONG IDCMP_MENUPICK = 0x00000100UL;
constexpr ULONG IDCMP_CLOSEWINDOW = 0x00000200UL;
constexpr ULONG IDCMP_RAWKEY = 0x00000400UL;
constexpr ULONG IDCMP_ACTIVEWINDOW = 0x00040000UL;
constexpr ULONG IDCMP_INACTIVEWINDOW = 0x00080000UL;
constexpr ULONG IDCMP_VANILLAKEY = 0x00200000UL;
constexpr ULONG IDCMP_INTUITICKS = 0x00400000UL;
constexpr ULONG IDCMP_IDCMPUPDATE = 0x00800000UL;
constexpr ULONG IDCMP_CHANGEWINDOW = 0x02000000UL;
constexpr ULONG IDCMP_GADGETHELP = 0x04000000UL;

// Mouse button codes of IDCMP_MOUSEBUTTONS; a release has bit 7 set.
constexpr UWORD IECODE_UP_PREFIX = 0x80;
constexpr UWORD SELECTDOWN = 0x68;
constexpr UWORD SELECTUP = 0xE8;
constexpr UWORD MENUDOWN = 0x69;
constexpr UWORD MENUUP = 0xE9;
constexpr UWORD MIDDLEDOWN = 0x6A;
constexpr UWORD MIDDLEUP = 0xEA;
// The wheel reaches windows as raw keys.
constexpr UWORD RAWKEY_NM_WHEEL_UP = 0x7A;
constexpr UWORD RAWKEY_NM_WHEEL_DOWN = 0x7B;

constexpr UWORD IEQUALIFIER_LSHIFT = 0x0001;
constexpr UWORD IEQUALIFIER_RSHIFT = 0x0002;
constexpr UWORD IEQUALIFIER_CAPSLOCK = 0x0004;
constexpr UWORD IEQUALIFIER_CONTROL = 0x0008;
constexpr UWORD IEQUALIFIER_LALT = 0x0010;
constexpr UWORD IEQUALIFIER_RALT = 0x0020;
constexpr UWORD IEQUALIFIER_LCOMMAND = 0x0040;
constexpr UWORD IEQUALIFIER_RCOMMAND = 0x0080;
constexpr UWORD IEQUALIFIER_NUMERICPAD = 0x0100;
constexpr UWORD IEQUALIFIER_REPEAT = 0x0200;
constexpr UWORD IEQUALIFIER_LEFTBUTTON = 0x4000;
constexpr UWORD IEQUALIFIER_MIDBUTTON = 0x1000;
constexpr UWORD IEQUALIFIER_RBUTTON = 0x2000;

struct IntuiMessage {
    Message ExecMessage;
    ULONG Class;
    UWORD Code;
    UWORD Qualifier;
    APTR IAddress;       // the gadget, or for raw keys the previous-key (dead key) context
    WORD MouseX;         // relative to the window's top left corner
    WORD MouseY;
    ULONG Seconds;
    ULONG Micros;
    Window *IDCMPWindow;
    IntuiMessage *SpecialLink;
};
