#include "rfb/secure_channel.h"

#include <cstdio>

#include "base/resources.h"
#include "base/status.h"
#include "platform/tls.h"
#include "rfb/connection_context.h"
#include "rfb/socket.h"

namespace {

void noteReason(ConnectionContext *context, CONST_STRPTR reason) {
    std::snprintf(context->failureReason, sizeof context->failureReason, "%s", reason);
}

// A certificate nobody vouches for goes on only when the user says so.
LONG checkServerCertificate(ConnectionContext *context, TlsSession *session) {
    TlsCertificateReport report;
    tlsCertificate(session, &report);
    copyString(context->security.fingerprint, report.fingerprint, sizeof context->security.fingerprint);
    if (report.present && report.problem[0] == '\0') return kStatusOk;
    const ConnectionHooks &hooks = context->connectionHooks;
    if (report.present && hooks.checkCertificate != nullptr) return hooks.checkCertificate(hooks.owner, &report);
    std::snprintf(context->failureReason, sizeof context->failureReason, "%s. SHA-256 fingerprint: %s", report.problem,
                  report.fingerprint[0] != '\0' ? report.fingerprint : "none");
    return kStatusCertificateRefused;
}

}  // namespace

LONG secureConnection(ConnectionContext *context, ULONG kind) {
    SocketRecord *connection = context->input == nullptr ? context->connection : nullptr;
    if (connection == nullptr) {
        noteReason(context, "TLS needs a connection to the server");
        return kStatusSecureConnectionFailed;
    }
    // The server speaks first only after our hello: anything already here is
    // not TLS, and would be taken for the session's first bytes.
    if (bufferedServerBytes(context) > 0) {
        noteReason(context, "The server sent data where the TLS handshake should begin");
        return kStatusSecureConnectionFailed;
    }
    char error[256] = {};
    const TlsSetup setup{connection->descriptor, kind, context->host, context->protocol.caFile};
    connection->tls = tlsCreate(&setup, error, sizeof error);
    if (connection->tls == nullptr) {
        noteReason(context, error);
        return kStatusSecureConnectionFailed;
    }
    for (;;) {
        const LONG step = tlsHandshake(connection->tls, error, sizeof error);
        if (step == kTlsDone) break;
        if (step != kTlsWantRead) {
            noteReason(context, error);
            return kStatusSecureConnectionFailed;
        }
        const LONG waited = awaitReadableSocket(context);
        if (waited <= 0) return waited;
    }
    context->security.encrypted = 1;
    tlsDescribe(connection->tls, context->security.protocol, sizeof context->security.protocol,
                context->security.cipher, sizeof context->security.cipher);
    if (kind == kTlsCertificate) return checkServerCertificate(context, connection->tls);
    return kStatusOk;
}
