// Cut text between the server and the clipboard, in both of its forms: the
// classic one in ISO 8859-1, and the extended one (UTF-8, compressed, with
// capabilities, notices and requests) with servers that announce it.
#pragma once

#include "base/limits.h"
#include "platform/exec_types.h"

struct ClipboardState;
struct ConnectionContext;

// ServerCutText after its 8 fixed bytes (type, padding, length); with
// noClipboard its text is read past and requests for ours go unanswered.
[[nodiscard]] LONG readServerCutText(ClipboardState *clipboard, ConnectionContext *context, const UBYTE fixed[8],
                                     bool noClipboard);
// The clipboard changed: tells the server, unless noClipboard; 1 when nothing
// was sent (also for an empty or unreadable clipboard).
[[nodiscard]] LONG sendClipboard(ClipboardState *clipboard, ConnectionContext *context, bool noClipboard);
