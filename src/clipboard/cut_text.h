// Cut text between the server and the clipboard, in both of its forms: the
// classic one in ISO 8859-1, and the extended one (UTF-8, compressed, with
// capabilities, notices and requests) with servers that announce it.
#pragma once

#include "platform/exec_types.h"

struct ConnectionContext;

// The most text taken from the server in one piece; more is read and
// dropped, so nothing the server states sets the size of a buffer.
constexpr ULONG kCutTextLimit = 16UL * 1024 * 1024;

// ServerCutText after its 8 fixed bytes (type, padding, length).
[[nodiscard]] LONG readServerCutText(ConnectionContext *context, const UBYTE fixed[8]);
// The clipboard changed: tells the server, unless noClipboard; 1 when nothing
// was sent (also for an empty or unreadable clipboard).
[[nodiscard]] LONG sendClipboard(ConnectionContext *context, bool noClipboard);
