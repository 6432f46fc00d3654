// Serves whatever signalled: the windows' shared port, the AppIcon port, the
// clipboard. Installed as the context's dispatcher, so a read that waits for
// the server keeps the windows alive too.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;
struct ConnectionContext;

[[nodiscard]] LONG dispatchEvents(ClientContext *context, ULONG signals);
// dispatchEvents as the connection's hook for a waiting read.
[[nodiscard]] LONG serveWhileWaiting(void *owner, ULONG signals);
