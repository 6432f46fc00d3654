// Serves whatever signalled: the windows' shared port, the AppIcon port, the
// clipboard. Installed as the context's dispatcher, so a read that waits for
// the server keeps the windows alive too.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;

[[nodiscard]] LONG dispatchEvents(ClientContext *context, ULONG signals);
