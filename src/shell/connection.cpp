#include "shell/connection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/bsdsocket.h"
#include "config/host_address.h"
#include "decode/parallel_decode.h"
#include "decode/zlib_streams.h"
#include "gui/connection_window.h"
#include "gui/status_window.h"
#include "shell/dispatch.h"
#include "platform/exec.h"
#include "platform/worker_tasks.h"
#include "rfb/handshake.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "shell/error_report.h"
#include "base/resources.h"
#include "shell/session.h"
#include "shell/tunnel.h"
#include "shell/viewer_options.h"

namespace {

void showProgress(ClientContext *context, CONST_STRPTR text, CONST_STRPTR detail) {
    showStatus(&context->statusWindow, text, detail);
}

[[nodiscard]] LONG connectThroughStack(ClientContext *context, SessionRunner session);
[[nodiscard]] LONG listenThroughStack(ClientContext *context, SessionRunner session);
[[nodiscard]] LONG runOnConnection(ClientContext *context, SessionRunner session);

}  // namespace

LONG connectAndRun(ClientContext *context, SessionRunner session) {
    context->lastErrorNumber = 0;  // an earlier attempt's interruption is not this one's
    if (!context->viewer.iconify && !showStatusWindow(context)) return kStatusNoMemory;
    LONG status = kStatusNetworkError;
    if (context->viewer.listen && context->protocol.via[0] != '\0') {
        // A tunnel leads to a server; in listen mode the server comes to us.
        copyString(context->failureReason, "VIA tunnels to a server, and a listening viewer has none to tunnel to",
                   kFailureReasonCapacity);
    } else {
        status = context->viewer.listen ? listenThroughStack(context, session) : connectThroughStack(context, session);
    }
    closeStatusWindow(&context->statusWindow);
    return status;
}

