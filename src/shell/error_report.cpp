#include "shell/error_report.h"

#include <cstdio>

#include "platform/intuition.h"
#include "shell/client_context.h"
#include "base/printable.h"
#include "base/resources.h"

void showErrorRequester(CONST_STRPTR message, CONST_STRPTR reason) {
    char body[kFailureReasonCapacity + 256];
    if (reason != nullptr && reason[0] != '\0') {
        // The server chose the reason: it is shown as text, never as a format,
        // and without the control codes it may carry.
        char printable[kFailureReasonCapacity];
        makePrintable(reason, printable, sizeof printable);
        std::snprintf(body, sizeof body, "%s\nReason=%s", message, printable);
    } else {
        std::snprintf(body, sizeof body, "%s", message);
    }
    const EasyStruct easy{sizeof(EasyStruct), 0, getString(kMsgErrorTitle, "Error"), "%s", "Ok"};
    const void *args[] = {body};
    EasyRequestArgs(nullptr, &easy, nullptr, args);
}
