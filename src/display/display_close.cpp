#include "display/display_pens.h"
#include "display/display_setup.h"
#include "display/gadget_layer.h"
#include "display/toolbar.h"
#include "display/viewport.h"
#include "platform/dos.h"
#include "platform/gadtools.h"
#include "platform/intuition.h"

namespace {

// Other programs' windows keep a public screen open; they are given a second each time.
constexpr LONG kScreenRetryTicks = 50;

}  // namespace

void closeDisplay(Display *display) {
    if (display->beforeCloseHook != nullptr) display->beforeCloseHook(display->hookContext);
    if (display->kind == kDisplayKindWindow && display->window != nullptr) {
        display->savedLeft = display->window->LeftEdge;
        display->savedTop = display->window->TopEdge;
        display->savedWidth = display->viewWidth;
        display->savedHeight = display->viewHeight;
    }
    display->kind = kDisplayClosed;
    (void)chooseRenderMode(display, false, false, false);

    freeToolbar(display);
    FreeVisualInfo(display->visualInfo);
    display->visualInfo = nullptr;

    if (display->window != nullptr) {
        disposeScrollers(display->window, display->scrollers);
        display->scrollers = nullptr;
        FreeScreenDrawInfo(display->window->WScreen, display->drawInfo);
        display->drawInfo = nullptr;
        releaseDisplayPens(display);
        closeWindowSafely(display->window);
        display->window = nullptr;
        display->rastPort = nullptr;
    }
    if (display->screen != nullptr) {
        while (!CloseScreen(display->screen)) Delay(kScreenRetryTicks);
        display->screen = nullptr;
    }
    display->pointerState = kPointerSystem;
}
