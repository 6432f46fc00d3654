// The host: the one place where the platform layer meets the outside world.
//
// Each backend fills this table. What a backend does not support stays null
// and the platform layer treats it as absent.
//
// What each backend supports:
//
//   operation group      headless                          sdl
//   -------------------  --------------------------------  ---------------------------------
//   events               injected by tests (headless*),    SDL events; the X connection is
//                        an eventfd while some are queued  the descriptor, Xlib's queue checked
//   clipboard            a text in memory                  SDL clipboard + XFixes watch (X11)
//   primary selection    a text in memory                  SDL primary selection + XFixes (X11)
//   beep                 counted                           X bell (none on Wayland)
//   windows              pictures in memory; snapshots     borderless SDL windows; our frame
//                        as PPM with FARSIGHT_SNAPSHOT     is drawn by intuition; pictures go
//                                                          through the window surface (on X11
//                                                          its shared-memory framebuffer)
//   move/resize/raise    recorded                          SDL; under a window manager it may
//                                                          refuse or adjust
//   grab (own screens)   recorded                          full-screen desktop window + grab
//   display size/modes   1024 x 768; five usual modes;     SDL display modes (one under Xvfb);
//                        a full-screen window of one of    a full-screen window of another
//                        them takes it as display size     mode switches the display to it
//   video layers         only when a test offers them      yes (composed with the picture)
//   pointer shape        recorded                          SDL colour cursor / hidden cursor
//   requester text       on stderr; the first button       none (intuition's window alone)
//   AppIcons             windows in memory, not counted    small borderless windows; a double-
//                        as the program's (headless*)      click comes as a button with clicks 2
#pragma once

#include <cstdint>

struct BitMap;
struct HostWindow;  // a backend's window, opaque above it

struct HostWindowSpec {
    int left, top, width, height;
    const char *title;  // UTF-8
    // An own screen: covers the display and takes the input. width x height
    // is the display mode it wants: the host switches the display to it
    // where it can and leaves the display's size otherwise; windowSize tells
    // which it became. Closing the window restores the display's mode.
    bool fullScreen;
    // Given back in every event of the window.
    void *owner;
    // An icon on the desktop rather than a window of the program: shown
    // without being counted among the program's windows (headless).
    bool appIcon;
};

// shown: the host has (re)mapped a window and may have raised it on its own.
enum class HostEventKind : uint8_t { key, pointer, button, wheel, close, resize, move, focus, shown };

// The raw code of a key the Amiga keyboard has no place for.
constexpr uint16_t kHostKeyWithoutPosition = 0xFFFF;

// Qualifiers are the intuition IEQUALIFIER_ bits of the modifiers and buttons
// held when the event happened.
struct HostEvent {
    HostEventKind kind;
    void *owner;          // the owner of the window the event belongs to
    uint16_t qualifiers;
    uint16_t rawKey;      // key: the Amiga raw code of the key's position (no release bit),
                          // or kHostKeyWithoutPosition
    uint32_t keySymbol;   // key without a position: the host's key symbol (an X keysym); its
                          // release names the symbol its press had
    bool down;            // key, button: pressed; focus: gained
    uint8_t button;       // button: 1 left, 2 middle, 3 right
    int x, y;             // pointer, button, wheel: in the window; move: the new
                          // position; resize: the new size
    int wheel;            // wheel: steps, > 0 away from the user
    int clicks;           // button: 2 for the second press of a double-click
    int displayX, displayY;  // pointer, button: the pointer on the display, for
                             // dragging windows whose position lags behind
};

// A box of a window's picture, in the window's pixels.
struct HostBox {
    int x, y, width, height;
};

// Cuts the box to width x height from the origin; false when nothing is left.
inline bool clipHostBox(HostBox *box, int width, int height) {
    const int left = box->x > 0 ? box->x : 0, top = box->y > 0 ? box->y : 0;
    const long long right = static_cast<long long>(box->x) + box->width, bottom = static_cast<long long>(box->y) + box->height;
    const int clippedRight = right < width ? static_cast<int>(right) : width;
    const int clippedBottom = bottom < height ? static_cast<int>(bottom) : height;
    if (clippedRight <= left || clippedBottom <= top) return false;
    *box = {left, top, clippedRight - left, clippedBottom - top};
    return true;
}

struct HostDisplayMode {
    int width, height, depth, refresh;
};

struct HostOps {
    const char *name;

    // --- events ---------------------------------------------------------------
    // Readable while host events wait to be pumped; -1 when the host has none.
    int (*eventDescriptor)();
    // Turns waiting host events into messages and signals (through hostEvent);
    // never blocks.
    void (*pumpEvents)();
    // True when events were read from the descriptor into a queue of the host's
    // own, so that poll() on the descriptor would not see them.
    bool (*eventsQueued)();

    // --- clipboard ------------------------------------------------------------
    // The clipboard's text as UTF-8 in a malloc() buffer the caller frees;
    // null when it holds no text.
    char *(*getClipboardText)();
    // Makes text (UTF-8) the clipboard's. The host does not report this
    // change back through hostClipboardChanged: only other programs' are.
    bool (*setClipboardText)(const char *text);

    // --- signals to the user --------------------------------------------------
    // A short audible or visible signal.
    void (*beep)();
    // A requester's text, for a host nobody watches: intuition still shows
    // the requester in a window of its own, and takes the index returned
    // here (0 first) as the answer when no input is queued for it.
    int (*request)(const char *title, const char *text, const char *const *buttons, int count);

