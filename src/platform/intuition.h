// intuition: the records shared with other libraries (icons carry a gadget
// and its images).
#pragma once

#include "exec.h"
#include "graphics.h"
#include "utility.h"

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
    // What the extended gadget adds; every gadget here has it.
    ULONG MoreFlags;
};

constexpr ULONG GMORE_GADGETHELP = 0x00000002UL;  // gadget help reports this gadget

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
constexpr UWORD GACT_FOLLOWMOUSE = 0x0008;  // moves while active are reported too
constexpr UWORD GTYP_BOOLGADGET = 0x0001;
constexpr UWORD GTYP_STRGADGET = 0x0004;
constexpr UWORD GACT_LONGINT = 0x0800;

// A text field's contents and editing state (a string gadget's SpecialInfo).
struct StringInfo {
    STRPTR Buffer;      // MaxChars bytes, terminated
    STRPTR UndoBuffer;
    WORD BufferPos;     // the cursor
    WORD MaxChars;      // the buffer's size, the terminator included
    WORD DispPos;       // the first character shown
    WORD UndoPos;
    WORD NumChars;
    WORD DispCount;
    WORD CLeft, CTop;
    APTR Extension;
    LONG LongInt;       // an integer field's value
    APTR AltKeyMap;
};

// A text field's edit hook: called (Hook with the SGWork as object and a
// ULONG command as message) with SGH_KEY for every key and SGH_CLICK for every
// press in the field, after intuition made its edit in the work buffer. The
// hook may change the work buffer, the cursor, the count, the code that ends
// the field and the actions; without SGA_USE the edit is dropped.
struct InputEvent;
struct GadgetInfo;
struct Hook;

struct StringExtend {  // a string gadget's StringInfo.Extension
    TextFont *Font;
    UBYTE Pens[2], ActivePens[2];
    ULONG InitialModes;
    Hook *EditHook;
    STRPTR WorkBuffer;
    ULONG Reserved[4];
};

struct SGWork {
    struct Gadget *Gadget;
    struct StringInfo *StringInfo;
    STRPTR WorkBuffer;  // the text after the edit
    STRPTR PrevBuffer;  // the text before it
    ULONG Modes;        // SGM_
    InputEvent *IEvent;
    UWORD Code;  // the character typed; what ends the field is reported as GADGETUP's Code
    WORD BufferPos, NumChars;
    ULONG Actions;  // SGA_
    LONG LongInt;
    struct GadgetInfo *GadgetInfo;
    UWORD EditOp;  // EO_
};

constexpr ULONG SGH_KEY = 1;
constexpr ULONG SGH_CLICK = 2;

constexpr UWORD EO_NOOP = 0x0001;  // a key the field has no use for (cursor up and down, Escape)
constexpr UWORD EO_DELBACKWARD = 0x0002;
constexpr UWORD EO_DELFORWARD = 0x0003;
constexpr UWORD EO_MOVECURSOR = 0x0004;
constexpr UWORD EO_ENTER = 0x0005;
constexpr UWORD EO_RESET = 0x0006;
constexpr UWORD EO_REPLACECHAR = 0x0007;
constexpr UWORD EO_INSERTCHAR = 0x0008;
constexpr UWORD EO_BADFORMAT = 0x0009;
constexpr UWORD EO_BIGCHANGE = 0x000A;
constexpr UWORD EO_UNDO = 0x000B;
constexpr UWORD EO_CLEAR = 0x000C;
constexpr UWORD EO_SPECIAL = 0x000D;

constexpr ULONG SGM_REPLACE = 0x00000001UL;
constexpr ULONG SGM_FIXEDFIELD = 0x00000002UL;
constexpr ULONG SGM_NOFILTER = 0x00000004UL;

constexpr ULONG SGA_USE = 0x00000001UL;  // take the work buffer
constexpr ULONG SGA_END = 0x00000002UL;  // end the field (GADGETUP, Code = the SGWork's Code)
constexpr ULONG SGA_BEEP = 0x00000004UL;
constexpr ULONG SGA_REUSE = 0x00000008UL;
constexpr ULONG SGA_REDISPLAY = 0x00000010UL;
constexpr ULONG SGA_NEXTACTIVE = 0x00000020UL;  // and go on to the next field of the Tab cycle
constexpr ULONG SGA_PREVACTIVE = 0x00000040UL;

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

