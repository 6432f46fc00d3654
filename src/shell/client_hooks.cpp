#include "shell/certificate_check.h"
#include "shell/client_context.h"
#include "shell/dispatch.h"
#include "shell/server_dispatch.h"

void installClientHooks(ClientContext *context) {
    context->connectionHooks = {serveWhileWaiting, confirmCertificate, context};
    context->updateHooks = {resizeOnDesktopSize, renameOnDesktopName, context};
}
