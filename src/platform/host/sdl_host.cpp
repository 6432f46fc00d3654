// The SDL backend: a real display. On X11 the wait descriptor is the X
// connection SDL reads from.
#include <SDL_syswm.h>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../intuition_qualifiers.h"
#include "sdl_private.h"

namespace {

Display *xDisplay = nullptr;
SDL_Window *anchor = nullptr;  // hidden: gives the X connection before any window opens

// The modifier keys held, as the key events so far say: SDL's own state is
// that of every event pumped, which is ahead of the event being handled when
// keys come fast (Shift let go before the key it shifted is seen).
struct HeldModifier {
    SDL_Scancode scancode;
    uint16_t qualifier;
};
// The left Windows key is the left Amiga key; the right one and the menu key
// are the right Amiga key.
constexpr HeldModifier kModifierKeys[] = {
    {SDL_SCANCODE_LSHIFT, IEQUALIFIER_LSHIFT}, {SDL_SCANCODE_RSHIFT, IEQUALIFIER_RSHIFT},
    {SDL_SCANCODE_LCTRL, IEQUALIFIER_CONTROL}, {SDL_SCANCODE_RCTRL, IEQUALIFIER_CONTROL},
    {SDL_SCANCODE_LALT, IEQUALIFIER_LALT},     {SDL_SCANCODE_RALT, IEQUALIFIER_RALT},
    {SDL_SCANCODE_LGUI, IEQUALIFIER_LCOMMAND}, {SDL_SCANCODE_RGUI, IEQUALIFIER_RCOMMAND},
    {SDL_SCANCODE_APPLICATION, IEQUALIFIER_RCOMMAND}, {SDL_SCANCODE_MENU, IEQUALIFIER_RCOMMAND},
};
bool modifierHeld[std::size(kModifierKeys)] = {};

void trackModifier(SDL_Scancode scancode, bool down) {
    for (size_t i = 0; i < std::size(kModifierKeys); ++i)
        if (kModifierKeys[i].scancode == scancode) modifierHeld[i] = down;
}

uint16_t modifierQualifiers() {
    uint16_t qualifiers = 0;
    for (size_t i = 0; i < std::size(kModifierKeys); ++i)
        if (modifierHeld[i]) qualifiers |= kModifierKeys[i].qualifier;
    if (SDL_GetModState() & KMOD_CAPS) qualifiers |= IEQUALIFIER_CAPSLOCK;
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) qualifiers |= IEQUALIFIER_LEFTBUTTON;
    if (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) qualifiers |= IEQUALIFIER_MIDBUTTON;
    if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) qualifiers |= IEQUALIFIER_RBUTTON;
    return qualifiers;
}

bool keypadKey(SDL_Scancode scancode) {
    return (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD) ||
           scancode == SDL_SCANCODE_NUMLOCKCLEAR;
}

HostEvent eventFor(HostWindow *window, HostEventKind kind) {
    HostEvent event{};
    event.kind = kind;
    event.owner = window->owner;
    event.qualifiers = modifierQualifiers();
    return event;
}

void withDisplayPosition(HostEvent *event) {
    SDL_GetGlobalMouseState(&event->displayX, &event->displayY);
}

// The host reports moves only inside a window, where a window that asks for
// every move hears of the pointer outside it too: its last place, outside,
// is reported as a move when it leaves.
void pointerLeft(HostWindow *window) {
    HostEvent event = eventFor(window, HostEventKind::pointer);
    withDisplayPosition(&event);
    int left = 0, top = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->window, &left, &top);
    SDL_GetWindowSize(window->window, &width, &height);
    event.x = event.displayX - left;
    event.y = event.displayY - top;
    if (event.x >= 0 && event.y >= 0 && event.x < width && event.y < height) return;
    hostEvent(event);
}