#include "intuition_qualifiers.h"  // IEQUALIFIER_: what is held down with an event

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

constexpr ULONG IDCMP_REQSET = 0x00000080UL;
constexpr ULONG IDCMP_MENUVERIFY = 0x00002000UL;
constexpr ULONG IDCMP_DISKINSERTED = 0x00008000UL;

// --- screens ------------------------------------------------------------------
struct Window;
struct Layer;

// The layers of a screen, one per window, front to back through their links.
struct Layer_Info {
    Layer *top_layer;  // the frontmost
};

struct Layer {
    Layer *front;
    Layer *back;
    struct Window *Window;
};

struct ViewPort {
    struct ColorMap *ColorMap;
};

struct Screen {
    Screen *NextScreen;
    Window *FirstWindow;
    WORD LeftEdge, TopEdge;
    WORD Width, Height;
    WORD MouseY, MouseX;
    UWORD Flags;
    UBYTE *Title;         // the title shown now
    UBYTE *DefaultTitle;  // the title of the screen itself
    BYTE BarHeight, BarVBorder, BarHBorder, MenuVBorder, MenuHBorder;
    BYTE WBorTop, WBorLeft, WBorRight, WBorBottom;
    TextAttr *Font;
    struct ViewPort ViewPort;
    struct RastPort RastPort;
    struct BitMap *BitMap;  // the same as RastPort.BitMap
    struct Layer_Info LayerInfo;
    APTR UserData;
};

constexpr UWORD WBENCHSCREEN = 0x0001;
constexpr UWORD PUBLICSCREEN = 0x0002;
constexpr UWORD CUSTOMSCREEN = 0x000F;
constexpr UWORD SHOWTITLE = 0x0010;

constexpr ULONG SA_Dummy = TAG_USER + 32;
constexpr ULONG SA_Left = SA_Dummy + 0x0001;
constexpr ULONG SA_Top = SA_Dummy + 0x0002;
constexpr ULONG SA_Width = SA_Dummy + 0x0003;
constexpr ULONG SA_Height = SA_Dummy + 0x0004;
constexpr ULONG SA_Depth = SA_Dummy + 0x0005;
constexpr ULONG SA_DetailPen = SA_Dummy + 0x0006;
constexpr ULONG SA_BlockPen = SA_Dummy + 0x0007;
constexpr ULONG SA_Title = SA_Dummy + 0x0008;
constexpr ULONG SA_Colors = SA_Dummy + 0x0009;
constexpr ULONG SA_ErrorCode = SA_Dummy + 0x000A;
constexpr ULONG SA_Font = SA_Dummy + 0x000B;
constexpr ULONG SA_SysFont = SA_Dummy + 0x000C;
constexpr ULONG SA_Type = SA_Dummy + 0x000D;
constexpr ULONG SA_BitMap = SA_Dummy + 0x000E;
constexpr ULONG SA_PubName = SA_Dummy + 0x000F;
constexpr ULONG SA_PubSig = SA_Dummy + 0x0010;
constexpr ULONG SA_PubTask = SA_Dummy + 0x0011;
constexpr ULONG SA_DisplayID = SA_Dummy + 0x0012;
constexpr ULONG SA_DClip = SA_Dummy + 0x0013;
constexpr ULONG SA_Overscan = SA_Dummy + 0x0014;
constexpr ULONG SA_ShowTitle = SA_Dummy + 0x0016;
constexpr ULONG SA_Behind = SA_Dummy + 0x0017;
constexpr ULONG SA_Quiet = SA_Dummy + 0x0018;
constexpr ULONG SA_AutoScroll = SA_Dummy + 0x0019;
constexpr ULONG SA_Pens = SA_Dummy + 0x001A;
constexpr ULONG SA_FullPalette = SA_Dummy + 0x001B;
constexpr ULONG SA_Draggable = SA_Dummy + 0x001D;
constexpr ULONG SA_Exclusive = SA_Dummy + 0x001E;
constexpr ULONG SA_SharePens = SA_Dummy + 0x001F;
constexpr ULONG SA_Interleaved = SA_Dummy + 0x0022;
constexpr ULONG SA_LikeWorkbench = SA_Dummy + 0x0027;