    // --- windows --------------------------------------------------------------
    // Null when the window cannot be made.
    HostWindow *(*openWindow)(const HostWindowSpec &spec);
    void (*closeWindow)(HostWindow *window);  // safe with none
    void (*moveWindow)(HostWindow *window, int left, int top);
    void (*resizeWindow)(HostWindow *window, int width, int height);
    // Stacking: raise to the front (and take the input focus when activate),
    // or lower behind every other window of the program.
    void (*raiseWindow)(HostWindow *window, bool activate);
    void (*lowerWindow)(HostWindow *window);
    void (*setWindowTitle)(HostWindow *window, const char *title);  // UTF-8
    // Shows the boxes of the bitmap at the same places in the window, all
    // of them at once; the bitmap is the window's picture, as large as the
    // window. Boxes may reach past either and are cut to both.
    void (*showBitMap)(HostWindow *window, const BitMap *bitMap, const HostBox *boxes, int count);
    // Keeps pointer and keyboard in the window (own screens) or lets them go.
    void (*grabInput)(HostWindow *window, bool grab);

    // --- display --------------------------------------------------------------
    void (*displaySize)(int *width, int *height);
    // Up to max modes into modes; the number there are.
    int (*displayModes)(HostDisplayMode *modes, int max);

    // --- pointer --------------------------------------------------------------
    // A pointer picture of 0xAARRGGBB words (alpha 0 transparent) over the
    // window; width or height 0 hides the pointer there.
    void (*setPointer)(HostWindow *window, const uint32_t *argb, int width, int height, int hotX, int hotY);
    void (*clearPointer)(HostWindow *window);  // back to the system pointer

    // --- later additions (null in hosts that predate them) --------------------
    // The window's size as the host made it (a full-screen one: its display's).
    void (*windowSize)(HostWindow *window, int *width, int *height);
    // True when video layers (a picture the host scales into a window's
    // colour-keyed area) can be offered.
    bool (*videoLayers)();
    // Gives the window the keyboard without changing the stacking: a click
    // into it, or the window left in front when the one that had the
    // keyboard closes. Without a window manager nobody else does.
    void (*focusWindow)(HostWindow *window);
    // The primary selection (select to copy, middle button to paste), where
    // the host has one; as the clipboard's text, and other programs' changes
    // are reported through hostPrimarySelectionChanged, our own setting not.
    char *(*getPrimarySelectionText)();
    bool (*setPrimarySelectionText)(const char *text);
};

// The change notice: a backend calls it when another program has changed the
// clipboard, from any thread. The platform layer implements it.
void hostClipboardChanged();
// The same for the primary selection. A backend may report a change whose
// text turns out to be the same; it calls it from one thread at a time.
void hostPrimarySelectionChanged();
// Input and window changes, called by a backend from pumpEvents only. The
// platform layer (intuition) implements it.
void hostEvent(const HostEvent &event);
// Called by a backend at the start of every pump: the platform layer hands
// what was drawn since to the windows (showBitMap).
void hostFrame();

// The backend in use; chosen on first use (FARSIGHT_HOST=headless forces the
// headless one, as does a display that cannot be opened).
const HostOps &host();
// Lets a test put a backend of its own in place; null restores the default.
void setHostForTesting(const HostOps *ops);

const HostOps &headlessHost();
// The SDL backend, or null when no display can be opened. Stopping it closes
// the display connection (every window must be closed first); the next
// sdlHost() opens the display named then.
const HostOps *sdlHost();
void sdlHostStop();

// The headless host's in-memory clipboard and beep, for tests: another program
// writes the clipboard (and the change is reported), what it holds now, and how
// many beeps were asked for.
void headlessClipboardSetByOtherProgram(const char *text);
char *headlessClipboardText();  // malloc() buffer, or null when empty
unsigned long headlessBeepCount();
// Its primary selection, the same way.
void headlessPrimarySelectionSetByOtherProgram(const char *text);
char *headlessPrimarySelectionText();  // malloc() buffer, or null when empty

// The headless host's input, for tests: each event is queued and reaches the
// platform layer at the next pump. Thread-safe.
void headlessKey(HostWindow *window, uint16_t rawKey, bool down, uint16_t qualifiers);
void headlessPointer(HostWindow *window, int x, int y, uint16_t qualifiers);
void headlessButton(HostWindow *window, int button, bool down, int x, int y, uint16_t qualifiers);
void headlessWheel(HostWindow *window, int steps, int x, int y, uint16_t qualifiers);
void headlessCloseRequest(HostWindow *window);
void headlessResize(HostWindow *window, int width, int height);
void headlessFocus(HostWindow *window, bool gained);

// What a headless window shows, for tests.
struct HeadlessWindowState {
    int left, top, width, height;
    bool fullScreen, grabbed, pointerSet, pointerHidden, appIcon;
    int stackPosition;  // 0 frontmost
    char title[256];
};
bool headlessWindowState(const HostWindow *window, HeadlessWindowState *state);
// A double-click at (x, y) of the window, as the user's two presses.
void headlessDoubleClick(HostWindow *window, int x, int y);
// The AppIcons shown, most recent first (their titles are their texts);
// none past the last.
int headlessAppIconCount();
HostWindow *headlessAppIcon(int index);
// The colour 0x00RRGGBB the window shows at (x, y); 0 outside.
uint32_t headlessWindowPixel(const HostWindow *window, int x, int y);
int headlessWindowCount();  // AppIcons not included
// The display the headless host reports (1024 x 768 until changed).
void headlessSetDisplaySize(int width, int height);
// Its display modes: 640 x 480, 800 x 600, 1024 x 768, 1280 x 1024 and
// 1920 x 1080 until changed; none restores those.
void headlessSetDisplayModes(const HostDisplayMode *modes, int count);
// Whether the headless host offers video layers (not until a test asks).
void headlessOfferVideoLayers(bool offered);
