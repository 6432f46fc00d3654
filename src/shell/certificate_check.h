// Whether to go on with a server certificate nobody vouches for: the servers
// the user chose to trust, else the user's answer.
#pragma once

#include "platform/exec_types.h"
#include "platform/tls.h"

struct ConnectionContext;

[[nodiscard]] LONG confirmCertificate(void *owner, const TlsCertificateReport *report);
