// gadtools: ready-made gadget kinds for dialogs, built on intuition's gadgets.
//
// Our gadgets are plain Gadgets with a record of ours behind them (the
// kind, its state and its label); the window draws and drives them like any
// other gadget, and GT_GetIMsg hides what a kind handles on its own.
//
// What each kind reports (IAddress the gadget):
// - BUTTON, CHECKBOX: GADGETUP on a release over it (the checkbox toggled first).
// - CYCLE: GADGETUP with the new choice in Code (Shift: the previous choice).
// - STRING, INTEGER: GADGETUP when the field ends: Code 0 for Return, 9 for
//   Tab or Shift-Tab (which go on round the fields), 27 for Escape, or what
//   the edit hook put in the SGWork's Code. A click elsewhere leaves the
//   field without a message. GTST_EditHook sees every edit (intuition.h).
// - LISTVIEW: GADGETUP with the ordinal chosen in Code; scrolling reports nothing.
// - SLIDER: GADGETDOWN on the press, MOUSEMOVE for each new level while it is
//   worked, GADGETUP on the release, each with the level in Code (a WORD).
// With GT_Underscore, the label's marked letter is drawn underlined; the key
// reaches the window as IDCMP_VANILLAKEY while no field takes the keys, for
// the dialog to act on.
#pragma once

#include "boopsi.h"
#include "intuition.h"

struct NewGadget {
    WORD ng_LeftEdge, ng_TopEdge;  // relative to the window's outer corner
    WORD ng_Width, ng_Height;
    CONST_STRPTR ng_GadgetText;  // the label, placed by the PLACETEXT_ flags
    TextAttr *ng_TextAttr;       // its font; none: the screen's
    UWORD ng_GadgetID;
    ULONG ng_Flags;
    APTR ng_VisualInfo;
    APTR ng_UserData;
};

constexpr ULONG GENERIC_KIND = 0;
constexpr ULONG BUTTON_KIND = 1;
constexpr ULONG CHECKBOX_KIND = 2;
constexpr ULONG INTEGER_KIND = 3;
constexpr ULONG LISTVIEW_KIND = 4;
constexpr ULONG MX_KIND = 5;
constexpr ULONG NUMBER_KIND = 6;
constexpr ULONG CYCLE_KIND = 7;
constexpr ULONG PALETTE_KIND = 8;
constexpr ULONG SCROLLER_KIND = 9;
constexpr ULONG SLIDER_KIND = 11;
constexpr ULONG STRING_KIND = 12;
constexpr ULONG TEXT_KIND = 13;

// A checkbox not scaled has the system's size.
constexpr WORD CHECKBOXWIDTH = 26;
constexpr WORD CHECKBOXHEIGHT = 11;

// Where ng_GadgetText goes.
constexpr ULONG PLACETEXT_LEFT = 0x0001;
constexpr ULONG PLACETEXT_RIGHT = 0x0002;
constexpr ULONG PLACETEXT_ABOVE = 0x0004;
constexpr ULONG PLACETEXT_BELOW = 0x0008;
constexpr ULONG PLACETEXT_IN = 0x0010;
constexpr ULONG NG_HIGHLABEL = 0x0020;  // the label in the highlight text pen