constexpr ULONG OSCAN_TEXT = 1;

// Why a screen did not open (SA_ErrorCode).
constexpr ULONG OSERR_NOMONITOR = 1;
constexpr ULONG OSERR_NOCHIPS = 2;
constexpr ULONG OSERR_NOMEM = 3;
constexpr ULONG OSERR_NOCHIPMEM = 4;
constexpr ULONG OSERR_PUBNOTUNIQUE = 5;
constexpr ULONG OSERR_UNKNOWNMODE = 6;
constexpr ULONG OSERR_TOODEEP = 7;
constexpr ULONG OSERR_ATTACHFAIL = 8;
constexpr ULONG OSERR_NOTAVAILABLE = 9;

Screen *OpenScreenTagList(const NewWindow *unused, const TagItem *tags);
// False while windows of other programs are still open on it (never here:
// every window is ours, and the program closes its own first).
BOOL CloseScreen(Screen *screen);

// Public screens. LockPubScreen(nullptr) is the default one, the host desktop.
struct PubScreenNode {
    Node psn_Node;  // ln_Name is the public name
    Screen *psn_Screen;
    UWORD psn_Flags;
    WORD psn_VisitorCount;
};

constexpr UWORD PSNF_PRIVATE = 0x0001;

Screen *LockPubScreen(CONST_STRPTR name);
void UnlockPubScreen(CONST_STRPTR name, Screen *screen);
// The list of PubScreenNodes; the head of the list is the default screen.
List *LockPubScreenList();
void UnlockPubScreenList();
// The old flags; the name is that of the screen's SA_PubName.
UWORD PubScreenStatus(Screen *screen, UWORD statusFlags);

// --- windows ------------------------------------------------------------------
struct Window {
    Window *NextWindow;
    WORD LeftEdge, TopEdge;
    WORD Width, Height;
    WORD MouseY, MouseX;
    WORD MinWidth, MinHeight;
    UWORD MaxWidth, MaxHeight;
    ULONG Flags;
    APTR MenuStrip;
    UBYTE *Title;
    APTR FirstRequest, DMRequest;
    WORD ReqCount;
    Screen *WScreen;
    RastPort *RPort;
    BYTE BorderLeft, BorderTop, BorderRight, BorderBottom;
    RastPort *BorderRPort;
    Gadget *FirstGadget;
    Window *Parent, *Descendant;
    UWORD *Pointer;
    BYTE PtrHeight, PtrWidth, XOffset, YOffset;
    ULONG IDCMPFlags;
    MsgPort *UserPort;
    MsgPort *WindowPort;
    IntuiMessage *MessageKey;
    UBYTE DetailPen, BlockPen;
    Image *CheckMark;
    UBYTE *ScreenTitle;
    WORD GZZMouseX, GZZMouseY, GZZWidth, GZZHeight;
    UBYTE *ExtData;
    BYTE *UserData;
    Layer *WLayer;
    TextFont *IFont;
    ULONG MoreFlags;
};

