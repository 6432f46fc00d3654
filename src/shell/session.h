// The session on an open, negotiated connection.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;

// What ended the session: a status of 0 or less.
[[nodiscard]] LONG runSession(ClientContext *context);

// The one wait of the session (see waitForSocketOrSignals): kSocketReadable,
// kSignalsArrived, or negative when the wait failed.
[[nodiscard]] LONG waitForEvents(ClientContext *context, ULONG *signals);
