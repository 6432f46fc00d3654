// Clipboard text between its forms: ISO 8859-1 (the classic clip and cut
// text), UTF-8 (the host and servers that exchange Unicode), and the line
// ends each side wants. Each result is a new buffer (free with freeMemory),
// none when there is no room for it.
#pragma once

#include "platform/exec_types.h"

// Whether the bytes are well-formed UTF-8 (ISO 8859-1 text beyond ASCII
// rarely is).
bool isUtf8(const UBYTE *text, ULONG length);
// Characters ISO 8859-1 lacks, and broken sequences, become '?'.
[[nodiscard]] UBYTE *latin1FromUtf8(const UBYTE *text, ULONG length, ULONG *resultLength);
[[nodiscard]] UBYTE *utf8FromLatin1(const UBYTE *text, ULONG length, ULONG *resultLength);
// Line ends: LF to CR LF (every CR LF stays as it is), and back.
[[nodiscard]] UBYTE *crlfFromLf(const UBYTE *text, ULONG length, ULONG *resultLength);
[[nodiscard]] UBYTE *lfFromCrlf(const UBYTE *text, ULONG length, ULONG *resultLength);
