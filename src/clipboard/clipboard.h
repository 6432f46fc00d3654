// The exchange with the system clipboard (clipboard.device unit 0, text as
// IFF FORM FTXT): text from the server is written there, and any program's
// later write raises the program's clipboard signal so the text can be sent.
#pragma once

#include "platform/exec.h"
#include "platform/exec_types.h"
#include "platform/utility.h"

struct IOClipReq;

// Who the change hook signals. Lives from openClipboard to closeClipboard.
struct ClipboardHookData {
    Task *task;
    BYTE signal;  // the bit number
};

// The clipboard layer's record: the device opened for the run, with its
// change hook. Plain data, zeroed while closed.
struct ClipboardState {
    MsgPort *port;
    IOClipReq *request;
    Hook hook;
    bool deviceOpen;
};

// Opens the device and installs the change hook; false when either fails (or
// it is open already). The device holds on to the record's hook: it stays
// where it is until closed. Every call below does nothing for a record that
// is closed, or none.
[[nodiscard]] bool openClipboard(ClipboardState *clipboard, ClipboardHookData *hookData);
void closeClipboard(ClipboardState *clipboard);  // safe when not open

// The text of every CHRS chunk of the clip, in order, in a buffer of its own
// (free with freeMemory; not terminated), or none when there is no text.
[[nodiscard]] UBYTE *readClipboard(ClipboardState *clipboard, ULONG *length);
// Writes text as the clip, without the change hook seeing our own write.
void writeClipboard(ClipboardState *clipboard, const UBYTE *text, ULONG length);

// The same in UTF-8, for servers that exchange more than ISO 8859-1 holds:
// the clip's UTF8 chunks (or its CHRS text converted); writing puts the text
// whole in a UTF8 chunk and, for readers of CHRS only, what ISO 8859-1 holds
// of it ('?' for the rest) in a CHRS chunk.
[[nodiscard]] UBYTE *readClipboardUtf8(ClipboardState *clipboard, ULONG *length);
void writeClipboardUtf8(ClipboardState *clipboard, const UBYTE *text, ULONG length);

// Whether the host's primary selection (select to copy), where it has one,
// takes part: another program's new selection then reaches us as a change of
// the clip, and what we write becomes the selection too.
void followPrimarySelection(ClipboardState *clipboard, bool follow);

// Called by clipboard.device on every change: signals the task, nothing more.
ULONG clipboardChangeHook(Hook *hook, APTR object, APTR message);
