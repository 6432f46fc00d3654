#include "shell/program.h"

#include <cstring>

#include "config/read_options.h"
#include "platform/bsdsocket.h"
#include "platform/dos.h"
#include "platform/exec.h"
#include "platform/icon.h"
#include "rfb/status.h"
#include "shell/client_context.h"
#include "shell/connection.h"
#include "shell/resources.h"
#include "shell/session.h"

namespace {

// The one client context of the run.
ClientContext theContext;

enum ExitStatus : int { kExitNormal = 0, kExitFailure = 1 };

// Ends in the status the last attempt left: 0 for a quit or a disconnect, a
// failure for an ending that showed an error.
int exitStatusFor(LONG status) {
    return (status == kStatusQuit || status == kStatusDisconnected || status > 0) ? kExitNormal : kExitFailure;
}

LONG connectionCycle(ClientContext *context, bool connectAtOnce) {
    LONG status = 1;
    bool firstPass = true;
    do {
        if (!(firstPass && connectAtOnce)) {
            // The connection window is not there yet: without a host and a
            // password there is nothing to connect to.
            PrintFault(ERROR_REQUIRED_ARG_MISSING, nullptr);
            return kStatusNegotiationFailed;
        }
        firstPass = false;
        status = connectAndRun(context, reportServerAndEnd);
        if (status <= 0) status = reportStatus(context, status);
    } while (status > 0);
    return status;
}

}  // namespace

int runProgram(int argc, char **argv) {
    WBStartup *startup = StartProcess(argc, argv);
    InstallBreakHandler();
    int exitStatus = kExitFailure;

    if (openLibraries()) {
        ClientContext *context = &theContext;
        std::memset(context, 0, sizeof *context);
        context->clipboardSignal = -1;
        context->sharedPort = CreateMsgPort();
        context->appIconPort = CreateMsgPort();
        if (context->sharedPort != nullptr && context->appIconPort != nullptr) {
            context->clipboardSignal = AllocSignal(-1);
        }
        if (context->clipboardSignal >= 0) {
            bool hostGiven = false;
            bool passwordGiven = false;
            LONG result = readOptions(startup, &context->programPath, context->host, &context->port,
                                      context->password, &context->viewer, &context->protocol, &hostGiven,
                                      &passwordGiven);
            if (result > 0) {
                PrintFault(result, nullptr);
            } else if (result < 0) {
                exitStatus = kExitNormal;  // CRYPT has printed its answer
            } else {
                exitStatus = exitStatusFor(connectionCycle(context, hostGiven && passwordGiven));
            }
            freeMemory(context->programPath);
            context->programPath = nullptr;
            FreeDiskObject(context->viewer.programIcon);
            context->viewer.programIcon = nullptr;
            FreeSignal(context->clipboardSignal);
        }
        DeleteMsgPort(context->appIconPort);
        DeleteMsgPort(context->sharedPort);
        closeLibraries();
    }
    EndProcess();
    return exitStatus;
}
