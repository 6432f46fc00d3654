// The clipboard's text on its way to the server.
#include "clipboard/clipboard_to_server.h"

#include "base/resources.h"
#include "base/status.h"
#include "clipboard/clipboard.h"
#include "rfb/client_messages.h"

LONG sendClipboard(ConnectionContext *context, bool noClipboard) {
    if (noClipboard) return kStatusOk;
    ULONG length = 0;
    UBYTE *text = readClipboard(&length);
    if (text == nullptr) return kStatusOk;
    LONG status = kStatusOk;
    if (length > 0) status = sendCutText(context, text, length);
    freeMemory(text);
    // A text too large to put into one message is left unsent, like an
    // unreadable clipboard; the session goes on.
    return status == kStatusNoMemory ? kStatusOk : status;
}
