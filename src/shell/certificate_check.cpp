#include "shell/certificate_check.h"

#include <cstdio>

#include "base/status.h"
#include "config/known_hosts.h"
#include "gui/certificate_requester.h"
#include "shell/client_context.h"

LONG confirmCertificate(void *owner, const TlsCertificateReport *report) {
    ClientContext *context = clientOfHook(owner);
    char stored[kTlsFingerprintCapacity] = {};
    const ULONG verdict =
        lookupKnownHost(context->host, context->port, report->fingerprint, stored, sizeof stored);
    if (verdict == kHostKnown) return kStatusOk;
    if (verdict == kHostChanged) {
        if (warnAboutChangedCertificate(context->host, context->port, report, stored) == kCertificateAcceptedOnce)
            return kStatusOk;
        std::snprintf(context->failureReason, sizeof context->failureReason,
                      "The certificate has changed since it was trusted. Trusted: %s. Now: %s", stored,
                      report->fingerprint);
        return kStatusCertificateRefused;
    }
    const LONG answer = askAboutCertificate(context->host, context->port, report);
    if (answer == kCertificateAlwaysAccepted) {
        // A file that cannot be written costs the user a question next time,
        // not this session.
        if (!rememberKnownHost(context->host, context->port, report->fingerprint))
            std::fprintf(stderr, "The certificate of %s:%lu could not be stored\n", context->host,
                         static_cast<unsigned long>(context->port));
        return kStatusOk;
    }
    if (answer == kCertificateAcceptedOnce) return kStatusOk;
    std::snprintf(context->failureReason, sizeof context->failureReason, "%s. SHA-256 fingerprint: %s", report->problem,
                  report->fingerprint);
    return kStatusCertificateRefused;
}
