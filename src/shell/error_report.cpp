#include "shell/error_report.h"

#include <cstdio>

#include "shell/client_context.h"
#include "shell/printable.h"
#include "shell/resources.h"

// There is no requester yet: the message and the reason go to standard error
// as one line, the reason made printable since the server chose it.
void showErrorRequester(CONST_STRPTR message, CONST_STRPTR reason) {
    CONST_STRPTR title = getString(kMsgErrorTitle, "Error");
    if (reason != nullptr && reason[0] != '\0') {
        char printable[kFailureReasonCapacity];
        makePrintable(reason, printable, sizeof printable);
        std::fprintf(stderr, "%s: %s; Reason=%s\n", title, message, printable);
    } else {
        std::fprintf(stderr, "%s: %s\n", title, message);
    }
}
