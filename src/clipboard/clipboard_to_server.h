// Sends the clipboard to the server. The result is the send's: 1 or more
// sent, 0 or less a status.
#pragma once

#include "platform/exec_types.h"

struct ConnectionContext;

// Sends the clipboard's text unless noClipboard; 1 when nothing was sent (also
// for an empty or unreadable clipboard).
[[nodiscard]] LONG sendClipboard(ConnectionContext *context, bool noClipboard);