constexpr ULONG WFLG_SIZEGADGET = 0x00000001UL;
constexpr ULONG WFLG_DRAGBAR = 0x00000002UL;
constexpr ULONG WFLG_DEPTHGADGET = 0x00000004UL;
constexpr ULONG WFLG_CLOSEGADGET = 0x00000008UL;
constexpr ULONG WFLG_SIZEBRIGHT = 0x00000010UL;
constexpr ULONG WFLG_SIZEBBOTTOM = 0x00000020UL;
constexpr ULONG WFLG_SMART_REFRESH = 0x00000000UL;
constexpr ULONG WFLG_SIMPLE_REFRESH = 0x00000040UL;
constexpr ULONG WFLG_SUPER_BITMAP = 0x00000080UL;
constexpr ULONG WFLG_BACKDROP = 0x00000100UL;
constexpr ULONG WFLG_REPORTMOUSE = 0x00000200UL;
constexpr ULONG WFLG_GIMMEZEROZERO = 0x00000400UL;
constexpr ULONG WFLG_BORDERLESS = 0x00000800UL;
constexpr ULONG WFLG_ACTIVATE = 0x00001000UL;
constexpr ULONG WFLG_WINDOWACTIVE = 0x00002000UL;
constexpr ULONG WFLG_RMBTRAP = 0x00010000UL;
constexpr ULONG WFLG_NOCAREREFRESH = 0x00020000UL;
constexpr ULONG WFLG_NEWLOOKMENUS = 0x00200000UL;

constexpr ULONG WA_Dummy = TAG_USER + 99;
constexpr ULONG WA_Left = WA_Dummy + 0x01;
constexpr ULONG WA_Top = WA_Dummy + 0x02;
constexpr ULONG WA_Width = WA_Dummy + 0x03;
constexpr ULONG WA_Height = WA_Dummy + 0x04;
constexpr ULONG WA_DetailPen = WA_Dummy + 0x05;
constexpr ULONG WA_BlockPen = WA_Dummy + 0x06;
constexpr ULONG WA_IDCMP = WA_Dummy + 0x07;
constexpr ULONG WA_Flags = WA_Dummy + 0x08;
constexpr ULONG WA_Gadgets = WA_Dummy + 0x09;
constexpr ULONG WA_Checkmark = WA_Dummy + 0x0A;
constexpr ULONG WA_Title = WA_Dummy + 0x0B;
constexpr ULONG WA_ScreenTitle = WA_Dummy + 0x0C;
constexpr ULONG WA_CustomScreen = WA_Dummy + 0x0D;
constexpr ULONG WA_SuperBitMap = WA_Dummy + 0x0E;
constexpr ULONG WA_MinWidth = WA_Dummy + 0x0F;
constexpr ULONG WA_MinHeight = WA_Dummy + 0x10;
constexpr ULONG WA_MaxWidth = WA_Dummy + 0x11;
constexpr ULONG WA_MaxHeight = WA_Dummy + 0x12;
constexpr ULONG WA_InnerWidth = WA_Dummy + 0x13;
constexpr ULONG WA_InnerHeight = WA_Dummy + 0x14;
constexpr ULONG WA_PubScreenName = WA_Dummy + 0x15;
constexpr ULONG WA_PubScreen = WA_Dummy + 0x16;
constexpr ULONG WA_PubScreenFallBack = WA_Dummy + 0x17;
constexpr ULONG WA_Zoom = WA_Dummy + 0x1D;
constexpr ULONG WA_SizeGadget = WA_Dummy + 0x1E;
constexpr ULONG WA_DragBar = WA_Dummy + 0x1F;
constexpr ULONG WA_DepthGadget = WA_Dummy + 0x20;
constexpr ULONG WA_CloseGadget = WA_Dummy + 0x21;
constexpr ULONG WA_Backdrop = WA_Dummy + 0x22;
constexpr ULONG WA_ReportMouse = WA_Dummy + 0x23;
constexpr ULONG WA_NoCareRefresh = WA_Dummy + 0x24;
constexpr ULONG WA_Borderless = WA_Dummy + 0x25;
constexpr ULONG WA_Activate = WA_Dummy + 0x26;
constexpr ULONG WA_RMBTrap = WA_Dummy + 0x27;
constexpr ULONG WA_SimpleRefresh = WA_Dummy + 0x29;
constexpr ULONG WA_SmartRefresh = WA_Dummy + 0x2A;
constexpr ULONG WA_SizeBRight = WA_Dummy + 0x2B;
constexpr ULONG WA_SizeBBottom = WA_Dummy + 0x2C;
constexpr ULONG WA_AutoAdjust = WA_Dummy + 0x2D;
constexpr ULONG WA_GimmeZeroZero = WA_Dummy + 0x2E;
constexpr ULONG WA_NewLookMenus = WA_Dummy + 0x30;
constexpr ULONG WA_BackFill = WA_Dummy + 0x31;
constexpr ULONG WA_UserPort = WA_Dummy + 0x36;

