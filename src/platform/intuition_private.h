// What intuition keeps of its screens and windows beyond the system's
// records, and the parts its files share.
#pragma once

#include <string>
#include <vector>

#include "boopsi.h"
#include "host/host.h"
#include "intuition.h"
#include "keymap.h"
#include "latin1_utf8.h"

// Pens of every screen's frame, set up like the classic desktop's four.
enum FramePen : UBYTE { kPenBackground = 0, kPenShadow = 1, kPenShine = 2, kPenFill = 3 };

struct ScreenRecord {
    Screen screen;  // first, so that a Screen * is the record's address
    bool desktop;   // the default public screen, the host's desktop itself
    HostWindow *host;  // own screens: the full-screen host window
    std::string defaultTitle, title, publicName;
    PubScreenNode node;
    bool listed;
    int visitors;
    bool showTitle;
    TextAttr fontAttr;
    TextFont *font;
    std::vector<Window *> windows;  // front to back
    DrawInfo drawInfo;  // filled on first use (screenDrawInfo)
    UWORD drawPens[NUMDRIPENS + 1];
    // What the monitor shows of an own screen; one larger than that pans
    // with the pointer when it asked for autoscrolling.
    int shownWidth, shownHeight;
    bool autoScroll;
};

enum class Drag : uint8_t { none, move, size, closeGadget, depthGadget, gadget, customGadget };

struct WindowRecord {
    Window window;  // first, so that a Window * is the record's address
    HostWindow *host;
    BitMap *bitMap;
    RastPort rastPort;
    bool ownPort;
    bool hasTitleBar;
    std::string title, screenTitle;
    bool screenTitleSet;  // the window has a screen title of its own (maybe blank)
    Layer layer;
    // What the pointer is doing with the frame or a gadget since a press.
    Drag drag;
    int dragX, dragY;  // the press, in the window
    int pressDisplayX, pressDisplayY, startLeft, startTop;
    int startWidth, startHeight;
    Gadget *pressedGadget;  // a boolean gadget held down, or the active custom gadget
    Gadget *activeGadget;   // the custom gadget taking input, until it ends
    GadgetInfo gadgetInfo;  // what the window's gadgets' methods get, refreshed for each call
    bool gadgetHelp;
    APTR helpTarget;  // what gadget help last reported
    // A video layer shown in the window, and the picture the host is given
    // then: the window's with the layer composed into its colour key.
    struct VideoLayer *videoLayer;
    BitMap *composed;
};

inline ScreenRecord *recordOf(Screen *screen) { return reinterpret_cast<ScreenRecord *>(screen); }
inline WindowRecord *recordOf(Window *window) { return reinterpret_cast<WindowRecord *>(window); }

// --- screens (intuition_screens.cpp) -----------------------------------------
ScreenRecord *desktopScreen();
// Restacks the host windows of a screen after its window order changed:
// an own screen's windows stay above the screen itself.
void restackScreen(ScreenRecord *screen);
void drawScreenBar(ScreenRecord *screen);
// The pointer is at (displayX, displayY) of the monitor over a window of the
// screen: an autoscrolling screen larger than the monitor shows the part the
// pointer's place calls for, the far edges at the monitor's edges.
void panScreen(ScreenRecord *screen, int displayX, int displayY);
// The screen title in use now: the active window's, else the screen's own.
void refreshScreenTitle(ScreenRecord *screen);
// Brings what was drawn on own screens to the host.
void presentScreens();
struct ShownBoxes;
// The same for the own screen drawn through this bitmap, if one is.
void presentScreenBitMap(BitMap *bitMap, const ShownBoxes &shown);
// What is given to the host: the boxes named by who drew them and the box
// around the rest drawn since the last time, or with whole the bitmap's
// whole picture; at once, in one call.
struct ShownBoxes {
    const DamageBox *named;
    ULONG count;
    bool whole;
};
// The boxes of the bitmap, cut to it, in host form; none when there is nothing to show.
std::vector<HostBox> boxesToShow(BitMap *bitMap, const ShownBoxes &shown);
// Shows the boxes in the bitmap's host window.
void presentBitMap(HostWindow *window, BitMap *bitMap, const ShownBoxes &shown);
// The same for a window, with its video layer composed in when it has one.
void presentWindow(WindowRecord *record, const ShownBoxes &shown);
// The window goes: its layer is no longer shown anywhere.
void forgetVideoLayer(WindowRecord *record);

// --- windows (intuition_windows.cpp) -------------------------------------------
bool windowIsOpen(const Window *window);
Window *activeWindow();
void setActiveWindow(Window *window);
// The host's keyboard to the window, its stacking left as it is.
void focusHostWindow(Window *window);
// The window's new outer size, as the host or the user's sizing left it:
// a new picture (what fits of the old one kept), a new frame, IDCMP_NEWSIZE.
void applyWindowSize(Window *window, int width, int height);
// Brings the drawing of every window and own screen to the host.
void presentAll();

// --- the frame (intuition_frame.cpp) -------------------------------------------
enum class FramePart : uint8_t { none, dragBar, closeGadget, depthGadget, sizeGadget };
void computeBorders(Window *window);
void drawFrame(Window *window);
FramePart framePartAt(const Window *window, int x, int y);

