// The frames we draw around windows: a title bar that drags, the close and
// depth gadgets at its ends, the size gadget in the bottom right corner.
#include <algorithm>

#include "intuition_private.h"

namespace {

constexpr int kCloseWidth = 20;
constexpr int kDepthWidth = 24;
constexpr int kSizeWidth = 18;
constexpr int kSizeHeight = 10;

bool hasTitleBar(const Window *window) {
    return window->Title != nullptr ||
           (window->Flags & (WFLG_DRAGBAR | WFLG_DEPTHGADGET | WFLG_CLOSEGADGET)) != 0;
}

void box(RastPort *rastPort, ULONG pen, LONG x0, LONG y0, LONG x1, LONG y1) {
    SetAPen(rastPort, pen);
    RectFill(rastPort, x0, y0, x1, y1);
}

// A raised edge: light on the top and left, dark on the bottom and right.
void bevel(RastPort *rastPort, LONG x0, LONG y0, LONG x1, LONG y1) {
    box(rastPort, kPenShine, x0, y0, x1, y0);
    box(rastPort, kPenShine, x0, y0, x0, y1);
    box(rastPort, kPenShadow, x0, y1, x1, y1);
    box(rastPort, kPenShadow, x1, y0, x1, y1);
}

void outline(RastPort *rastPort, ULONG pen, LONG x0, LONG y0, LONG x1, LONG y1) {
    box(rastPort, pen, x0, y0, x1, y0);
    box(rastPort, pen, x0, y1, x1, y1);
    box(rastPort, pen, x0, y0, x0, y1);
    box(rastPort, pen, x1, y0, x1, y1);
}

void drawTitle(RastPort *rastPort, const WindowRecord *record, LONG left, LONG right, bool active) {
    const Window &window = record->window;
    if (rastPort->Font == nullptr || window.Title == nullptr || right <= left) return;
    // Cut the title where it would run into the depth gadget.
    ULONG count = static_cast<ULONG>(record->title.size());
    while (count > 0 && TextLength(rastPort, record->title.c_str(), count) > right - left) --count;
    SetAPen(rastPort, active ? kPenShine : kPenShadow);
    SetBPen(rastPort, active ? kPenFill : kPenBackground);  // the bar's colour, for the glyphs' edges
    SetDrMd(rastPort, JAM1);
    const LONG textTop = std::max<LONG>(1, (window.BorderTop - rastPort->Font->tf_YSize) / 2);
    Move(rastPort, left, textTop + rastPort->Font->tf_Baseline);
    Text(rastPort, record->title.c_str(), count);
}

}  // namespace

void computeBorders(Window *window) {
    const Screen *screen = window->WScreen;
    const ULONG flags = window->Flags;
    const int titleBar = screen->WBorTop + screen->Font->ta_YSize + 1;
    if (flags & WFLG_BORDERLESS) {
        window->BorderLeft = window->BorderRight = window->BorderBottom = 0;
        window->BorderTop = static_cast<BYTE>(hasTitleBar(window) ? titleBar : 0);
    } else {
        window->BorderLeft = screen->WBorLeft;
        window->BorderRight = screen->WBorRight;
        window->BorderBottom = screen->WBorBottom;
        window->BorderTop = static_cast<BYTE>(hasTitleBar(window) ? titleBar : screen->WBorTop);
    }
    if (flags & WFLG_SIZEGADGET) {
        const bool bottom = (flags & WFLG_SIZEBBOTTOM) != 0;
        const bool right = (flags & WFLG_SIZEBRIGHT) != 0 || !bottom;
        if (right) window->BorderRight = std::max<BYTE>(window->BorderRight, kSizeWidth);
        if (bottom) window->BorderBottom = std::max<BYTE>(window->BorderBottom, kSizeHeight);
    }
    recordOf(window)->hasTitleBar = hasTitleBar(window);
}

void drawFrame(Window *window) {
    WindowRecord *record = recordOf(window);
    RastPort frame = record->rastPort;  // our own pens, not the program's
    const LONG w = window->Width, h = window->Height;
    const LONG bl = window->BorderLeft, bt = window->BorderTop, br = window->BorderRight, bb = window->BorderBottom;
    if (bl + bt + br + bb == 0) return;
    const bool active = (window->Flags & WFLG_WINDOWACTIVE) != 0;
    if (bt > 0) box(&frame, active ? kPenFill : kPenBackground, 0, 0, w - 1, bt - 1);
    if (bl > 0) box(&frame, kPenBackground, 0, bt, bl - 1, h - 1);
    if (br > 0) box(&frame, kPenBackground, w - br, bt, w - 1, h - 1);
    if (bb > 0) box(&frame, kPenBackground, 0, h - bb, w - 1, h - 1);
    bevel(&frame, 0, 0, w - 1, h - 1);
    if (bl > 0 && bt > 0 && br > 0 && bb > 0) {
        outline(&frame, kPenShadow, bl - 1, bt - 1, w - br, h - bb);  // the inner edge
    }

    LONG titleLeft = 4, titleRight = w - 4;
    if (record->hasTitleBar && (window->Flags & WFLG_CLOSEGADGET)) {
        bevel(&frame, 0, 0, kCloseWidth - 1, bt - 1);
        outline(&frame, kPenShadow, kCloseWidth / 2 - 3, bt / 2 - 2, kCloseWidth / 2 + 2, bt / 2 + 2);
        box(&frame, kPenShine, kCloseWidth / 2 - 2, bt / 2 - 1, kCloseWidth / 2 + 1, bt / 2 + 1);
        titleLeft = kCloseWidth + 4;
    }
    if (record->hasTitleBar && (window->Flags & WFLG_DEPTHGADGET)) {
        const LONG x = w - kDepthWidth;
        bevel(&frame, x, 0, w - 1, bt - 1);
        outline(&frame, kPenShadow, x + 5, 2, x + 14, bt - 5);
        box(&frame, kPenShine, x + 9, 4, x + 18, bt - 3);
        outline(&frame, kPenShadow, x + 9, 4, x + 18, bt - 3);
        titleRight = x - 4;
    }
    if (window->Flags & WFLG_SIZEGADGET) {
        const LONG x = w - std::max<LONG>(br, kSizeWidth), y = h - std::max<LONG>(bb, kSizeHeight);
        bevel(&frame, x, y, w - 1, h - 1);
        outline(&frame, kPenShadow, x + 4, y + 2, w - 5, h - 3);
        box(&frame, kPenShine, x + 4, y + 2, x + 9, y + 5);
    }
    drawTitle(&frame, record, titleLeft, titleRight, active);
    drawBorderGadgets(window);
}

FramePart framePartAt(const Window *window, int x, int y) {
    if (x < 0 || y < 0 || x >= window->Width || y >= window->Height) return FramePart::none;
    const auto *record = reinterpret_cast<const WindowRecord *>(window);
    if ((window->Flags & WFLG_SIZEGADGET) && x >= window->Width - std::max<int>(window->BorderRight, kSizeWidth) &&
        y >= window->Height - std::max<int>(window->BorderBottom, kSizeHeight)) {
        return FramePart::sizeGadget;
    }
    if (!record->hasTitleBar || y >= window->BorderTop) return FramePart::none;
    if ((window->Flags & WFLG_CLOSEGADGET) && x < kCloseWidth) return FramePart::closeGadget;
    if ((window->Flags & WFLG_DEPTHGADGET) && x >= window->Width - kDepthWidth) return FramePart::depthGadget;
    return (window->Flags & WFLG_DRAGBAR) ? FramePart::dragBar : FramePart::none;
}
