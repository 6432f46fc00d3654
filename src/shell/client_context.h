// The client context: the one record of a run. It is built on the layers'
// contexts, each the one below with that layer's records added (connection,
// decoders, viewer with the display, dialogs), so that a layer's operations
// take their own context and the shell hands its own down as it stands. What
// is left here is the shell's: the AppIcon, the options window's copies, the
// title and the session flags.
//
// This header is plain data so that the shell's parts can include it; the
// records it holds come from the layers that own them.
#pragma once

#include "clipboard/clipboard.h"
#include "config/options.h"
#include "gui/gui_context.h"
#include "input/input_state.h"
#include "platform/exec.h"
#include "platform/icon.h"

constexpr size_t kTitleCapacity = 256;

enum ConnectionWindowResult : LONG { kConnectionWindowNone = 0, kConnectionWindowConnect = 1, kConnectionWindowQuit = 3 };

struct ClientContext : GuiContext {
    // the iconified program (its port is the connection's, a source of the wait)
    struct AppIcon *appIcon;
    // what it shows when the program has no icon of its own, while iconified
    DiskObject builtInIcon;
    // the viewer display's operations, once it exists (none: they do nothing)
    const struct DisplayHooks *displayHooks;

    // the viewer window's input between its messages and the server
    InputState userInput;
    // the system clipboard, opened by the program for its run (none: closed)
    ClipboardState *clipboard;

    // The viewer options in force: the shell hands each layer below what they
    // say of it (handOptionsToLayers).
    ViewerOptions viewer;
    // options: backups and edit copies for the options window, and what the
    // server was last told (the protocol options in force are the connection's)
    ProtocolOptions sentSettings;
    ProtocolOptions protocolBackup;
    ProtocolOptions protocolEdit;
    ViewerOptions viewerBackup;
    ViewerOptions viewerEdit;

    char *programPath;
    char title[kTitleCapacity];

    // session flags
    UWORD sessionRunning;  // the handshake is done: client messages may be sent
    UWORD clipboardPending;  // the clipboard changed before that; the session's first wait sends it
    UWORD askOnce;
    UWORD screenSizeAsked;  // the own screen's size went to the server (REMOTERESIZE)
    LONG connectionWindowResult;  // ConnectionWindowResult
    // the socket error that ended the last connection attempt (EINTR: the
    // user interrupted it), 0 at the start of each
    LONG lastErrorNumber;
};

// The owner the shell sets in the layers' hook tables is its client context
// (installClientHooks), which each hook is handed back.
inline ClientContext *clientOfHook(void *owner) { return static_cast<ClientContext *>(owner); }

// Hands the layers below the shell's answers, with the context as their owner.
void installClientHooks(ClientContext *context);