// WA_BackFill: leave the window's inside as drawn.
#define LAYERS_NOBACKFILL (reinterpret_cast<Hook *>(uintptr_t{1}))

// The window's frame (and the window, with no frame) sits in the bitmap as
// the window's RastPort sees it: (0, 0) is the top left corner of the frame.
Window *OpenWindowTagList(const NewWindow *newWindow, const TagItem *tags);
// Replies every message of the window still queued on its port first; a port
// given with WA_UserPort stays, one the window made goes with it.
void CloseWindow(Window *window);
// Changes what the window reports. A window without a port gets one made
// for it (flags nonzero) or loses it (flags 0, its port only).
BOOL ModifyIDCMP(Window *window, ULONG flags);
// (UBYTE *)~0 keeps a title, nullptr blanks it.
void SetWindowTitles(Window *window, CONST_STRPTR windowTitle, CONST_STRPTR screenTitle);
// Outer sizes; 0 keeps a limit; the maxima are unsigned, so -1 means no limit.
BOOL WindowLimits(Window *window, LONG minWidth, LONG minHeight, ULONG maxWidth, ULONG maxHeight);
// Outer box; reported with IDCMP_NEWSIZE (and IDCMP_CHANGEWINDOW) once done.
void ChangeWindowBox(Window *window, LONG left, LONG top, LONG width, LONG height);
void MoveWindow(Window *window, LONG dx, LONG dy);
void ActivateWindow(Window *window);
// Makes a text field of the window the one taking the keys, as a click in
// it would; FALSE for a gadget that is not a field, disabled or not in an
// open window.
BOOL ActivateGadget(Gadget *gadget, Window *window, void *requester);
// Whether two clicks, at the times of their messages, make a double click.
BOOL DoubleClick(ULONG startSeconds, ULONG startMicros, ULONG seconds, ULONG micros);
void WindowToFront(Window *window);
void WindowToBack(Window *window);
void RefreshWindowFrame(Window *window);
// Host side: the boxes (rastport coordinates) shown in the window or own
// screen that draws through the rastport, now and in one go, with whatever
// else was drawn there since it was last shown; on the Amiga drawing shows
// as it is done. Who drew the boxes held its bitmap's damage meanwhile
// (holdBitMapDamage). Nothing for a rastport of neither.
void showRastPortBoxes(RastPort *rastPort, const DamageBox *boxes, ULONG count);

// Gadget help: with it on, IDCMP_GADGETHELP reports each gadget the pointer
// comes to rest on (IAddress the gadget, Code its ID), the window itself
// where no gadget is, or none outside the window.
constexpr ULONG HC_GADGETHELP = 1;
void HelpControl(Window *window, ULONG flags);

// Gadgets in a window's list; the position of the first one (-1 the end).
UWORD AddGList(Window *window, Gadget *gadget, UWORD position, WORD count, void *requester);
UWORD RemoveGList(Window *window, Gadget *gadget, WORD count);

// Gadget flags for boxes relative to the window's right and bottom edges.
constexpr UWORD GFLG_RELBOTTOM = 0x0008;
constexpr UWORD GFLG_RELRIGHT = 0x0010;
constexpr UWORD GFLG_RELWIDTH = 0x0020;
constexpr UWORD GFLG_RELHEIGHT = 0x0040;
constexpr UWORD GFLG_SELECTED = 0x0080;
constexpr UWORD GFLG_DISABLED = 0x0100;
constexpr UWORD GFLG_TABCYCLE = 0x0200;  // Tab and Shift-Tab go from it to the next field and back
constexpr UWORD GFLG_STRINGEXTEND = 0x0400;

