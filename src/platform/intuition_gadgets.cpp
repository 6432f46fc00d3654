// The gadgets of a window: drawn with it, and driven by the left button.
//
// Boolean gadgets are served here directly; custom (object) gadgets through
// their methods: GM_HITTEST and GM_GOACTIVE on the press, GM_HANDLEINPUT for
// every move and the release until the gadget says it is done, GM_GOINACTIVE.
#include <algorithm>

#include "boopsi_private.h"
#include "graphics_clip.h"
#include "intuition_private.h"
#include "keymap.h"

namespace {

constexpr UWORD kGadgetTypeMask = 0x0007;
constexpr IPTR kGadgetDone = GMR_NOREUSE | GMR_REUSE | GMR_NEXTACTIVE | GMR_PREVACTIVE;

bool isCustom(const Gadget *gadget) { return (gadget->GadgetType & kGadgetTypeMask) == GTYP_CUSTOMGADGET; }

bool inside(const IBox &box, int x, int y) {
    return x >= box.Left && y >= box.Top && x < box.Left + box.Width && y < box.Top + box.Height;
}

Msg asMsg(void *message) { return static_cast<Msg>(message); }

// Turns the colours of a box over: what GFLG_GADGHCOMP shows while pressed.
void complement(Window *window, const IBox &box) {
    BitMap *bitMap = drawableBitMap(window->RPort);
    ClippedBox clipped;
    if (bitMap == nullptr || !clipToBitMap(bitMap, box.Left, box.Top, box.Width, box.Height, &clipped)) return;
    for (LONG y = clipped.y; y < clipped.y + clipped.height; ++y) {
        for (LONG x = clipped.x; x < clipped.x + clipped.width; ++x) {
            if (isTrueColour(bitMap)) {
                trueColourRow(bitMap, y)[x] ^= 0x00FFFFFFUL;
            } else {
                pixelRow(bitMap, y)[x] = static_cast<UBYTE>(pixelRow(bitMap, y)[x] ^ ((1U << bitMap->Depth) - 1));
            }
        }
    }
    markDamage(bitMap, clipped);
}

void drawImageOf(RastPort *rastPort, Image *image, LONG left, LONG top, ULONG state) {
    if (image == nullptr) return;
    if (image->Depth == CUSTOMIMAGEDEPTH) {
        impDraw draw{IM_DRAW, rastPort, {static_cast<WORD>(left), static_cast<WORD>(top)}, state, nullptr, {0, 0}};
        (void)DoMethodA(reinterpret_cast<Object *>(image), asMsg(&draw));
    } else {
        DrawImage(rastPort, image, left, top);
    }
}

void drawBoolean(Window *window, Gadget *gadget) {
    const IBox box = gadgetBox(window, gadget);
    const bool selected = (gadget->Flags & GFLG_SELECTED) != 0;
    const bool imaged = (gadget->Flags & GFLG_GADGIMAGE) && gadget->GadgetRender != nullptr;
    if (imaged) {
        const bool alternate = selected && (gadget->Flags & GFLG_GADGHIMAGE) && gadget->SelectRender != nullptr;
        drawImageOf(window->RPort, static_cast<Image *>(alternate ? gadget->SelectRender : gadget->GadgetRender),
                    box.Left, box.Top, selected ? IDS_SELECTED : IDS_NORMAL);
    }
    if (gadget->GadgetText != nullptr) {
        PrintIText(window->RPort, static_cast<IntuiText *>(gadget->GadgetText), box.Left, box.Top);
    }
    if (imaged && selected && (gadget->Flags & (GFLG_GADGHIMAGE | GFLG_GADGBACKFILL)) == GFLG_GADGHCOMP) {
        complement(window, box);
    }
}

void drawOne(Window *window, Gadget *gadget) {
    if (isCustom(gadget)) {
        gpRender render{GM_RENDER, gadgetInfoFor(window), window->RPort, GREDRAW_REDRAW};
        (void)DoMethodA(reinterpret_cast<Object *>(gadget), asMsg(&render));
    } else if ((gadget->GadgetType & kGadgetTypeMask) == GTYP_BOOLGADGET) {
        drawBoolean(window, gadget);
    }
}

// The press or release that reached a gadget, as an input event.
InputEvent mouseEvent(UWORD code, UWORD qualifiers, int x, int y) {
    InputEvent event{};
    event.ie_Class = IECLASS_RAWMOUSE;
    event.ie_Code = code;
    event.ie_Qualifier = qualifiers;
    event.ie_position.ie_xy.ie_x = static_cast<WORD>(x);
    event.ie_position.ie_xy.ie_y = static_cast<WORD>(y);
    return event;
}

bool takesTab(const Gadget *gadget) {
    return isCustom(gadget) && (gadget->Flags & (GFLG_TABCYCLE | GFLG_DISABLED)) == GFLG_TABCYCLE;
}

// The field Tab (forward) or Shift-Tab goes to from gadget: the next one of
// the window's list that takes part, round from the end to the start.
Gadget *nextInTabCycle(Window *window, Gadget *gadget, bool forward) {
    Gadget *previous = nullptr, *last = nullptr, *first = nullptr;
    bool passed = false;
    for (Gadget *in = window->FirstGadget; in != nullptr; in = in->NextGadget) {
        if (in == gadget) {
            passed = true;
            if (!forward && previous != nullptr) return previous;
            continue;
        }
        if (!takesTab(in)) continue;
        if (first == nullptr) first = in;
        if (forward && passed) return in;
        previous = in;
        last = in;
    }
    return forward ? first : last;
}

void endCustom(Window *window, Gadget *gadget, IPTR result, LONG termination, UWORD qualifiers, bool abort) {
    WindowRecord *record = recordOf(window);
    record->activeGadget = nullptr;
    if (record->drag == Drag::customGadget) record->drag = Drag::none;
    gpGoInactive inactive{GM_GOINACTIVE, gadgetInfoFor(window), abort ? ULONG{1} : ULONG{0}};
    (void)DoMethodA(reinterpret_cast<Object *>(gadget), asMsg(&inactive));
    if ((result & GMR_VERIFY) && (gadget->Activation & GACT_RELVERIFY)) {
        postMessage(window, IDCMP_GADGETUP, static_cast<UWORD>(termination), qualifiers, gadget);
    }
    if ((result & (GMR_NEXTACTIVE | GMR_PREVACTIVE)) && !abort) {
        Gadget *next = nextInTabCycle(window, gadget, (result & GMR_NEXTACTIVE) != 0);
        if (next != nullptr) (void)ActivateGadget(next, window, nullptr);
    }
}

// Hands one event to the active custom gadget and ends it when it is done.
void feedCustom(Window *window, const InputEvent &event, int x, int y) {
    WindowRecord *record = recordOf(window);
    Gadget *gadget = record->activeGadget;
    if (gadget == nullptr) return;
    const IBox box = gadgetBox(window, gadget);
    LONG termination = 0;
    InputEvent copy = event;
    gpInput input{GM_HANDLEINPUT,
                  gadgetInfoFor(window),
                  &copy,
                  &termination,
                  {static_cast<WORD>(x - box.Left), static_cast<WORD>(y - box.Top)},
                  nullptr};
    const IPTR result = DoMethodA(reinterpret_cast<Object *>(gadget), asMsg(&input));
    if (result & kGadgetDone) endCustom(window, gadget, result, termination, event.ie_Qualifier, false);
}

bool pressCustom(Window *window, Gadget *gadget, int x, int y, UWORD qualifiers) {
    const IBox box = gadgetBox(window, gadget);
    const ImagePoint point{static_cast<WORD>(x - box.Left), static_cast<WORD>(y - box.Top)};
    gpHitTest hit{GM_HITTEST, gadgetInfoFor(window), point};
    if (DoMethodA(reinterpret_cast<Object *>(gadget), asMsg(&hit)) != GMR_GADGETHIT) return false;
    WindowRecord *record = recordOf(window);
    record->activeGadget = gadget;
    record->drag = Drag::customGadget;
    if (gadget->Activation & GACT_IMMEDIATE) postMessage(window, IDCMP_GADGETDOWN, 0, qualifiers, gadget);
    InputEvent event = mouseEvent(SELECTDOWN, qualifiers, x, y);
    LONG termination = 0;
    gpInput input{GM_GOACTIVE, gadgetInfoFor(window), &event, &termination, point, nullptr};
    const IPTR result = DoMethodA(reinterpret_cast<Object *>(gadget), asMsg(&input));
    if (result & kGadgetDone) endCustom(window, gadget, result, termination, qualifiers, false);
    return true;
}

}  // namespace

