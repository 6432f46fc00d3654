// Every message the client sends. Each is built whole and written with one
// send, so the server never sees half a message between two others. Results
// are the send's: 1 or more sent, 0 or less a status.
#pragma once

#include "config/options.h"
#include "platform/exec_types.h"

struct ClientContext;

enum : UBYTE {
    kClientSetPixelFormat = 0,
    kClientSetEncodings = 2,
    kClientUpdateRequest = 3,
    kClientKeyEvent = 4,
    kClientPointerEvent = 5,
    kClientCutText = 6,
    kClientSetScale = 8,
};

[[nodiscard]] LONG sendSetPixelFormat(ClientContext *context, const UBYTE format[16]);
[[nodiscard]] LONG sendSetEncodings(ClientContext *context, const ProtocolOptions &options);
// Asks for the whole framebuffer at its current size.
[[nodiscard]] LONG sendUpdateRequest(ClientContext *context, bool incremental);
// Sends the update request the session needs now, if any (1 when none was due):
// one incremental request at a time, a full one as soon as one is wanted but
// never two, and with no display only full requests.
[[nodiscard]] LONG requestUpdate(ClientContext *context);
[[nodiscard]] LONG sendKeyEvent(ClientContext *context, ULONG keysym, bool down);
[[nodiscard]] LONG sendPointerEvent(ClientContext *context, ULONG x, ULONG y, ULONG buttonMask);
// The server scales what it sends by 1 / scale (low 8 bits).
[[nodiscard]] LONG sendSetScale(ClientContext *context, ULONG scale);
// ClientCutText with text as it stands (ISO 8859-1, not terminated).
[[nodiscard]] LONG sendCutText(ClientContext *context, const UBYTE *text, ULONG length);
// ClientCutText in its extended form: the flags word, then payload as given.
[[nodiscard]] LONG sendExtendedCutText(ClientContext *context, ULONG flags, const UBYTE *payload, ULONG length);
