// Input of the viewer window: window messages become queued pointer and key
// events, which a flush sends to the server.
#pragma once

#include "input/input_queue.h"
#include "platform/exec_types.h"

struct ConnectionContext;
struct DecodeContext;
struct Display;
struct InputState;
struct IntuiMessage;

// Queues the events of one viewer-window message; true when the queue holds
// events afterwards.
bool classifyInput(InputState *input, ConnectionContext *context, const IntuiMessage *message);
// Sends everything queued; 1, or the first send result of 0 or less (what is
// still queued then stays for the next flush). The connection takes the
// events, the display the pointer's shape and the cursor's place.
[[nodiscard]] LONG flushInput(InputState *input, DecodeContext *connection, Display *display);
// Lets go of every key still down on the server and sends that at once:
// before the display goes away and when the session ends.
[[nodiscard]] LONG releaseHeldInput(InputState *input, DecodeContext *connection, Display *display);
// Window point (x, y) to the framebuffer pixel it shows, clamped to the
// framebuffer; true when the point lies in the visible area.
bool mapPointer(const Display *display, LONG x, LONG y, LONG *framebufferX, LONG *framebufferY);
// Forgets the held buttons (clearInput does this with the queue).
void resetPointerState(InputState *input);