constexpr ULONG GT_TagBase = TAG_USER + 0x80000;
constexpr ULONG GTTX_Text = GT_TagBase + 11;      // the text shown (kept by address)
constexpr ULONG GTTX_CopyText = GT_TagBase + 12;  // TRUE: keep a copy of the text given at creation
constexpr ULONG GTCB_Checked = GT_TagBase + 4;
constexpr ULONG GTNM_Number = GT_TagBase + 13;  // NUMBER_KIND: the value shown
constexpr ULONG GTCY_Labels = GT_TagBase + 14;  // a none-ended array of texts
constexpr ULONG GTCY_Active = GT_TagBase + 15;
constexpr ULONG GTST_String = GT_TagBase + 45;
constexpr ULONG GTST_MaxChars = GT_TagBase + 46;
constexpr ULONG GTIN_Number = GT_TagBase + 47;
constexpr ULONG GTIN_MaxChars = GT_TagBase + 48;
constexpr ULONG GTLV_Top = GT_TagBase + 5;        // the first entry shown
constexpr ULONG GTLV_Labels = GT_TagBase + 6;     // an exec List of Nodes (ln_Name shown); ~0: taken away for a change
constexpr ULONG GTLV_ReadOnly = GT_TagBase + 7;   // entries are shown, never chosen
constexpr ULONG GTLV_ScrollWidth = GT_TagBase + 8;
// Given, the choice is shown: highlighted (with none) or in the string gadget given.
constexpr ULONG GTLV_ShowSelected = GT_TagBase + 53;
constexpr ULONG GTLV_Selected = GT_TagBase + 54;      // the ordinal chosen; ~0: none
constexpr ULONG GTLV_MakeVisible = GT_TagBase + 78;   // scrolls so that this ordinal is in sight
constexpr ULONG GTLV_ItemHeight = GT_TagBase + 79;    // a row's height; the font's otherwise
constexpr ULONG GTSL_Min = GT_TagBase + 38;
constexpr ULONG GTSL_Max = GT_TagBase + 39;
constexpr ULONG GTSL_Level = GT_TagBase + 40;
constexpr ULONG GTSL_MaxLevelLen = GT_TagBase + 41;   // characters kept for the shown level
constexpr ULONG GTSL_LevelFormat = GT_TagBase + 42;   // printf-like with one integer conversion ("%ld")
constexpr ULONG GTSL_LevelPlace = GT_TagBase + 43;    // PLACETEXT_ of the level; left by default
constexpr ULONG GTST_EditHook = GT_TagBase + 55;      // a Hook called for each edit (see SGWork)
constexpr ULONG GTIN_EditHook = GTST_EditHook;
constexpr ULONG GTNM_Border = GT_TagBase + 58;
constexpr ULONG GT_Underscore = GT_TagBase + 64;      // the character in the label that marks its key letter
constexpr ULONG GTCB_Scaled = GT_TagBase + 68;        // the box as given; 26 x 11 otherwise
constexpr ULONG GTNM_FrontPen = GT_TagBase + 72;
constexpr ULONG GTNM_BackPen = GT_TagBase + 73;
constexpr ULONG GTNM_Justification = GT_TagBase + 74;
constexpr ULONG GTNM_Format = GT_TagBase + 75;        // printf-like with one integer conversion
constexpr ULONG GTNM_Clipped = GT_TagBase + 93;
constexpr ULONG GTBB_Recessed = GT_TagBase + 51;
constexpr ULONG GT_VisualInfo = GT_TagBase + 52;
constexpr ULONG GTTX_Border = GT_TagBase + 57;  // a recessed box around the text
constexpr ULONG GTTX_FrontPen = GT_TagBase + 85;
constexpr ULONG GTTX_BackPen = GT_TagBase + 86;
constexpr ULONG GTTX_Justification = GT_TagBase + 87;
constexpr ULONG GTTX_Clipped = GT_TagBase + 88;  // cut the text at the box instead of overflowing
constexpr ULONG GTBB_FrameType = GT_TagBase + 92;

constexpr ULONG BBFT_BUTTON = 1;
constexpr ULONG BBFT_RIDGE = 2;
constexpr ULONG BBFT_ICONDROPBOX = 3;

// A slider's PGA_Freedom.
constexpr ULONG LORIENT_HORIZ = 1;
constexpr ULONG LORIENT_VERT = 2;

constexpr ULONG GTJ_LEFT = 0;
constexpr ULONG GTJ_RIGHT = 1;
constexpr ULONG GTJ_CENTER = 2;

// Holds the screen and its DrawInfo; none when the screen is none.
APTR GetVisualInfoA(Screen *screen, const TagItem *tags);
void FreeVisualInfo(APTR visualInfo);  // safe with none

// Puts an invisible gadget in *glistPointer that starts a list; every
// CreateGadgetA then links its gadget behind the previous one.
Gadget *CreateContext(Gadget **glistPointer);
// A gadget of the kind linked after previous; none when previous is none (so
// that a chain of calls can be checked once at the end), the kind is not
// made here, or memory runs out. GA_Disabled is understood by every kind.
Gadget *CreateGadgetA(ULONG kind, Gadget *previous, const NewGadget *newGadget, const TagItem *tags);
// Frees every gadget of ours in the list (the list must be out of any window).
void FreeGadgets(Gadget *glist);  // safe with none
// Changes a gadget of ours and redraws it when it is in the window.
void GT_SetGadgetAttrsA(Gadget *gadget, Window *window, void *requester, const TagItem *tags);
// Reads attributes into the ULONG-or-pointer storage each tag's data points
// at; the number of attributes read.
LONG GT_GetGadgetAttrsA(Gadget *gadget, Window *window, void *requester, const TagItem *tags);

// GetMsg on the window port, skipping what only our gadgets care about.
IntuiMessage *GT_GetIMsg(MsgPort *port);
void GT_ReplyIMsg(IntuiMessage *message);  // safe with none
// Draws our gadgets of the window (after the window was opened or uncovered).
void GT_RefreshWindow(Window *window, void *requester);

// A raised box (shine top and left, shadow bottom and right); recessed with
// GTBB_Recessed. The frame is one pixel wide; BBFT_RIDGE draws a groove of two.
void DrawBevelBoxA(RastPort *rastPort, LONG left, LONG top, LONG width, LONG height, const TagItem *tags);
