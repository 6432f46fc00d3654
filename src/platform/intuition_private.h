// What intuition keeps of its screens and windows beyond the system's
// records, and the parts its files share.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "intuition.h"
#include "keymap.h"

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
};

enum class Drag : uint8_t { none, move, size, closeGadget, depthGadget, gadget };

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
    Gadget *pressedGadget;
    bool gadgetHelp;
    APTR helpTarget;  // what gadget help last reported
};

inline ScreenRecord *recordOf(Screen *screen) { return reinterpret_cast<ScreenRecord *>(screen); }
inline WindowRecord *recordOf(Window *window) { return reinterpret_cast<WindowRecord *>(window); }

// --- screens (intuition_screens.cpp) -----------------------------------------
ScreenRecord *desktopScreen();
// Restacks the host windows of a screen after its window order changed:
// an own screen's windows stay above the screen itself.
void restackScreen(ScreenRecord *screen);
void drawScreenBar(ScreenRecord *screen);
// The screen title in use now: the active window's, else the screen's own.
void refreshScreenTitle(ScreenRecord *screen);
// Brings what was drawn on own screens to the host.
void presentScreens();

// --- windows (intuition_windows.cpp) -------------------------------------------
bool windowIsOpen(const Window *window);
Window *activeWindow();
void setActiveWindow(Window *window);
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

// --- text -----------------------------------------------------------------------
std::string utf8FromLatin1Text(const char *text);