void windowEvent(HostWindow *window, const SDL_WindowEvent &change) {
    switch (change.event) {
    case SDL_WINDOWEVENT_CLOSE: hostEvent(eventFor(window, HostEventKind::close)); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (window->pendingSizes > 0) {
            --window->pendingSizes;
        } else {
            HostEvent event = eventFor(window, HostEventKind::resize);
            event.x = change.data1;
            event.y = change.data2;
            hostEvent(event);
        }
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (window->pendingMoves > 0) {
            --window->pendingMoves;
        } else {
            HostEvent event = eventFor(window, HostEventKind::move);
            event.x = change.data1;
            event.y = change.data2;
            hostEvent(event);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        // SDL raises a window that takes the focus, as it does one it maps.
        if (change.event == SDL_WINDOWEVENT_FOCUS_GAINED) hostEvent(eventFor(window, HostEventKind::shown));
        HostEvent event = eventFor(window, HostEventKind::focus);
        event.down = change.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        hostEvent(event);
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        if (window->picture != nullptr) {
            int width = 0, height = 0;
            SDL_GetWindowSize(window->window, &width, &height);
            sdlShowBitMap(window, window->picture, 0, 0, width, height);
        }
        break;
    case SDL_WINDOWEVENT_ENTER: sdlApplyPointer(window); break;
    case SDL_WINDOWEVENT_LEAVE: pointerLeft(window); break;
    // SDL raises a window it sees mapped: an own screen must not end up
    // above its windows, so their order is put back.
    case SDL_WINDOWEVENT_SHOWN: hostEvent(eventFor(window, HostEventKind::shown)); break;
    default: break;
    }
}

// SDL hands on each X key event just before the key event it makes of it,
// and makes none of a key code it knows no scan code for. The X event waits
// here until the next event tells which it was.
XKeyEvent pendingKey{};
bool keyPending = false;

HostWindow *keyboardWindow(Uint32 windowId) {
    HostWindow *window = sdlWindowOf(windowId);
    // With the focus following the pointer (no window manager) SDL may not
    // know which window has it; the one we activated last does.
    return window != nullptr ? window : sdlActivatedWindow();
}

// The pending X key had no Amiga place: it goes as its key symbol.
void sendUnplacedKey() {
    if (!keyPending) return;
    keyPending = false;
    SDL_Window *focus = SDL_GetKeyboardFocus();
    HostWindow *window = keyboardWindow(focus != nullptr ? SDL_GetWindowID(focus) : 0);
    UnplacedKey keys[2];
    const int count = sdlUnplacedKeyEvents(xDisplay, pendingKey, keys);
    if (window == nullptr) return;
    for (int i = 0; i < count; ++i) {
        HostEvent event = eventFor(window, HostEventKind::key);
        event.rawKey = kHostKeyWithoutPosition;
        event.keySymbol = keys[i].symbol;
        event.down = keys[i].down;
        hostEvent(event);
    }
}

void handle(const SDL_Event &sdlEvent) {
    const bool keyEvent = sdlEvent.type == SDL_KEYDOWN || sdlEvent.type == SDL_KEYUP;
    if (!keyEvent) sendUnplacedKey();
    if (sdlEvent.type == SDL_SYSWMEVENT) {
        if (sdlEvent.syswm.msg != nullptr && sdlEvent.syswm.msg->subsystem == SDL_SYSWM_X11) {
            const XEvent &xEvent = sdlEvent.syswm.msg->msg.x11.event;
            if ((xEvent.type == KeyPress || xEvent.type == KeyRelease) && xDisplay != nullptr) {
                pendingKey = xEvent.xkey;
                keyPending = true;
            } else {
                sdlClipboardEvent(xEvent);
            }
        }
        return;
    }
    switch (sdlEvent.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        trackModifier(sdlEvent.key.keysym.scancode, sdlEvent.type == SDL_KEYDOWN);
        const uint8_t rawKey = amigaRawKey(sdlEvent.key.keysym.scancode);
        // A key SDL knows that has no Amiga place goes as its X key symbol too.
        if (rawKey == 0xFF) {
            sendUnplacedKey();
            return;
        }
        keyPending = false;
        HostWindow *window = keyboardWindow(sdlEvent.key.windowID);
        if (window == nullptr) return;
        HostEvent event = eventFor(window, HostEventKind::key);
        event.rawKey = rawKey;
        event.down = sdlEvent.type == SDL_KEYDOWN;
        if (sdlEvent.key.repeat) event.qualifiers |= IEQUALIFIER_REPEAT;
        if (keypadKey(sdlEvent.key.keysym.scancode)) event.qualifiers |= IEQUALIFIER_NUMERICPAD;
        hostEvent(event);
        return;
    }
    case SDL_MOUSEMOTION: {
        HostWindow *window = sdlWindowOf(sdlEvent.motion.windowID);
        if (window == nullptr) return;
        HostEvent event = eventFor(window, HostEventKind::pointer);
        event.x = sdlEvent.motion.x;
        event.y = sdlEvent.motion.y;
        withDisplayPosition(&event);
        hostEvent(event);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        HostWindow *window = sdlWindowOf(sdlEvent.button.windowID);
        const Uint8 button = sdlEvent.button.button;
        if (window == nullptr || button < SDL_BUTTON_LEFT || button > SDL_BUTTON_RIGHT) return;
        HostEvent event = eventFor(window, HostEventKind::button);
        // SDL numbers them left, middle, right, as we do.
        event.button = button;
        event.down = sdlEvent.type == SDL_MOUSEBUTTONDOWN;
        event.clicks = sdlEvent.button.clicks;
        event.x = sdlEvent.button.x;
        event.y = sdlEvent.button.y;
        withDisplayPosition(&event);
        hostEvent(event);
        return;
    }
    case SDL_MOUSEWHEEL: {
        HostWindow *window = sdlWindowOf(sdlEvent.wheel.windowID);
        if (window == nullptr || sdlEvent.wheel.y == 0) return;
        HostEvent event = eventFor(window, HostEventKind::wheel);
        event.wheel = sdlEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdlEvent.wheel.y : sdlEvent.wheel.y;
        SDL_GetMouseState(&event.x, &event.y);
        withDisplayPosition(&event);
        hostEvent(event);
        return;
    }
    case SDL_WINDOWEVENT: {
        HostWindow *window = sdlWindowOf(sdlEvent.window.windowID);
        if (window != nullptr) windowEvent(window, sdlEvent.window);
        return;
    }
    default: return;
    }
}

