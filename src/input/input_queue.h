// The input queue: pointer and key events of the viewer window, collected
// between two flushes and sent to the server in one go.
#pragma once

#include "platform/exec_types.h"

enum InputEventType : ULONG { kPointerInput = 1, kKeyInput = 2 };

struct QueuedInput {
    ULONG type;  // InputEventType
    WORD x, y;   // window coordinates (pointer)
    ULONG buttonMask;
    ULONG keysym;
    ULONG down;  // 1 pressed, 0 released (key)
    ULONG scanCode;  // the key's place (scan_codes.h), 0 none: for servers that take it
};

constexpr LONG kInputQueueSlots = 32;

// The events in order, oldest at head.
struct InputQueue {
    QueuedInput slots[kInputQueueSlots];
    LONG head;
    LONG count;
};

struct InputState;

// Empties the queue and forgets the held buttons and modifiers; every session
// starts this way.
void clearInput(InputState *input);
// False when the queue is full: the event is dropped.
bool queuePointerEvent(InputQueue *queue, WORD x, WORD y, ULONG buttonMask);
bool queueKeyEvent(InputQueue *queue, ULONG keysym, bool down, ULONG scanCode);
bool inputQueued(const InputQueue *queue);
// The oldest event, taken off the queue; false when there is none.
bool takeInputEvent(InputQueue *queue, QueuedInput *event);
