#include "display/pointer_state.h"

#include <array>

#include "display/display.h"
#include "platform/intuition.h"

namespace {

constexpr LONG kViewOnlyWidth = 16;
constexpr LONG kViewOnlyHeight = 24;

// The view-only pointer: two control words, then plane 0 and plane 1 of each
// of its 24 rows (13 to 23 empty), then two words that end the sprite.
constexpr std::array<UWORD, 2 + 2 * kViewOnlyHeight + 2> kViewOnlySprite{{
    0x0000, 0x0000,
    0x4F20, 0x7FE0, 0x8010, 0xD9B0, 0x30E0, 0x8010, 0x0900, 0x76E0,
    0x76E0, 0xFFF0, 0x56A0, 0xFFF0, 0x74E0, 0xFFF0, 0x8D10, 0xFFF0,
    0xF9F0, 0xFFF0, 0x1F80, 0x7FE0, 0x2040, 0x7FE0, 0x1F80, 0x3FC0,
    0x0000, 0x1F80,
}};

// SetPointer takes sprites by a mutable address; these are never written.
std::array<UWORD, kViewOnlySprite.size()> viewOnlySprite = kViewOnlySprite;
std::array<UWORD, 4> emptySprite{};

bool insideView(const Display *display, LONG x, LONG y) {
    return x >= display->marginLeft && x < display->marginLeft + display->viewWidth && y >= display->marginTop &&
           y < display->marginTop + display->viewHeight;
}

}  // namespace

void setPointerState(Display *display, LONG state, LONG x, LONG y, bool force) {
    Window *window = display->window;
    if (window == nullptr) return;
    if (!force && !insideView(display, x, y)) {
        if (display->pointerState != kPointerSystem) {
            ClearPointer(window);
            display->pointerState = kPointerSystem;
        }
        return;
    }
    if (state == display->pointerState && !force) return;
    switch (state) {
    case kPointerInvisible: SetPointer(window, emptySprite.data(), 0, 0, 0, 0); break;
    case kPointerViewOnly:
        SetPointer(window, viewOnlySprite.data(), kViewOnlyHeight, kViewOnlyWidth, 0, 0);
        break;
    case kPointerSystem:
    default: ClearPointer(window); break;
    }
    display->pointerState = state;
}
