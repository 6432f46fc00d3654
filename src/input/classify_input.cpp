#include "input/input.h"
#include "input/keyboard.h"
#include "platform/intuition.h"

namespace {

constexpr ULONG kButtonLeft = 1;
constexpr ULONG kButtonMiddle = 2;
constexpr ULONG kButtonRight = 4;
constexpr ULONG kWheelUp = 8;
constexpr ULONG kWheelDown = 16;

ULONG buttons = 0;
// The left button went down with right Amiga held and stands for the middle
// button until it comes up, whatever happens to right Amiga meanwhile.
bool middleEmulated = false;

void changeButtons(const IntuiMessage *message) {
    switch (message->Code) {
    case SELECTDOWN:
        if (message->Qualifier & IEQUALIFIER_RCOMMAND) {
            middleEmulated = true;
            buttons |= kButtonMiddle;
        } else {
            buttons |= kButtonLeft;
        }
        break;
    case SELECTUP:
        buttons &= ~kButtonLeft;
        if (middleEmulated) {
            middleEmulated = false;
            buttons &= ~(kButtonLeft | kButtonMiddle);
        }
        break;
    case MENUDOWN: buttons |= kButtonRight; break;
    case MENUUP: buttons &= ~kButtonRight; break;
    case MIDDLEDOWN: buttons |= kButtonMiddle; break;
    case MIDDLEUP: buttons &= ~kButtonMiddle; break;
    default: break;
    }
}

// A wheel step is a press and release of its button.
void queueWheelStep(const IntuiMessage *message, ULONG wheelButton) {
    queuePointerEvent(message->MouseX, message->MouseY, buttons | wheelButton);
    queuePointerEvent(message->MouseX, message->MouseY, buttons & ~wheelButton);
}

}  // namespace

void resetPointerState() {
    buttons = 0;
    middleEmulated = false;
}

bool classifyInput(ConnectionContext *context, const IntuiMessage *message) {
    switch (message->Class) {
    case IDCMP_MOUSEMOVE:
        queuePointerEvent(message->MouseX, message->MouseY, buttons);
        break;
    case IDCMP_MOUSEBUTTONS:
        changeButtons(message);
        queuePointerEvent(message->MouseX, message->MouseY, buttons);
        break;
    case IDCMP_RAWKEY:
        if (message->Code == RAWKEY_NM_WHEEL_UP)
            queueWheelStep(message, kWheelUp);
        else if (message->Code == RAWKEY_NM_WHEEL_DOWN)
            queueWheelStep(message, kWheelDown);
        else
            translateKey(context, message);
        break;
    case IDCMP_INACTIVEWINDOW:
        // Keys let go while another window has the input never reach us.
        releaseHeldKeys(context);
        break;
    default:
        break;
    }
    return inputQueued();
}
