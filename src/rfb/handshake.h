// The opening of an RFB connection: version, security type, authentication,
// ClientInit and ServerInit. Each step returns 1 or more to go on, else the
// status that ends the connection.
#pragma once

#include "config/security_types.h"
#include "platform/exec_types.h"

struct ConnectionContext;

// Shows a progress text (and an optional second line) in the status window
// of the layer above, which is handed its own record back as the owner.
struct ProgressReporter {
    void (*show)(void *owner, CONST_STRPTR text, CONST_STRPTR detail);
    void *owner;
};

// Runs every step in order, showing each one's text first (progress may be
// none); the result is ServerInit's.
[[nodiscard]] LONG negotiate(ConnectionContext *context, const ProgressReporter *progress);

[[nodiscard]] LONG exchangeVersion(ConnectionContext *context);
[[nodiscard]] LONG negotiateSecurity(ConnectionContext *context);
[[nodiscard]] LONG authenticate(ConnectionContext *context, ULONG type);
[[nodiscard]] LONG vncAuthenticate(ConnectionContext *context);
[[nodiscard]] LONG readFailureReason(ConnectionContext *context);
[[nodiscard]] LONG sendClientInit(ConnectionContext *context);
[[nodiscard]] LONG readServerInit(ConnectionContext *context);
// length bytes of a desktop name (ServerInit's, or a new one during the
// session) into the context, cut at its capacity; the name is kept as sent,
// and made printable where it is shown.
[[nodiscard]] LONG readDesktopName(ConnectionContext *context, ULONG length);
// The first type of the user's list that the server offers (a subtype of the
// encrypting type is had through that type), or kSecurityInvalid for none.
[[nodiscard]] ULONG chooseSecurityType(const SecurityList *accepted, const UBYTE *offered, ULONG count);
// The failure reason for a desktop larger than the viewer shows.
void noteDesktopTooLarge(ConnectionContext *context, ULONG width, ULONG height);

// Security types the client knows.
enum SecurityType : ULONG {
    kSecurityInvalid = 0,
    kSecurityNone = 1,
    kSecurityVncAuth = 2,
    kSecurityTight = 16,
    kSecurityVeNCrypt = 19,
};
