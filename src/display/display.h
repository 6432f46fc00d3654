// The display record: the viewer's window or own screen with its framebuffer,
// colour table, cursor and render state. One per run, in the client context;
// every display operation takes it first. It is built on the renderers'
// target, which holds the framebuffer and what the renderers read.
#pragma once

#include "decode/cursor.h"
#include "decode/framebuffer.h"
#include "render/render_target.h"

struct RastPort;
struct Window;
struct Screen;
struct DrawInfo;
struct MsgPort;
struct GadgetDescriptor;
struct GadgetList;
struct ScrollBars;

constexpr size_t kShortTitleCapacity = 128;
constexpr size_t kWindowTitleCapacity = 128;
constexpr size_t kPublicNameCapacity = 140;

// Called with hookContext once the display is open (0 makes the opening
// fail) and first thing when it closes: the dialogs lying on the viewer's
// screen go and come back with it.
typedef LONG (*DisplayOpenHook)(void *hookContext);
typedef void (*DisplayCloseHook)(void *hookContext);
// Called with hookContext after the whole framebuffer was drawn again: what
// lies over it (the local cursor) is drawn again too.
typedef void (*DisplayRedrawHook)(void *hookContext);

enum DisplayRecordKind : LONG { kDisplayClosed = 0, kDisplayKindWindow = 1, kDisplayKindScreen = 2 };

struct Display : RenderTarget {
    CursorState cursor;
    DisplayOpenHook afterOpenHook;
    DisplayCloseHook beforeCloseHook;
    DisplayRedrawHook afterRedrawHook;
    void *hookContext;
    MsgPort *sharedPort;
    char shortTitle[kShortTitleCapacity];   // the own screen's title, base of its public name
    char windowTitle[kWindowTitleCapacity];
    char publicName[kPublicNameCapacity];
    UWORD onScreen;
    UWORD scale;  // the whole framebuffer is fitted into the visible area
    UWORD smooth;
    LONG overlayThreshold;  // percent; -1 never
    UWORD toolbar;
    ULONG modeId;
    ULONG depth;
    UWORD screenBar;

    // How the framebuffer reaches the window, beside the target's fields.
    LONG wantedViewX, wantedViewY;  // the scroll position last asked for
    LONG marginRight, marginBottom;  // window edges to the visible area
    // The framebuffer's size when the visible area was last laid out: a new
    // framebuffer size is measured against it to tell whether the window
    // showed the whole width or height before.
    LONG laidOutWidth, laidOutHeight;
    Window *window;
    Screen *screen;  // the own screen only
    DrawInfo *drawInfo;  // window kind only
    APTR visualInfo;
    ScrollBars *scrollers;  // window kind only
    GadgetList *toolbarGadgets;
    GadgetDescriptor *toolbarLayout;  // the toolbar's table as laid out for this opening
    ULONG *toolbarPens;  // [0] the count, then the pens
    UWORD pensLoaded;
    LONG savedTop, savedLeft, savedWidth, savedHeight;  // the box for the next opening; -1 not given
    LONG pointerState;  // PointerState
    UWORD resizePending;  // a size change the program asked for is under way
};
