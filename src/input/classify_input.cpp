#include "input/input.h"
#include "input/input_state.h"
#include "input/keyboard.h"
#include "platform/intuition.h"

namespace {

constexpr ULONG kButtonLeft = 1;
constexpr ULONG kButtonMiddle = 2;
constexpr ULONG kButtonRight = 4;
constexpr ULONG kWheelUp = 8;
constexpr ULONG kWheelDown = 16;

void changeButtons(InputState *input, const IntuiMessage *message) {
    ULONG &buttons = input->buttons;
    bool &middleEmulated = input->middleEmulated;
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
void queueWheelStep(InputState *input, const IntuiMessage *message, ULONG wheelButton) {
    queuePointerEvent(&input->queue, message->MouseX, message->MouseY, input->buttons | wheelButton);
    queuePointerEvent(&input->queue, message->MouseX, message->MouseY, input->buttons & ~wheelButton);
}

}  // namespace

void resetPointerState(InputState *input) {
    input->buttons = 0;
    input->middleEmulated = false;
}

bool classifyInput(InputState *input, ConnectionContext *context, const IntuiMessage *message) {
    switch (message->Class) {
    case IDCMP_MOUSEMOVE:
        queuePointerEvent(&input->queue, message->MouseX, message->MouseY, input->buttons);
        break;
    case IDCMP_MOUSEBUTTONS:
        changeButtons(input, message);
        queuePointerEvent(&input->queue, message->MouseX, message->MouseY, input->buttons);
        break;
    case IDCMP_RAWKEY:
        if (message->Code == RAWKEY_NM_WHEEL_UP)
            queueWheelStep(input, message, kWheelUp);
        else if (message->Code == RAWKEY_NM_WHEEL_DOWN)
            queueWheelStep(input, message, kWheelDown);
        else
            translateKey(input, context, message);
        break;
    case IDCMP_INACTIVEWINDOW:
        // Keys let go while another window has the input never reach us.
        releaseHeldKeys(input);
        break;
    default:
        break;
    }
    return inputQueued(&input->queue);
}