// A sprite of two planes: height rows of (plane 0, plane 1) words after two
// words of control data, and two words at the end; colours 1 to 3 of the
// pointer are a dark red, black and a light peach. Height 0 hides the pointer.
void SetPointer(Window *window, UWORD *pointer, LONG height, LONG width, LONG xOffset, LONG yOffset);
void ClearPointer(Window *window);

struct DrawInfo;

// Draws a chain of images (planar data, or image objects in their normal
// state) with (left, top) added to each image's corner.
void DrawImage(RastPort *rastPort, Image *image, LONG left, LONG top);
void DrawImageState(RastPort *rastPort, Image *image, LONG left, LONG top, ULONG state, DrawInfo *drawInfo);

// Gadgets drawn again in the window: count gadgets from gadget (-1 all the rest).
void RefreshGList(Gadget *gadgets, Window *window, void *requester, LONG count);
void RefreshGadgets(Gadget *gadgets, Window *window, void *requester);

// --- drawing information ------------------------------------------------------------
// The pens and font a screen's gadgets are drawn with. Our pens keep the
// frame's meanings: background 0, shadow 1, shine 2, fill 3.
struct DrawInfo {
    UWORD dri_Version;
    UWORD dri_NumPens;
    UWORD *dri_Pens;  // indexed by the pen names below
    TextFont *dri_Font;
    UWORD dri_Depth;
    struct {
        UWORD X, Y;  // a pixel's aspect: X == Y for square pixels
    } dri_Resolution;
    ULONG dri_Flags;
};

constexpr UWORD DETAILPEN = 0;
constexpr UWORD BLOCKPEN = 1;
constexpr UWORD TEXTPEN = 2;
constexpr UWORD SHINEPEN = 3;
constexpr UWORD SHADOWPEN = 4;
constexpr UWORD FILLPEN = 5;
constexpr UWORD FILLTEXTPEN = 6;
constexpr UWORD BACKGROUNDPEN = 7;
constexpr UWORD HIGHLIGHTTEXTPEN = 8;
constexpr UWORD NUMDRIPENS = 9;

constexpr ULONG DRIF_NEWLOOK = 0x00000001UL;

// None for no screen; give it back with FreeScreenDrawInfo.
DrawInfo *GetScreenDrawInfo(Screen *screen);
void FreeScreenDrawInfo(Screen *screen, DrawInfo *drawInfo);  // safe with none

// A chain of texts, each at its offset from the position it is printed at.
struct IntuiText {
    UBYTE FrontPen, BackPen;
    UBYTE DrawMode;  // JAM1 or JAM2
    WORD LeftEdge, TopEdge;
    TextAttr *ITextFont;  // none: the screen's default font
    CONST_STRPTR IText;   // ISO 8859-1
    IntuiText *NextText;
};

// The width in pixels of the first text of the chain in its font.
LONG IntuiTextLength(const IntuiText *iText);
// Prints the whole chain with (left, top) added to each text's offset; the
// offsets are the top of the text, not its baseline.
void PrintIText(RastPort *rastPort, const IntuiText *iText, LONG left, LONG top);

// --- requesters -----------------------------------------------------------------
// A flag of ours beside the system's (which has none and ignores what it does
// not know): the rightmost, negative button is the requester's default, the
// answer of the Return key and of a host nobody watches. For questions where
// going on unasked would be unsafe.
constexpr ULONG EASYF_NEGATIVEDEFAULT = 0x80000000UL;

struct EasyStruct {
    ULONG es_StructSize;
    ULONG es_Flags;
    CONST_STRPTR es_Title;
    CONST_STRPTR es_TextFormat;    // with %s, %ld, %lu, %lx, %%; "\n" breaks lines
    CONST_STRPTR es_GadgetFormat;  // buttons separated by '|'
};

// The arguments are pointer-sized, one per % item of the text and then of the
// buttons. The result counts from 1 for the leftmost button up to the last
// but one; the rightmost gives 0. -1 when it cannot be shown.
LONG EasyRequestArgs(Window *window, const EasyStruct *easyStruct, ULONG *idcmp, const void *args);