DrawInfo *screenDrawInfo(Screen *screen) {
    if (screen == nullptr) return nullptr;
    ScreenRecord *record = recordOf(screen);
    DrawInfo &info = record->drawInfo;
    if (info.dri_Pens == nullptr) {
        // Black text on the grey background, white shine, the blue fill.
        constexpr UWORD kPens[NUMDRIPENS] = {kPenBackground, kPenShadow, kPenShadow,     kPenShine, kPenShadow,
                                             kPenFill,       kPenShadow, kPenBackground, kPenShine};
        for (UWORD pen = 0; pen < NUMDRIPENS; ++pen) record->drawPens[pen] = kPens[pen];
        record->drawPens[NUMDRIPENS] = static_cast<UWORD>(~0);
        info.dri_Version = 2;
        info.dri_NumPens = NUMDRIPENS;
        info.dri_Pens = record->drawPens;
        info.dri_Resolution = {44, 44};  // square pixels
        info.dri_Flags = DRIF_NEWLOOK;
    }
    info.dri_Font = record->font;
    info.dri_Depth = screen->RastPort.BitMap != nullptr ? screen->RastPort.BitMap->Depth : 24;
    return &info;
}

// Every screen keeps its one DrawInfo; there is nothing to give back.
DrawInfo *GetScreenDrawInfo(Screen *screen) { return screenDrawInfo(screen); }
void FreeScreenDrawInfo(Screen *, DrawInfo *) {}

