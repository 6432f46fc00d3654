// One connection attempt from start to end, and what its ending leads to.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;

// Opens the stack, connects, runs the handshake and the session, and tears
// everything down again; returns the status that ended the attempt.
[[nodiscard]] LONG connectAndRun(ClientContext *context);

// Tells the user how an attempt ended. Returns 1 to show the connection window
// again, else the status that ends the program.
[[nodiscard]] LONG reportStatus(ClientContext *context, LONG status);

// The stack's error number taken when the last connection was closed.
LONG savedErrorNumber();
