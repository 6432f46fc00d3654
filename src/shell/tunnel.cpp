#include "shell/tunnel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/resources.h"
#include "base/status.h"
#include "config/via_gateway.h"
#include "gui/status_window.h"
#include "platform/bsdsocket.h"
#include "platform/dos.h"
#include "rfb/socket.h"
#include "rfb/tunnel_command.h"
#include "shell/client_context.h"

namespace {

void watch(LONG descriptor, fd_set *set) {
    if (descriptor >= 0 && descriptor < FD_SETSIZE) FD_SET(descriptor, set);
}

// Waits for the command to end while the GUI and Ctrl-C are served: 1 when
// it ended, else the status that ended the wait (the command is then stopped).
LONG awaitCommand(ClientContext *context, CommandRun *run, bool *interrupted) {
    for (;;) {
        if (ServeCommand(run)) return 1;
        ULONG signals = guiSignalMask(context);
        clearDescriptorSet(&context->readSet, sizeof context->readSet);
        watch(run->cr_ErrorDescriptor, &context->readSet);
        watch(run->cr_EndDescriptor, &context->readSet);
        const TagItem tags[] = {{SELTAG_READSET, reinterpret_cast<uintptr_t>(&context->readSet)},
                                {SELTAG_SIGNALS, reinterpret_cast<uintptr_t>(&signals)},
                                {TAG_DONE, 0}};
        const LONG ready = selectWithTags(tags);
        if (ready < 0 && Errno() == EINTR) {
            *interrupted = true;
            return kStatusQuit;
        }
        if (signals != 0) {
            const LONG status = dispatchWaitEvents(context, signals);
            if (status <= 0) return status;
        }
    }
}

// Runs the tunnel command to its end, which comes once the tunnel is up (the
// gateway's part goes on in the background): 1, or the status that ended it,
// with the reason in the failure text.
LONG runTunnelCommand(ClientContext *context, const ViaGateway &gateway, const TunnelCommand &command,
                      bool *interrupted) {
    char line[kViaCapacity + 40];
    std::snprintf(line, sizeof line, "Starting the tunnel through %s", gateway.gateway);
    showStatus(&context->statusWindow, line, nullptr);

    CommandRun *run = RunCommandVector(command.words);
    if (run == nullptr) {
        char why[80];
        Fault(IoErr(), nullptr, why, sizeof why);
        std::snprintf(context->failureReason, kFailureReasonCapacity, "The tunnel command %s could not be started: %s",
                      command.words[0], why);
        return kStatusNetworkError;
    }
    const LONG waited = awaitCommand(context, run, interrupted);
    char lastLine[kCommandLastLineCapacity];
    const LONG exitStatus = EndCommand(run, waited <= 0 ? TRUE : FALSE, lastLine, sizeof lastLine);
    if (waited <= 0) return waited;
    if (exitStatus != 0) {
        std::snprintf(context->failureReason, kFailureReasonCapacity,
                      "The tunnel through %s failed (exit status %ld)%s%s", gateway.gateway,
                      static_cast<long>(exitStatus), lastLine[0] != '\0' ? ": " : "", lastLine);
        return kStatusNetworkError;
    }
    return 1;
}

}  // namespace

LONG startTunnel(ClientContext *context, UWORD *localPort, bool *interrupted) {
    *interrupted = false;
    context->failureReason[0] = '\0';
    ViaGateway gateway;
    char problem[kHostProblemCapacity];
    if (!readViaGateway(context->protocol.via, &gateway, problem, sizeof problem)) {
        copyString(context->failureReason, problem, kFailureReasonCapacity);
        return kStatusNetworkError;
    }
    char commandTemplate[kTunnelTextCapacity];
    if (GetVar(kViaCommandVariable, commandTemplate, sizeof commandTemplate, GVF_GLOBAL_ONLY) <= 0)
        copyString(commandTemplate, kDefaultViaCommand, sizeof commandTemplate);

    *localPort = pickFreeLoopbackPort();
    if (*localPort == 0) {
        std::snprintf(context->failureReason, kFailureReasonCapacity, "No free local port for the tunnel: %s",
                      std::strerror(Errno()));
        return kStatusNetworkError;
    }
    // Too large for the stack of a task; each attempt has one of its own.
    auto *command = static_cast<TunnelCommand *>(allocClear(sizeof(TunnelCommand)));
    if (command == nullptr) return kStatusNoMemory;
    LONG status = kStatusNetworkError;
    if (!buildTunnelCommand(commandTemplate, gateway, context->host, context->port, *localPort, command, problem,
                            sizeof problem))
        copyString(context->failureReason, problem, kFailureReasonCapacity);
    else
        status = runTunnelCommand(context, gateway, *command, interrupted);
    freeMemory(command);
    return status;
}
