// The connection's record: the socket and its reader, what the handshake
// learnt of the server, and what a waiting read listens to besides the server.
// Every protocol operation takes it; the client context of the shell is built
// on it, so the layers above hand their context down as it stands.
#pragma once

#include "base/limits.h"
#include "base/status.h"

#include <sys/select.h>

#include "config/options.h"
#include "platform/exec.h"
#include "platform/tls.h"

struct SocketRecord;
struct ByteSource;
struct ConnectionContext;

constexpr size_t kDesktopNameCapacity = kDesktopNameKept + 1;
constexpr size_t kFailureReasonCapacity = kFailureReasonKept + 1;

// What the connection asks of the layer above it, which sets the table with
// its own record as the owner: each hook is handed that owner back, never
// this record.
//
// Serves the program's windows, AppIcon and clipboard while a read waits for
// the server; returns a status (greater than 0 goes on). The shell installs its
// dispatcher here; the protocol engine only calls it.
typedef LONG (*EventDispatcher)(void *owner, ULONG signals);
// Asked when the server's certificate is not trusted by the system or the
// authority file: kStatusOk to go on with it, else the status that ends the
// attempt. None: such a certificate is refused.
typedef LONG (*CertificateHook)(void *owner, const TlsCertificateReport *report);
struct ConnectionHooks {
    EventDispatcher dispatchEvents;  // none: a wait serves nothing besides the server
    CertificateHook checkCertificate;
    void *owner;
};

// Called when a read is about to wait: the layer reading an update uses the
// idle moment (what the update has changed so far is drawn). It sets the hook
// with what it draws as the owner.
struct WaitHook {
    void (*call)(void *owner);
    void *owner;
};

// What protects the session: filled in by the handshake, shown by the
// information window.
struct SessionSecurity {
    ULONG type;        // the security type in use (1 None, 2 VNC authentication, 19 encrypted)
    ULONG subtype;     // with type 19: the subtype (256 Plain ... 262 X509Plain)
    UWORD encrypted;   // the stream goes through TLS
    UWORD plainOffered;  // the server offered a type that asks for a user name
    char protocol[16];
    char cipher[64];
    char fingerprint[kTlsFingerprintCapacity];  // of the server's certificate, when it showed one
};

struct ConnectionContext {
    char host[kHostCapacity];  // the server's
    ULONG port;
    SocketRecord *connection;
    // In listen mode, where servers call: one that calls during a session is turned away.
    SocketRecord *listener;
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
    char password[kPasswordCapacity];
    // What the server said of its extended clipboard (0: it has none, cut
    // text goes in ISO 8859-1), and the most text it takes unasked.
    ULONG serverClipboardFlags;
    ULONG serverClipboardTextLimit;
    // The server answered that it takes key events with the key's place.
    UWORD qemuKeyEvents;

    // The protocol options in force (the viewer's are the shell's).
    ProtocolOptions protocol;
    // Set by the shell from the options: reads block and the GUI waits for
    // them (FLAG), else a wait serves the program's windows too.
    UWORD blockingReads;

    // event sources of the one wait
    MsgPort *sharedPort;
    MsgPort *appIconPort;
    BYTE clipboardSignal;
    ConnectionHooks connectionHooks;
    WaitHook beforeWait;  // no call: a wait only waits
    // A wait ends by this time of waitClockMs as if woken without signals, so
    // that the dispatcher can serve a timer; 0: waits are not limited.
    long long wakeAtMs;
    // When the last real wait ended (monotonicMs): reads between waits take
    // what is there without one until kServeEventsEveryMs have passed.
    long long lastWaitMs;
    SessionSecurity security;
};

// Hands the signals that woke a wait to the layer above; without a dispatcher
// they are served by no one and the session goes on.
inline LONG dispatchWaitEvents(ConnectionContext *context, ULONG signals) {
    const ConnectionHooks &hooks = context->connectionHooks;
    return hooks.dispatchEvents != nullptr ? hooks.dispatchEvents(hooks.owner, signals) : kStatusOk;
}

// The signals the GUI side of a wait listens to: both ports and the clipboard.
inline ULONG guiSignalMask(const ConnectionContext *context) {
    ULONG mask = 0;
    if (context->sharedPort != nullptr) mask |= 1UL << context->sharedPort->mp_SigBit;
    if (context->appIconPort != nullptr) mask |= 1UL << context->appIconPort->mp_SigBit;
    if (context->clipboardSignal >= 0 && context->clipboardSignal <= 31) mask |= 1UL << context->clipboardSignal;
    return mask;
}