// --- messages (intuition_messages.cpp) ------------------------------------------
// Posts a message of the class if the window asks for it.
void postMessage(Window *window, ULONG messageClass, UWORD code, UWORD qualifier, APTR address);
// A raw key, with the two keys pressed before it for dead-key composition.
void postKey(Window *window, UWORD code, UWORD qualifier, const PreviousKeys &previousKeys);
// Frees the messages replied since the last call.
void collectReplies();
// Takes the window's queued messages off its port and frees them; those the
// program holds are freed once replied.
void dropMessages(Window *window);
UWORD currentQualifiers();
void noteQualifiers(UWORD qualifiers);

// --- gadgets (intuition_gadgets.cpp) -------------------------------------------
// The size gadget's box, which border gadgets are laid out around.
constexpr int kSizeGadgetWidth = 18;
constexpr int kSizeGadgetHeight = 10;

DrawInfo *screenDrawInfo(Screen *screen);
// A gadget's box in the window, its relative edges resolved.
IBox gadgetBox(const Window *window, const Gadget *gadget);
GadgetInfo *gadgetInfoFor(Window *window);
// Draws count gadgets from first (-1: to the end of the list).
void drawGadgets(Window *window, Gadget *first, LONG count);
// The gadgets that lie in the frame, drawn again over a frame just drawn.
void drawBorderGadgets(Window *window);
void drawInnerGadgets(Window *window);
// The left button on a gadget of the window: true when a gadget took it.
bool pressGadget(Window *window, int x, int y, UWORD qualifiers);
void moveActiveGadget(Window *window, int x, int y, UWORD qualifiers);
void releaseGadget(Window *window, int x, int y, UWORD qualifiers);
// A key while a custom gadget takes input goes to it: true when it did.
bool keyToActiveGadget(Window *window, UWORD code, UWORD qualifiers);
// The topmost enabled gadget under the point (with disabledToo, any).
Gadget *gadgetAt(Window *window, int x, int y, bool disabledToo = false);
// The wheel over a gadget that scrolls by it (GM_WHEEL): true when it took the turn.
bool wheelOverGadget(Window *window, int x, int y, int steps);
// Ends the active custom gadget (window closing, gadget removed).
void abortActiveGadget(Window *window);

// --- messages with a tag list (intuition_messages.cpp) ---------------------------
// IDCMP_IDCMPUPDATE: IAddress is a copy of the tags, kept until the reply.
void postUpdate(Window *window, const TagItem *tags, UWORD qualifier);

// --- text (intuition_text.cpp) -----------------------------------------------------
// The font of the attributes, opened once and kept for the run; none when
// the name is not found.
TextFont *sharedFont(const TextAttr *textAttr);

// --- AppIcons (workbench_appicon.cpp) ------------------------------------------
// An event of an AppIcon's host window: true when it was one.
bool appIconEvent(const HostEvent &event);

// --- modal requesters (intuition_modal.cpp) ------------------------------------
// The parent of a requester for the requester's life, the requester's window
// opened and closed within it: asleep (when asked) under a busy pointer, its
// own given back after; active again after when it was active before.
class ModalSleep {
public:
    explicit ModalSleep(Window *parent, bool asleep = true);
    ~ModalSleep();
    ModalSleep(const ModalSleep &) = delete;
    ModalSleep &operator=(const ModalSleep &) = delete;

private:
    Window *parent_;
    bool asleep_, wasActive_;
    UWORD *pointer_ = nullptr;
    BYTE height_ = 0, width_ = 0, xOffset_ = 0, yOffset_ = 0;
};
// Where a window of this inner size with a title bar and the screen's
// borders lies centred on the screen, and its outer size.
IBox centredOn(const Screen *screen, int innerWidth, int innerHeight);
// From begin to end only the requester's window takes input (keys go to it
// wherever the focus is); nested requesters stack.
void beginModal(Window *requester);
void endModal(Window *requester);
Window *modalWindow();  // none when no requester is up
// The host that has nobody at it: requesters print what they show there.
bool hostIsHeadless();
// Shows what was drawn, waits for input and turns it into messages. False on
// the headless host once nothing is queued: the requester answers for itself.
bool pumpModalInput();
// Called with each requester's window once it is open and drawn, so that a
// test can drive it (on the headless host, by queuing input for it).
using RequesterHook = void (*)(Window *requester, void *data);
void setRequesterHookForTesting(RequesterHook hook, void *data);

// --- EasyRequest's window (intuition_requester_window.cpp) ------------------------
// The index of the button chosen: by a click, its key (the letter marked
// with '_' in its label, else its first), Return (the first) or Escape (the
// last); -1 when the window cannot open.
// fallback is the answer when the host has nobody to give one.
int runEasyWindow(Window *parent, const std::string &title, const std::string &body,
                  const std::vector<std::string> &buttons, int fallback, bool returnIsNegative = false);
// Each button's key, upper case; 0 where an earlier button has the letter.
std::vector<UBYTE> requesterButtonKeys(const std::vector<std::string> &buttons);
// The button a typed character answers with, or -1.
int requesterButtonForKey(const std::vector<std::string> &buttons, UBYTE character);
