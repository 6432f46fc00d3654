// The opening of an RFB connection: version, security type, authentication,
// ClientInit and ServerInit. Each step returns 1 or more to go on, else the
// status that ends the connection.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;

// Shows a progress text (and an optional second line) in the status window.
typedef void (*StatusTextFunction)(ClientContext *context, CONST_STRPTR text, CONST_STRPTR detail);

// Runs every step in order, showing each one's text first (showStatus may be
// none); the result is ServerInit's.
[[nodiscard]] LONG negotiate(ClientContext *context, StatusTextFunction showStatus);

[[nodiscard]] LONG exchangeVersion(ClientContext *context);
[[nodiscard]] LONG negotiateSecurity(ClientContext *context);
[[nodiscard]] LONG authenticate(ClientContext *context, ULONG type);
[[nodiscard]] LONG vncAuthenticate(ClientContext *context);
[[nodiscard]] LONG readFailureReason(ClientContext *context);
[[nodiscard]] LONG sendClientInit(ClientContext *context);
[[nodiscard]] LONG readServerInit(ClientContext *context);

// Security types the client knows.
enum SecurityType : ULONG { kSecurityInvalid = 0, kSecurityNone = 1, kSecurityVncAuth = 2, kSecurityTight = 16 };
