// asl: the file, font and screen-mode requesters, as modal windows of ours
// built from gadtools gadgets; the window given with ASLFR_Window sleeps
// while one is up when ASLFR_SleepWindow asks for it.
//
// On the headless host the window is still made (snapshots show it) and
// what it offers is printed on standard error; unless input is queued for
// it, it answers as nobody there would: OK with the initial or first entry,
// while the file requester cancels rather than name a file unasked.
#pragma once

#include "graphics.h"
#include "intuition.h"
#include "utility.h"

constexpr ULONG ASL_FileRequest = 0;
constexpr ULONG ASL_FontRequest = 1;
constexpr ULONG ASL_ScreenModeRequest = 2;

constexpr ULONG ASL_TB = TAG_USER + 0x80000;

// Tags of every requester.
constexpr ULONG ASLFR_TitleText = ASL_TB + 1;
constexpr ULONG ASLFR_Window = ASL_TB + 2;
constexpr ULONG ASLFR_InitialFile = ASL_TB + 8;
constexpr ULONG ASLFR_InitialDrawer = ASL_TB + 9;
constexpr ULONG ASLFR_InitialPattern = ASL_TB + 10;
constexpr ULONG ASLFR_DoSaveMode = ASL_TB + 44;
constexpr ULONG ASLFR_SleepWindow = ASL_TB + 43;

constexpr ULONG ASLFO_TitleText = ASLFR_TitleText;
constexpr ULONG ASLFO_Window = ASLFR_Window;
constexpr ULONG ASLFO_InitialName = ASL_TB + 10;
constexpr ULONG ASLFO_InitialSize = ASL_TB + 11;
constexpr ULONG ASLFO_MinHeight = ASL_TB + 16;
constexpr ULONG ASLFO_MaxHeight = ASL_TB + 17;
constexpr ULONG ASLFO_SleepWindow = ASL_TB + 43;

constexpr ULONG ASLSM_TitleText = ASLFR_TitleText;
constexpr ULONG ASLSM_Window = ASLFR_Window;
constexpr ULONG ASLSM_SleepWindow = ASL_TB + 43;
constexpr ULONG ASLSM_InitialDisplayID = ASL_TB + 100;
constexpr ULONG ASLSM_InitialDisplayWidth = ASL_TB + 101;
constexpr ULONG ASLSM_InitialDisplayHeight = ASL_TB + 102;
constexpr ULONG ASLSM_InitialDisplayDepth = ASL_TB + 103;
constexpr ULONG ASLSM_DoWidth = ASL_TB + 109;
constexpr ULONG ASLSM_DoHeight = ASL_TB + 110;
constexpr ULONG ASLSM_DoDepth = ASL_TB + 111;

// The records each type of requester fills in; AllocAslRequest returns one
// of these (as an APTR) and AslRequest writes the user's choice into it.
struct FileRequester {
    UBYTE fr_Reserved0[4];
    STRPTR fr_File;    // the file name chosen, inside fr_Drawer
    STRPTR fr_Drawer;  // the folder
};

struct FontRequester {
    UBYTE fo_Reserved0[8];
    TextAttr fo_Attr;  // the font chosen; ta_Name lives as long as the requester
    UBYTE fo_FrontPen, fo_BackPen, fo_DrawMode;
};

struct ScreenModeRequester {
    ULONG sm_DisplayID;
    ULONG sm_DisplayWidth;
    ULONG sm_DisplayHeight;
    UWORD sm_DisplayDepth;
    UWORD sm_OverscanType;
    BOOL sm_AutoScroll;
};

// Allocation tags set the requester's defaults, as AslRequest's tags do for
// one showing. None for an unknown type or without memory.
APTR AllocAslRequest(ULONG type, const TagItem *tags);
void FreeAslRequest(APTR requester);  // safe with none
// Modal: true with the record filled in when the user confirms; false with
// IoErr() 0 when the user cancels, another IoErr() when it could not be shown.
BOOL AslRequest(APTR requester, const TagItem *tags);
