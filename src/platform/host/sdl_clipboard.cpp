// The SDL backend's clipboard. SDL reports only the first change by another
// program on X11, so the CLIPBOARD selection is watched with XFixes on SDL's
// own X connection; a change made by our own setting is not reported.
#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "sdl_private.h"

namespace {

int fixesEventBase = -1;
Atom clipboardAtom = None;
// The window that owned the selection after our last setting.
Window ourOwner = None;

}  // namespace

char *sdlGetClipboard() {
    if (SDL_HasClipboardText() != SDL_TRUE) return nullptr;
    char *text = SDL_GetClipboardText();
    if (text == nullptr) return nullptr;
    char *copy = nullptr;
    if (*text != '\0') {
        const size_t length = std::strlen(text);
        copy = static_cast<char *>(std::malloc(length + 1));
        if (copy != nullptr) std::memcpy(copy, text, length + 1);
    }
    SDL_free(text);
    return copy;
}

bool sdlSetClipboard(const char *text) {
    if (SDL_SetClipboardText(text != nullptr ? text : "") != 0) return false;
    Display *display = sdlDisplay();
    if (display != nullptr && clipboardAtom != None) ourOwner = XGetSelectionOwner(display, clipboardAtom);
    return true;
}

void sdlWatchClipboard() {
    Display *display = sdlDisplay();
    if (display == nullptr) return;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &fixesEventBase, &errorBase)) {
        fixesEventBase = -1;
        return;
    }
    clipboardAtom = XInternAtom(display, "CLIPBOARD", False);
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), clipboardAtom,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XFlush(display);
}

void sdlForgetClipboard() {
    fixesEventBase = -1;
    clipboardAtom = None;
    ourOwner = None;
}

void sdlClipboardEvent(const XEvent &event) {
    if (fixesEventBase < 0 || event.type != fixesEventBase + XFixesSelectionNotify) return;
    const auto &notice = reinterpret_cast<const XFixesSelectionNotifyEvent &>(event);
    if (notice.selection != clipboardAtom) return;
    if (notice.subtype == XFixesSetSelectionOwnerNotify && notice.owner != None && notice.owner == ourOwner) return;
    ourOwner = None;
    hostClipboardChanged();
}