IBox gadgetBox(const Window *window, const Gadget *gadget) {
    return boxInDomain(gadget, IBox{0, 0, window->Width, window->Height});
}

GadgetInfo *gadgetInfoFor(Window *window) {
    GadgetInfo &info = recordOf(window)->gadgetInfo;
    info.gi_Screen = window->WScreen;
    info.gi_Window = window;
    info.gi_Requester = nullptr;
    info.gi_RastPort = window->RPort;
    info.gi_Layer = window->WLayer;
    info.gi_Domain = IBox{0, 0, window->Width, window->Height};
    info.gi_DrInfo = screenDrawInfo(window->WScreen);
    return &info;
}

RastPort *ObtainGIRPort(GadgetInfo *gInfo) {
    if (gInfo == nullptr || gInfo->gi_Window == nullptr || !windowIsOpen(gInfo->gi_Window)) return nullptr;
    return gInfo->gi_RastPort;
}

void ReleaseGIRPort(RastPort *) {}

void drawGadgets(Window *window, Gadget *first, LONG count) {
    for (Gadget *gadget = first; gadget != nullptr && count != 0; gadget = gadget->NextGadget) {
        drawOne(window, gadget);
        if (count > 0) --count;
    }
}

namespace {

bool inFrame(const Window *window, const IBox &box) {
    const LONG innerRight = window->Width - window->BorderRight, innerBottom = window->Height - window->BorderBottom;
    return box.Left < window->BorderLeft || box.Top < window->BorderTop || box.Left + box.Width > innerRight ||
           box.Top + box.Height > innerBottom;
}

void drawPart(Window *window, bool frame) {
    for (Gadget *gadget = window->FirstGadget; gadget != nullptr; gadget = gadget->NextGadget) {
        const IBox box = gadgetBox(window, gadget);
        if (box.Width > 0 && box.Height > 0 && inFrame(window, box) == frame) drawOne(window, gadget);
    }
}

}  // namespace

void drawBorderGadgets(Window *window) { drawPart(window, true); }
void drawInnerGadgets(Window *window) { drawPart(window, false); }

void RefreshGList(Gadget *gadgets, Window *window, void *, LONG count) {
    if (windowIsOpen(window)) drawGadgets(window, gadgets, count);
}

void RefreshGadgets(Gadget *gadgets, Window *window, void *requester) { RefreshGList(gadgets, window, requester, -1); }

Gadget *gadgetAt(Window *window, int x, int y, bool disabledToo) {
    for (Gadget *gadget = window->FirstGadget; gadget != nullptr; gadget = gadget->NextGadget) {
        if ((disabledToo || (gadget->Flags & GFLG_DISABLED) == 0) && (gadget->GadgetType & kGadgetTypeMask) != 0 &&
            inside(gadgetBox(window, gadget), x, y)) {
            return gadget;
        }
    }
    return nullptr;
}

bool pressGadget(Window *window, int x, int y, UWORD qualifiers) {
    WindowRecord *record = recordOf(window);
    // A press anywhere ends a gadget that was still taking input (a text
    // field, say) before anything else sees it.
    if (record->activeGadget != nullptr) endCustom(window, record->activeGadget, 0, 0, qualifiers, false);
    Gadget *gadget = gadgetAt(window, x, y);
    if (gadget == nullptr) return false;
    if (isCustom(gadget)) return pressCustom(window, gadget, x, y, qualifiers);
    record->drag = Drag::gadget;
    record->pressedGadget = gadget;
    gadget->Flags |= GFLG_SELECTED;
    drawOne(window, gadget);
    if (gadget->Activation & GACT_IMMEDIATE) postMessage(window, IDCMP_GADGETDOWN, 0, qualifiers, gadget);
    return true;
}

