#include <algorithm>

#include "display/display.h"
#include "display/scroll_bars.h"
#include "display/toolbar.h"
#include "display/viewport.h"
#include "platform/boopsi.h"
#include "platform/intuition.h"

namespace {

constexpr LONG kArrowStep = 10;
// Held while sizing, these snap the window to the framebuffer's aspect ratio.
constexpr UWORD kAspectQualifiers = IEQUALIFIER_LSHIFT | IEQUALIFIER_RCOMMAND;

LONG scrollerTop(Object *scroller) {
    IPTR value = 0;
    if (scroller == nullptr || !GetAttr(PGA_Top, scroller, &value)) return 0;
    return static_cast<LONG>(static_cast<intptr_t>(value));
}

LONG clampScroll(LONG position, LONG framebufferSize, LONG viewSize) {
    return std::max<LONG>(std::min(position, framebufferSize - viewSize), 0);
}

void stepArrow(Display *display, UWORD id) {
    const LONG width = static_cast<LONG>(display->framebuffer.width);
    const LONG height = static_cast<LONG>(display->framebuffer.height);
    LONG x = display->viewX, y = display->viewY;
    switch (id) {
    case kUpArrowId:
        if (y <= 0) return;
        y = std::max<LONG>(y - kArrowStep, 0);
        break;
    case kDownArrowId:
        if (y + display->viewHeight >= height) return;
        y += kArrowStep;
        if (y + display->viewHeight >= height) y = height - display->viewHeight;
        break;
    case kLeftArrowId:
        if (x <= 0) return;
        x = std::max<LONG>(x - kArrowStep, 0);
        break;
    case kRightArrowId:
        if (x + display->viewWidth >= width) return;
        x += kArrowStep;
        if (x + display->viewWidth >= width) x = width - display->viewWidth;
        break;
    default: return;
    }
    scrollView(display, x, y);
    const bool vertical = id == kUpArrowId || id == kDownArrowId;
    updateScrollers(display, vertical, !vertical);
}

void followScrollers(Display *display, const IntuiMessage *message) {
    if (display->scale || display->scrollers == nullptr) return;
    const auto *tags = static_cast<const TagItem *>(message->IAddress);
    const auto id = static_cast<UWORD>(GetTagData(GA_ID, 0, tags));
    if (id >= kUpArrowId && id <= kRightArrowId) {
        stepArrow(display, id);
        return;
    }
    const LONG x = clampScroll(scrollerTop(display->scrollers->horizontal),
                               static_cast<LONG>(display->framebuffer.width), display->viewWidth);
    const LONG y = clampScroll(scrollerTop(display->scrollers->vertical),
                               static_cast<LONG>(display->framebuffer.height), display->viewHeight);
    if (x != display->viewX || y != display->viewY) scrollView(display, x, y);
}

// The help text of a gadget of the window, or none.
CONST_STRPTR helpTextOf(const Window *window, const void *address) {
    for (const Gadget *gadget = window->FirstGadget; gadget != nullptr; gadget = gadget->NextGadget) {
        if (gadget != address) continue;
        const auto *text = static_cast<CONST_STRPTR>(gadget->UserData);
        return text != nullptr && text[0] != '\0' ? text : nullptr;
    }
    return nullptr;
}

void showHelp(Display *display, const IntuiMessage *message) {
    Window *window = display->window;
    CONST_STRPTR help = message->IAddress != nullptr ? helpTextOf(window, message->IAddress) : nullptr;
    if (help == nullptr) {
        SetWindowTitles(window, display->windowTitle, display->windowTitle);
    } else if (display->kind == kDisplayKindScreen) {
        SetWindowTitles(window, nullptr, help);
    } else {
        SetWindowTitles(window, help, nullptr);
    }
}

}  // namespace

void refreshFrame(Display *display) {
    if (display->window == nullptr) return;
    updateScrollers(display, false, false);
    RefreshWindowFrame(display->window);
    drawToolbar(display);
}

LONG handleDisplayMessage(Display *display, const IntuiMessage *message) {
    Window *window = display->window;
    if (window == nullptr || message == nullptr) return 1;
    switch (message->Class) {
    case IDCMP_NEWSIZE:
        layoutViewport(display);
        // The snap is a resize of the program's own, which is not snapped again.
        if (display->resizePending == 0 && (message->Qualifier & kAspectQualifiers) != 0 &&
            resizeWindow(display, window->Width, window->Height, true)) {
            return 1;
        }
        display->resizePending = 0;
        refreshFrame(display);
        return chooseRenderMode(display, false, true, false) ? 1 : 0;
    case IDCMP_SIZEVERIFY: setWindowLimits(display); return 1;
    case IDCMP_IDCMPUPDATE: followScrollers(display, message); return 1;
    case IDCMP_GADGETHELP: showHelp(display, message); return 1;
    default: return 1;
    }
}
