#include "input/input_queue.h"

#include "input/input.h"
#include "input/input_state.h"
#include "input/keyboard.h"

namespace {

bool append(InputQueue *queue, const QueuedInput &event) {
    if (queue->count >= kInputQueueSlots) return false;
    LONG slot = queue->head + queue->count;
    if (slot >= kInputQueueSlots) slot -= kInputQueueSlots;
    queue->slots[slot] = event;
    ++queue->count;
    return true;
}

}  // namespace

void clearInput(InputState *input) {
    input->queue.head = 0;
    input->queue.count = 0;
    resetPointerState(input);
    resetKeyboardState(input);
}

bool queuePointerEvent(InputQueue *queue, WORD x, WORD y, ULONG buttonMask) {
    QueuedInput event = {};
    event.type = kPointerInput;
    event.x = x;
    event.y = y;
    event.buttonMask = buttonMask;
    return append(queue, event);
}

bool queueKeyEvent(InputQueue *queue, ULONG keysym, bool down, ULONG scanCode) {
    QueuedInput event = {};
    event.type = kKeyInput;
    event.keysym = keysym;
    event.down = down ? 1 : 0;
    event.scanCode = scanCode;
    return append(queue, event);
}

bool inputQueued(const InputQueue *queue) { return queue->count > 0; }

bool takeInputEvent(InputQueue *queue, QueuedInput *event) {
    if (queue->count < 1) return false;
    if (queue->head >= kInputQueueSlots) queue->head = 0;
    *event = queue->slots[queue->head];
    ++queue->head;
    --queue->count;
    return true;
}
