// The display lives inside the client context; the cursor code works on the
// context, and this is how the display's own operations reach it: the shell
// gives its context to initDisplay as the display's hook context.
#pragma once

#include "shell/client_context.h"

inline ClientContext *contextOfDisplay(Display *display) { return static_cast<ClientContext *>(display->hookContext); }