int descriptor() { return xDisplay != nullptr ? ConnectionNumber(xDisplay) : -1; }

void pump() {
    hostFrame();
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) handle(event);
    sendUnplacedKey();
    sdlReportSelectionChanges();
}

// SDL reads the X connection into Xlib's queue and its own; poll() on the
// descriptor sees neither.
bool queued() {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    return xDisplay != nullptr && XEventsQueued(xDisplay, QueuedAfterFlush) > 0;
}

void beep() {
    if (xDisplay == nullptr) return;
    XBell(xDisplay, 0);
    XFlush(xDisplay);
}

void displaySize(int *width, int *height) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 1024;
        *height = 768;
    }
}

int displayModes(HostDisplayMode *modes, int max) {
    const int count = std::max(0, SDL_GetNumDisplayModes(0));
    for (int i = 0; i < count && i < max; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        modes[i] = {mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate};
    }
    return count;
}

// SDL opens an X input method at its start, for text input the program
// never asks for: every key goes to the server (or to a gadget) by its place
// and the keymap, and a compose sequence is the remote desktop's to make. The
// input method would first read the locale's whole compose table (thousands
// of lines in a UTF-8 locale, the largest part of SDL's start and a good part
// of the time to the first picture); an empty one is read instead, and the
// environment is given back as it was for everything started later.
class ComposeTableSkipped {
public:
    ComposeTableSkipped() {
        const char *old = std::getenv(kVariable);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(kVariable, "/dev/null", 1);
    }
    ~ComposeTableSkipped() {
        if (had_) {
            setenv(kVariable, old_.c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
    }
    ComposeTableSkipped(const ComposeTableSkipped &) = delete;
    ComposeTableSkipped &operator=(const ComposeTableSkipped &) = delete;

private:
    static constexpr const char *kVariable = "XCOMPOSEFILE";
    bool had_ = false;
    std::string old_;
};

bool start() {
    // Without a desktop to show windows on, SDL could still take the console's
    // display; that is never what a viewer started there wants.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
    // The program handles Ctrl-C itself; SDL would turn it into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates a window is also a click into it, as on the Amiga.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A desktop that is there but slow to answer (a loaded machine) may fail
    // the first try; a viewer that then ran without a window would show
    // nothing at all, so it tries again and says so when it gives up.
    int tries = 0;
    bool started = false;
    {
        const ComposeTableSkipped skipped;
        while (!(started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) && ++tries < 3) SDL_Delay(250);
    }
    if (!started) {
        std::fprintf(stderr, "farsight: cannot open the display (%s); running without one\n", SDL_GetError());
        return false;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_StopTextInput();
    anchor = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (anchor != nullptr) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(anchor, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
            xDisplay = info.info.x11.display;
        }
    }
    sdlWatchClipboard();
    return true;
}

}  // namespace

Display *sdlDisplay() { return xDisplay; }

namespace {
bool running = false;
}  // namespace

const HostOps *sdlHost() {
    if (!running) running = start();
    if (!running) return nullptr;
    static const HostOps ops = {
        "sdl",
        descriptor,
        pump,
        queued,
        sdlGetClipboard,
        sdlSetClipboard,
        beep,
        nullptr,  // requesters are windows of ours
        sdlOpenWindow,
        sdlCloseWindow,
        sdlMoveWindow,
        sdlResizeWindow,
        sdlRaiseWindow,
        sdlLowerWindow,
        sdlSetWindowTitle,
        sdlShowBitMapBoxes,
        sdlGrabInput,
        displaySize,
        displayModes,
        sdlSetPointer,
        sdlClearPointer,
        sdlWindowSize,
        []() { return true; },
        sdlFocusWindow,
        sdlGetPrimarySelection,
        sdlSetPrimarySelection,
    };
    return &ops;
}

void sdlHostStop() {
    if (!running) return;
    sdlForgetClipboard();
    if (anchor != nullptr) SDL_DestroyWindow(anchor);
    anchor = nullptr;
    xDisplay = nullptr;
    // Nothing else of the program uses SDL: all of it goes, its D-Bus link too.
    SDL_Quit();
    running = false;
}

