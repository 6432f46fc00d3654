#include "display/window_box.h"

#include <algorithm>

#include "platform/intuition.h"

namespace {

constexpr LONG kBarHeightWithoutScreen = 11;

}  // namespace

ScreenMetrics defaultScreenMetrics() {
    ScreenMetrics metrics{};
    metrics.barHeight = kBarHeightWithoutScreen;
    Screen *screen = LockPubScreen(nullptr);
    if (screen == nullptr) return metrics;
    const LONG fontHeight = screen->Font != nullptr ? screen->Font->ta_YSize : 0;
    metrics.width = screen->Width;
    metrics.height = screen->Height;
    metrics.barHeight = screen->BarHeight + 1;
    metrics.borderLeft = screen->WBorLeft;
    metrics.borderTop = screen->WBorTop + fontHeight + 1;
    metrics.borderRight = screen->WBorRight;
    metrics.borderBottom = screen->WBorBottom;
    UnlockPubScreen(nullptr, screen);
    return metrics;
}

WindowBox computeWindowBox(const ScreenMetrics &screen, const WindowBoxRequest &request) {
    const LONG extraTop = request.toolbar ? request.toolbarHeight : 0;
    const LONG minimumWidth = request.toolbar ? request.toolbarWidth : 0;
    LONG width = request.savedWidth;
    LONG height = request.savedHeight;
    if (!request.scale) {
        width = std::min(width, request.framebufferWidth);
        height = std::min(height, request.framebufferHeight);
    }
    if (width < 0) width = request.framebufferWidth;
    if (height < 0) height = request.framebufferHeight;
    width = std::max(width, minimumWidth);
    height += extraTop;

    // Integer division rounds towards zero, as the centring wants.
    LONG left = request.savedLeft;
    LONG top = request.savedTop;
    if (left < 0) left = (screen.width - (width + screen.borderLeft + screen.borderRight)) / 2;
    if (top < 0) top = (screen.height - (height + screen.borderTop + screen.borderBottom)) / 2;
    return WindowBox{std::max<LONG>(left, 0), std::max<LONG>(top, 0), width, height};
}