void moveActiveGadget(Window *window, int x, int y, UWORD qualifiers) {
    WindowRecord *record = recordOf(window);
    if (record->drag == Drag::customGadget) {
        feedCustom(window, mouseEvent(IECODE_NOBUTTON, qualifiers, x, y), x, y);
        return;
    }
    Gadget *gadget = record->pressedGadget;
    if (record->drag != Drag::gadget || gadget == nullptr) return;
    // Held down, a button shows pressed only while the pointer is over it.
    const bool over = inside(gadgetBox(window, gadget), x, y);
    if (over != ((gadget->Flags & GFLG_SELECTED) != 0)) {
        gadget->Flags ^= GFLG_SELECTED;
        drawOne(window, gadget);
    }
}

void releaseGadget(Window *window, int x, int y, UWORD qualifiers) {
    WindowRecord *record = recordOf(window);
    if (record->activeGadget != nullptr) {
        record->drag = Drag::none;
        feedCustom(window, mouseEvent(SELECTUP, qualifiers, x, y), x, y);
        return;
    }
    Gadget *gadget = record->pressedGadget;
    record->pressedGadget = nullptr;
    record->drag = Drag::none;
    if (gadget == nullptr) return;
    gadget->Flags &= ~GFLG_SELECTED;
    drawOne(window, gadget);
    if ((gadget->Activation & GACT_RELVERIFY) && inside(gadgetBox(window, gadget), x, y)) {
        postMessage(window, IDCMP_GADGETUP, 0, qualifiers, gadget);
    }
}

bool keyToActiveGadget(Window *window, UWORD code, UWORD qualifiers) {
    WindowRecord *record = recordOf(window);
    // A gadget held with the button (a knob being dragged) lets keys pass.
    if (record->activeGadget == nullptr || record->drag == Drag::customGadget) return false;
    InputEvent event{};
    event.ie_Class = IECLASS_RAWKEY;
    event.ie_Code = code;
    event.ie_Qualifier = qualifiers;
    feedCustom(window, event, window->MouseX, window->MouseY);
    return true;
}

BOOL ActivateGadget(Gadget *gadget, Window *window, void *) {
    if (!windowIsOpen(window) || gadget == nullptr || !isCustom(gadget) || (gadget->Flags & GFLG_DISABLED)) {
        return FALSE;
    }
    bool listed = false;
    for (Gadget *in = window->FirstGadget; in != nullptr && !listed; in = in->NextGadget) listed = in == gadget;
    WindowRecord *record = recordOf(window);
    // While the user holds the button on something, the program waits its turn.
    if (!listed || record->drag != Drag::none) return FALSE;
    if (record->activeGadget == gadget) return TRUE;
    if (record->activeGadget != nullptr) endCustom(window, record->activeGadget, 0, 0, currentQualifiers(), false);
    record->activeGadget = gadget;
    LONG termination = 0;
    gpInput input{GM_GOACTIVE, gadgetInfoFor(window), nullptr, &termination, {0, 0}, nullptr};
    const IPTR result = DoMethodA(reinterpret_cast<Object *>(gadget), asMsg(&input));
    if (result & kGadgetDone) {
        // A gadget that takes no keys (a button) refuses to be activated so.
        record->activeGadget = nullptr;
        return FALSE;
    }
    return TRUE;
}

bool wheelOverGadget(Window *window, int x, int y, int steps) {
    WindowRecord *record = recordOf(window);
    if (record->drag != Drag::none) return false;
    Gadget *gadget = gadgetAt(window, x, y);
    if (gadget == nullptr || !isCustom(gadget)) return false;
    gpWheel wheel{GM_WHEEL, gadgetInfoFor(window), steps};
    return DoMethodA(reinterpret_cast<Object *>(gadget), asMsg(&wheel)) != 0;
}

BOOL DoubleClick(ULONG startSeconds, ULONG startMicros, ULONG seconds, ULONG micros) {
    // Half a second, the system's usual setting.
    constexpr int64_t kLimit = 500000;
    const int64_t start = static_cast<int64_t>(startSeconds) * 1000000 + startMicros;
    const int64_t now = static_cast<int64_t>(seconds) * 1000000 + micros;
    return now >= start && now - start <= kLimit ? TRUE : FALSE;
}

void abortActiveGadget(Window *window) {
    WindowRecord *record = recordOf(window);
    if (record->activeGadget != nullptr) endCustom(window, record->activeGadget, 0, 0, currentQualifiers(), true);
    if (record->drag == Drag::gadget) record->drag = Drag::none;
    record->pressedGadget = nullptr;
}
