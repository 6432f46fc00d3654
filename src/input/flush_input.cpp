#include <cstdint>

#include "decode/cursor.h"
#include "display/pointer_state.h"
#include "input/input.h"
#include "input/input_state.h"
#include "input/keyboard.h"
#include "rfb/client_messages.h"
#include "decode/decode_context.h"
#include "display/display.h"

namespace {

LONG clamp(int64_t value, LONG size) {
    if (value < 0) return 0;
    if (value >= size) return size > 0 ? size - 1 : 0;
    return static_cast<LONG>(value);
}

LONG pointerStateWanted(const InputSettings &settings) {
    if (settings.viewOnly) return kPointerViewOnly;
    if (settings.amigaCursor) return kPointerSystem;
    return kPointerInvisible;
}

}  // namespace

bool mapPointer(const Display *shown, LONG x, LONG y, LONG *framebufferX, LONG *framebufferY) {
    const Display &display = *shown;
    const auto width = static_cast<LONG>(display.framebuffer.width);
    const auto height = static_cast<LONG>(display.framebuffer.height);
    int64_t fx, fy;
    if (display.scale) {
        // The whole framebuffer is fitted into the visible area.
        fx = display.viewWidth != 0 ? (int64_t{x} - display.marginLeft) * width / display.viewWidth : 0;
        fy = display.viewHeight != 0 ? (int64_t{y} - display.marginTop) * height / display.viewHeight : 0;
    } else {
        fx = int64_t{x} - display.marginLeft + display.viewX;
        fy = int64_t{y} - display.marginTop + display.viewY;
    }
    *framebufferX = clamp(fx, width);
    *framebufferY = clamp(fy, height);
    return x >= display.marginLeft && int64_t{x} < int64_t{display.marginLeft} + display.viewWidth &&
           y >= display.marginTop && int64_t{y} < int64_t{display.marginTop} + display.viewHeight;
}

LONG flushInput(InputState *input, DecodeContext *context, Display *display) {
    const InputSettings &settings = input->settings;
    LONG result = 1;
    bool moved = false, inside = false;
    LONG lastX = 0, lastY = 0;
    QueuedInput event;
    while (result > 0 && takeInputEvent(&input->queue, &event)) {
        if (event.type == kPointerInput) {
            setPointerState(display, pointerStateWanted(settings), event.x, event.y, false);
            LONG x, y;
            moved = true;
            inside = mapPointer(display, event.x, event.y, &x, &y);
            if (inside && !settings.viewOnly) {
                lastX = x;
                lastY = y;
                result = sendPointerEvent(context, static_cast<ULONG>(x), static_cast<ULONG>(y), event.buttonMask);
            }
        } else if (event.type == kKeyInput && !settings.viewOnly) {
            // A key without a place goes by its symbol alone, which such a
            // server also takes, rather than as a place it would ignore.
            if (context->qemuKeyEvents && event.scanCode != 0)
                result = sendQemuKeyEvent(context, event.keysym, event.down != 0, event.scanCode);
            else
                result = sendKeyEvent(context, event.keysym, event.down != 0);
        }
    }
    // The cursor stands for the user's pointer while that is over the view;
    // outside it the system pointer shows, and two pointers would be one too
    // many. (Watching only, the cursor is the server's and stays.)
    if (moved && !settings.noDisplay && !settings.viewOnly) {
        setCursorAway(context, !inside);
        if (inside) moveCursor(context, lastX, lastY);
    }
    return result > 0 ? 1 : result;
}

LONG releaseHeldInput(InputState *input, DecodeContext *context, Display *display) {
    releaseHeldKeys(input);
    return flushInput(input, context, display);
}
