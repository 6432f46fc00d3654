#include "display/display_setup.h"

#include "platform/intuition.h"
#include "base/resources.h"

void initDisplay(Display *display, DisplayOpenHook afterOpenHook, DisplayCloseHook beforeCloseHook, void *hookContext,
                 MsgPort *sharedPort, LONG left, LONG top, LONG width, LONG height) {
    display->afterOpenHook = afterOpenHook;
    display->beforeCloseHook = beforeCloseHook;
    display->hookContext = hookContext;
    display->sharedPort = sharedPort;
    display->savedLeft = left;
    display->savedTop = top;
    display->savedWidth = width;
    display->savedHeight = height;
    display->kind = kDisplayClosed;
    display->shortTitle[0] = '\0';
    display->windowTitle[0] = '\0';
    display->publicName[0] = '\0';
    display->viewX = display->viewY = 0;
    display->wantedViewX = display->wantedViewY = 0;
    for (LONG &pen : display->penTable) pen = -1;
    display->pensLoaded = 0;
}

void setWindowTitle(Display *display, CONST_STRPTR title) {
    // The window and screen may still show the old text while the buffer
    // changes under them.
    if (display->window != nullptr) SetWindowTitles(display->window, nullptr, nullptr);
    copyString(display->windowTitle, title != nullptr ? title : "", sizeof(display->windowTitle));
    if (display->window != nullptr) SetWindowTitles(display->window, display->windowTitle, display->windowTitle);
}

void getWindowBox(const Display *display, LONG *left, LONG *top, LONG *width, LONG *height) {
    // An own screen's window is not the window box the user knows: that is
    // kept for the way back to a window.
    if (display->kind == kDisplayKindWindow && display->window != nullptr) {
        *left = display->window->LeftEdge;
        *top = display->window->TopEdge;
        *width = display->viewWidth;
        *height = display->viewHeight;
        return;
    }
    *left = display->savedLeft;
    *top = display->savedTop;
    *width = display->savedWidth;
    *height = display->savedHeight;
}
