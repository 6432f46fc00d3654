#include "support/display_window.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "render/direct.h"
#include "render/display_value.h"
#include "decode/stored_pixel.h"
#include "render/render.h"
#include "support/stored_pixels.h"

DisplayWindow::DisplayWindow(Display *display) : display_(display) {
    const Framebuffer &fb = display->framebuffer;
    bitMap_ = AllocBitMap(fb.width, fb.height, 24, 0, nullptr);
    if (bitMap_ == nullptr) return;
    InitRastPort(&rastPort_);
    rastPort_.BitMap = bitMap_;
    display->renderMode = kRenderDirect;
    display->kind = 1;
    display->trueColour = 1;
    display->viewX = display->viewY = 0;
    display->viewWidth = static_cast<LONG>(fb.width);
    display->viewHeight = static_cast<LONG>(fb.height);
    display->marginLeft = display->marginTop = display->marginRight = display->marginBottom = 0;
    display->rastPort = &rastPort_;
    ready_ = setUpDirect(display);
}

DisplayWindow::~DisplayWindow() {
    freeDirect(display_);
    display_->renderMode = kRenderNone;
    display_->kind = 0;
    display_->rastPort = nullptr;
    FreeBitMap(bitMap_);
}

::testing::AssertionResult showsFramebufferAndCursor(const DisplayWindow &window, const Display &display) {
    const Framebuffer &fb = display.framebuffer;
    const CursorState &cursor = display.cursor;
    const LONG left = cursor.x - cursor.hotX, top = cursor.y - cursor.hotY;
    // The picture at the drawn rectangle belongs to the current cursor only
    // when that is where the current cursor is; otherwise it was left behind
    // (by a cursor moved off the framebuffer, or one that is gone), and stays
    // for the user to see until its area is drawn again.
    const LONG x1 = std::max(left, LONG{0}), y1 = std::max(top, LONG{0});
    const LONG x2 = std::min(left + cursor.width, LONG(fb.width)), y2 = std::min(top + cursor.height, LONG(fb.height));
    const bool current = cursor.image != nullptr && x1 == cursor.drawnX && y1 == cursor.drawnY &&
                         x2 - x1 == cursor.drawnWidth && y2 - y1 == cursor.drawnHeight;
    for (LONG y = 0; y < LONG(fb.height); ++y) {
        for (LONG x = 0; x < LONG(fb.width); ++x) {
            const bool underCursor = x >= cursor.drawnX && x < cursor.drawnX + cursor.drawnWidth &&
                                     y >= cursor.drawnY && y < cursor.drawnY + cursor.drawnHeight;
            if (underCursor && !current) continue;
            ULONG stored = storedAt(fb, ULONG(x), ULONG(y));
            const char *what = "framebuffer";
            if (underCursor) {
                const size_t index = size_t(y - top) * size_t(cursor.width) + size_t(x - left);
                if (cursor.mask[index] != 0) {
                    stored = loadStoredPixel(cursor.image + index * fb.bytesPerPixel, fb.bytesPerPixel);
                    what = "cursor";
                }
            }
            const ULONG want = xrgbOf(stored, fb.bytesPerPixel, fb.colourTable);
            if (window.shown(x, y) != want)
                return ::testing::AssertionFailure() << "window pixel " << x << "," << y << " shows " << std::hex
                                                     << window.shown(x, y) << ", the " << what << " has " << want;
        }
    }
    return ::testing::AssertionSuccess();
}
