// The client context: the one record of a run. Every operation takes it first
// and uses its own fields; the parts that own the fields are noted beside them.
//
// This header is plain data so that every layer can include it; the records it
// embeds come from the layers that own them.
#pragma once

#include <sys/select.h>

#include "config/options.h"
#include "decode/update_hooks.h"
#include "display/display.h"
#include "gui/dialog_records.h"
#include "platform/exec.h"

struct SocketRecord;
struct ByteSource;
struct DecoderState;
struct ClientContext;

constexpr size_t kDesktopNameCapacity = 128;
constexpr size_t kFailureReasonCapacity = 1024;
constexpr size_t kTitleCapacity = 256;

// Serves the program's windows, AppIcon and clipboard while a read waits for
// the server; returns a status (greater than 0 goes on). The shell installs its
// dispatcher here; the protocol engine only calls it.
typedef LONG (*EventDispatcher)(ClientContext *context, ULONG signals);

enum UpdateOutstanding : ULONG { kNoUpdateOutstanding = 0, kIncrementalOutstanding = 1, kFullOutstanding = 2 };

enum ConnectionWindowResult : LONG { kConnectionWindowNone = 0, kConnectionWindowConnect = 1, kConnectionWindowQuit = 3 };

struct ClientContext {
    // connection (socket layer, handshake)
    SocketRecord *connection;
    ByteSource *input;  // where server bytes come from; none: the connection's reader
    fd_set readSet;
    ULONG versionMajor;
    ULONG versionMinor;
    ULONG serverWidth;
    ULONG serverHeight;
    UWORD tightServer;  // the server listed the tight security type; never cleared
    UBYTE serverFormat[16];
    char desktopName[kDesktopNameCapacity];
    char failureReason[kFailureReasonCapacity];

    DecoderState *decoders;  // the connection's decoder state, from set-up to clean-up
    FramebufferResizeHook resizeHook;  // the shell's answer to DesktopSize

    // decoder scratch buffers, grow-only within one update
    UBYTE *readBuffer;
    UBYTE *decodeBuffer;
    ULONG readBufferCapacity;
    ULONG decodeBufferCapacity;

    Display display;  // with the framebuffer

    // dialogs
    DialogWindow statusWindow;
    InformationWindow information;
    DialogFont dialogFont;
    ULONG openDialogs[kOpenDialogSlots];  // DialogBit of each dialog closed with the display, back to front
    APTR fileRequester;
    APTR screenModeRequester;
    APTR fontRequester;

    // event sources of the one wait
    MsgPort *sharedPort;
    MsgPort *appIconPort;
    struct AppIcon *appIcon;  // while iconified
    BYTE clipboardSignal;
    EventDispatcher dispatchEvents;

    // options: in force, backups and edit copies for the options window, and
    // what the server was last told
    ProtocolOptions sentSettings;
    ProtocolOptions protocolBackup;
    ProtocolOptions protocol;
    ProtocolOptions protocolEdit;
    ViewerOptions viewerBackup;
    ViewerOptions viewer;
    ViewerOptions viewerEdit;

    char *programPath;
    char host[kHostCapacity];
    char password[kPasswordCapacity];
    ULONG port;
    char title[kTitleCapacity];

    // session flags
    UWORD sessionRunning;  // the handshake is done: client messages may be sent
    UWORD clipboardPending;  // the clipboard changed before that; the session's first wait sends it
    ULONG updateOutstanding;  // UpdateOutstanding
    UWORD incrementalAllowed;
    UWORD settingsChanged;
    UWORD askOnce;
    LONG connectionWindowResult;  // ConnectionWindowResult
};

// The signals the GUI side of a wait listens to: both ports and the clipboard.
inline ULONG guiSignalMask(const ClientContext *context) {
    ULONG mask = 0;
    if (context->sharedPort != nullptr) mask |= 1UL << context->sharedPort->mp_SigBit;
    if (context->appIconPort != nullptr) mask |= 1UL << context->appIconPort->mp_SigBit;
    if (context->clipboardSignal >= 0 && context->clipboardSignal <= 31) mask |= 1UL << context->clipboardSignal;
    return mask;
}