namespace {

LONG connectThroughStack(ClientContext *context, SessionRunner session) {
    // Each step's failure code is set before the step runs, so a failure
    // leaves exactly that code.
    LONG status = kStatusNoTcpStack;
    showProgress(context, "Open TCP/IP stack...", nullptr);
    if (!openSocketLibrary()) return status;

    // Through a tunnel the connection goes to its local end; everything the
    // user reads still names the server.
    CONST_STRPTR connectHost = context->host;
    ULONG connectPort = context->port;
    UWORD tunnelPort = 0;
    if (context->protocol.via[0] != '\0') {
        bool interrupted = false;
        status = startTunnel(context, &tunnelPort, &interrupted);
        if (interrupted) context->lastErrorNumber = EINTR;
        if (status <= 0) {
            closeSocketLibrary();
            return status;
        }
        connectHost = "127.0.0.1";
        connectPort = tunnelPort;
    }

    char hostAndPort[kHostCapacity + 16];
    formatHostForm(context->host, context->port, true, hostAndPort, sizeof hostAndPort);
    showProgress(context, getString(kMsgConnectToHost, "Connect to Host:"), hostAndPort);
    status = kStatusUnknownHost;

    TagItem tags[] = {{SOCKTAG_HOST, reinterpret_cast<uintptr_t>(connectHost)},
                      {SOCKTAG_PORT, connectPort},
                      {TAG_DONE, 0}};
    context->failureReason[0] = '\0';
    context->connection = createConnection(tags);
    if (context->connection == nullptr) {
        context->lastErrorNumber = Errno();
        // The host was found, but the last of its addresses could not be
        // reached (nothing listens, no route, no such socket): a different
        // fault from a wrong name, though the status is the same.
        if (context->lastErrorNumber == ECONNREFUSED)
            copyString(context->failureReason, "Connection refused", kFailureReasonCapacity);
        else if (context->lastErrorNumber != 0 && context->lastErrorNumber != EINTR)
            copyString(context->failureReason, std::strerror(context->lastErrorNumber), kFailureReasonCapacity);
    } else {
        status = runOnConnection(context, session);
    }
    closeSocketLibrary();
    return status;
}

// The same steps whoever made the connection: decoders, handshake, session.
LONG runOnConnection(ClientContext *context, SessionRunner session) {
    LONG on = -1;
    setsockopt(context->connection->descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    LONG status = kStatusNoMemory;
    context->decodeWorkers = context->viewer.noThreads ? 0 : decodeWorkersFor(onlineProcessors());
    handOptionsToLayers(context);
    if (setUpDecoders(context)) {
        const ProgressReporter progress = {
            [](void *owner, CONST_STRPTR text, CONST_STRPTR detail) { showProgress(clientOfHook(owner), text, detail); },
            context};
        status = negotiate(context, &progress);
        if (status > 0) {
            // Visible only while connecting.
            closeStatusWindow(&context->statusWindow);
            status = session(context);
        }
        tearDownDecoders(context);
    }
    context->lastErrorNumber = Errno();
    closeConnection(context->connection);
    context->connection = nullptr;
    return status;
}

// Waits at the listener for a server to call, serving the GUI (the status
// window's Cancel) and Ctrl-C: 1 with the connection made, else the status
// that ended the wait.
LONG awaitCaller(ClientContext *context) {
    for (;;) {
        ULONG signals = guiSignalMask(context);
        clearDescriptorSet(&context->readSet, sizeof context->readSet);
        FD_SET(context->listener->descriptor, &context->readSet);
        const TagItem tags[] = {{SELTAG_READSET, reinterpret_cast<uintptr_t>(&context->readSet)},
                                {SELTAG_SIGNALS, reinterpret_cast<uintptr_t>(&signals)},
                                {TAG_DONE, 0}};
        const LONG ready = selectWithTags(tags);
        if (ready < 0 && Errno() == EINTR) {
            context->lastErrorNumber = EINTR;
            return kStatusQuit;
        }
        if (signals != 0) {
            const LONG status = dispatchWaitEvents(context, signals);
            if (status <= 0) return status;
        }
        if (ready > 0 && FD_ISSET(context->listener->descriptor, &context->readSet)) {
            context->connection = acceptCaller(context->listener);
            if (context->connection != nullptr) {
                copyString(context->host, context->connection->host, kHostCapacity);
                context->port = context->connection->port;
                return 1;
            }
        }
    }
}

LONG listenThroughStack(ClientContext *context, SessionRunner session) {
    LONG status = kStatusNoTcpStack;
    if (!openSocketLibrary()) return status;
    status = kStatusNetworkError;
    const UWORD port = static_cast<UWORD>(context->port);
    // Kept from one session to the next: a server that calls between them still finds us.
    if (context->listener == nullptr) context->listener = createListener(port);
    if (context->listener == nullptr) {
        context->lastErrorNumber = Errno();
        std::snprintf(context->failureReason, kFailureReasonCapacity, "Cannot listen on port %u: %s", unsigned{port},
                      std::strerror(context->lastErrorNumber));
        context->lastErrorNumber = 0;
    } else {
        char line[40];
        std::snprintf(line, sizeof line, "Listening on port %u", unsigned{port});
        showProgress(context, line, nullptr);
        context->failureReason[0] = '\0';
        status = awaitCaller(context);
        if (status > 0) status = runOnConnection(context, session);
        if (!listensAgain(context, status)) {
            closeConnection(context->listener);
            context->listener = nullptr;
        }
    }
    closeSocketLibrary();
    return status;
}

}  // namespace

bool listensAgain(const ClientContext *context, LONG status) {
    return context->viewer.listen && context->listener != nullptr && status <= 0 && status != kStatusQuit &&
           status != kStatusReconnect && context->lastErrorNumber != EINTR;
}

LONG runConnectionWindow(ClientContext *context) {
    if (!showConnectionWindow(context, &context->viewer)) return kStatusNoMemory;
    ConnectionWindow *record = &context->connectionWindow;
    const ULONG portSignal = 1UL << context->sharedPort->mp_SigBit;
    LONG status = kStatusOk;
    for (bool done = false; !done && status > 0;) {
        // As WaitPort: messages already queued are served without waiting.
        // Ctrl-C from the shell that started us ends the wait as it would
        // end a socket call.
        const bool queued = !IsListEmpty(&context->sharedPort->mp_MsgList);
        if (!queued && (Wait(portSignal | SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C)) {
            status = kStatusQuit;
            break;
        }
        context->settingsChanged = 0;
        context->connectionWindowResult = kConnectionWindowNone;
        status = dispatchEvents(context, portSignal);
        if (context->connectionWindowResult == kConnectionWindowConnect) {
            // A port that is none is said, and the window stays for the mending.
            ULONG port = context->port;
            char problem[kHostProblemCapacity];
            if (!readConnectionHost(record, &port, problem, sizeof problem)) {
                showErrorRequester(problem, nullptr);
                continue;
            }
            done = true;
            rememberHost(record);
        } else if (context->connectionWindowResult == kConnectionWindowQuit) {
            done = true;
            status = kStatusQuit;
        }
    }
    if (status > 0) {
        copyString(context->host, connectionHost(record, &context->port), kHostCapacity);
        copyString(context->password, connectionPassword(record), kPasswordCapacity);
        if (CONST_STRPTR user = connectionUser(record)) copyString(context->protocol.user, user, kUserCapacity);
    }
    closeConnectionWindow(record);
    return status;
}

LONG reportStatus(ClientContext *context, LONG status) {
    constexpr LONG kInterrupted = 4;  // EINTR: a break signal ended a socket call
    if (context->lastErrorNumber == kInterrupted) status = kStatusQuit;
    if (status == kStatusQuit) return kStatusQuit;
    if (status == kStatusReconnect) return 1;

    CONST_STRPTR message = status <= 0 ? statusMessage(status) : nullptr;
    if (message == nullptr) {
        std::printf("default:%ld\n", static_cast<long>(status));
        std::printf("Errno=%ld\n", static_cast<long>(context->lastErrorNumber));
        return kStatusQuit;
    }
    if (status == kStatusNoSecurityType) {
        // What the server offered belongs in the sentence, not after it as a reason.
        char sentence[kFailureReasonCapacity + 128];
        std::snprintf(sentence, sizeof sentence, "%s (offered: %s)", message,
                      context->failureReason[0] != '\0' ? context->failureReason : "nothing");
        showErrorRequester(sentence, nullptr);
        return status;
    }
    showErrorRequester(message, context->failureReason);
    return status;
}
