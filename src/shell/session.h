// The session on an open, negotiated connection.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;

[[nodiscard]] LONG runSession(ClientContext *context);

// One line that says what the server is: its size, pixel format and name.
void describeServer(const ClientContext *context, char *buffer, size_t size);
