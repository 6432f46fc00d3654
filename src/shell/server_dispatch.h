// Reads one whole server message and handles it.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;
struct DecodeContext;

enum : UBYTE {
    kServerFramebufferUpdate = 0,
    kServerSetColourMapEntries = 1,
    kServerBell = 2,
    kServerCutText = 3,
    kServerResize = 4,
    kServerFileListData = 130,
};

// 1 or more when handled, else the status that ends the session.
[[nodiscard]] LONG dispatchServerMessage(ClientContext *context);

// Each takes the message's fixed part, type byte first, already read.
[[nodiscard]] LONG readColourMap(ClientContext *context, const UBYTE fixed[6]);
[[nodiscard]] LONG readFileList(ClientContext *context, const UBYTE fixed[8]);

// The server's screen now has this size (the resize message, DesktopSize).
[[nodiscard]] LONG resizeFramebuffer(ClientContext *context, ULONG width, ULONG height);
// resizeFramebuffer as the decoders' hook for DesktopSize.
[[nodiscard]] LONG resizeOnDesktopSize(void *owner, ULONG width, ULONG height);
// The decoders' hook for DesktopName: the titles and an open information
// window show the new name.
void renameOnDesktopName(void *owner);
