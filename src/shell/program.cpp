#include "shell/program.h"

#include <cstdio>
#include <cstring>

#include "clipboard/clipboard.h"
#include "config/read_options.h"
#include "display/display_setup.h"
#include "display/gadget_layer.h"
#include "shell/certificate_check.h"
#include "shell/session_display.h"
#include "display/toolbar_classes.h"
#include "shell/dialogs.h"
#include "platform/bsdsocket.h"
#include "platform/dos.h"
#include "platform/exec.h"
#include "platform/icon.h"
#include "platform/workbench.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "shell/connection.h"
#include "shell/dispatch.h"
#include "shell/error_report.h"
#include "base/resources.h"
#include "shell/server_dispatch.h"
#include "shell/session.h"

namespace {

enum ExitStatus : int { kExitNormal = 0, kExitFailure = 1 };

constexpr size_t kFaultCapacity = 128;
constexpr size_t kMessageCapacity = 1024;

// Ends in the status the last attempt left: 0 for a quit or a disconnect, a
// failure for an ending that showed an error.
int exitStatusFor(LONG status) {
    return (status == kStatusQuit || status == kStatusDisconnected || status > 0) ? kExitNormal : kExitFailure;
}

// The connection window comes before every attempt but a first one that
// was given its host and password.
LONG connectionCycle(ClientContext *context, bool connectAtOnce) {
    const ViewerOptions &viewer = context->viewer;
    initDisplay(&context->display, afterDisplayOpen, beforeDisplayClose, context, context->sharedPort, viewer.left,
                viewer.top, viewer.width, viewer.height);
    context->display.afterRedrawHook = redrawCursorOver;
    LONG status = kStatusOk;
    for (bool ask = !connectAtOnce; status > 0;) {
        if (ask) status = runConnectionWindow(context);
        ask = true;
        if (status <= 0) break;
        status = connectAndRun(context, runSession);
        if (listensAgain(context, status)) {
            // The server went, or failed: told unless it only left; then the next one is waited for.
            if (status != kStatusDisconnected && statusMessage(status) != nullptr)
                showErrorRequester(statusMessage(status), context->failureReason);
            status = kStatusOk;
            ask = false;
        } else if (status <= 0) {
            // A server that wants a user name nobody gave: once told, the user
            // gives it in the window, which now has its User field.
            const bool userWanted = status == kStatusAuthenticationFailed && context->security.plainOffered != 0 &&
                                    context->protocol.user[0] == '\0';
            status = reportStatus(context, status);
            if (userWanted && status == kStatusAuthenticationFailed) status = kStatusOk;
        }
    }
    return status;
}

// Started from the desktop, nobody reads standard error: what kept the icon
// from being read is shown as well, naming the icon.
void showStartFault(const WBStartup *startup, LONG code, CONST_STRPTR subject) {
    if (startup == nullptr || startup->sm_NumArgs <= 0 || startup->sm_ArgList == nullptr) return;
    const char *name = startup->sm_ArgList[startup->sm_NumArgs - 1].wa_Name;
    char fault[kFaultCapacity];
    Fault(code, subject, fault, sizeof fault);
    char message[kMessageCapacity];
    std::snprintf(message, sizeof message, "%s.info: %s", name != nullptr ? FilePart(name) : "", fault);
    showErrorRequester(message, nullptr);
}

int readOptionsAndRun(ClientContext *context, WBStartup *startup) {
    bool hostGiven = false;
    bool passwordGiven = false;
    int exitStatus = kExitFailure;
    CONST_STRPTR subject = nullptr;
    OptionProblem problem;
    const LONG result = readOptions(startup, &context->programPath, context->host, &context->port, context->password,
                                    &context->viewer, &context->protocol, &hostGiven, &passwordGiven, &problem,
                                    &subject);
    if (result == kOptionRefused) {
        // Said where the start can be read: the shell's error output, or a
        // requester for a start from the desktop.
        if (Cli() != nullptr) {
            std::fprintf(stderr, "%s\n", problem.text);
        } else {
            showErrorRequester(problem.text, nullptr);
        }
    } else if (result > 0) {
        PrintFault(result, subject);
        if (Cli() == nullptr) showStartFault(startup, result, subject);
    } else if (result < 0) {
        exitStatus = kExitNormal;  // CRYPT or the template listing has printed its answer
    } else {
        openDialogFont(&context->dialogFont, context->viewer.fontName[0] != '\0' ? context->viewer.fontName : nullptr,
                       static_cast<ULONG>(context->viewer.fontSize));
        initDialogWindow(&context->statusWindow);
        initConnectionWindow(&context->connectionWindow);
        initDialogWindow(&context->information.dialog);
        initOptionsWindow(&context->options);
        installClientHooks(context);
        installDisplayHooks(context);
        if (problem.text[0] != '\0') {
            // A link opened from a desktop has no shell to read; one typed in a shell does.
            if (Cli() != nullptr) std::fprintf(stderr, "%s\n", problem.text);
            showErrorRequester(problem.text, nullptr);
        }
        context->connectionWindow.leaveHostEmpty = problem.hostRefused;
        // A listening viewer asks nobody: the server that calls is the one.
        exitStatus = exitStatusFor(connectionCycle(context, context->viewer.listen || (hostGiven && passwordGiven)));
    }
    freeMemory(context->programPath);
    context->programPath = nullptr;
    FreeDiskObject(context->viewer.programIcon);
    context->viewer.programIcon = nullptr;
    return exitStatus;
}

// The steps of a run once the libraries and classes are there; each failing
// step skips to the release of what the earlier ones obtained.
int runWithClasses(WBStartup *startup) {
    int exitStatus = kExitFailure;
    // The one client context of the run.
    auto *context = static_cast<ClientContext *>(allocClear(sizeof(ClientContext)));
    if (context == nullptr) return exitStatus;
    attachDisplay(context);
    context->clipboardSignal = -1;
    context->sharedPort = CreateMsgPort();
    context->appIconPort = CreateMsgPort();
    if (context->sharedPort != nullptr && context->appIconPort != nullptr) context->clipboardSignal = AllocSignal(-1);
    if (context->clipboardSignal >= 0) {
        ClipboardHookData hookData{FindTask(nullptr), context->clipboardSignal};
        ClipboardState clipboard{};
        if (openClipboard(&clipboard, &hookData)) {
            context->clipboard = &clipboard;
            if (allocateRequesters(context)) {
                exitStatus = readOptionsAndRun(context, startup);
                freeDialogs(context);
            }
            context->clipboard = nullptr;
            closeClipboard(&clipboard);
        }
        FreeSignal(context->clipboardSignal);
    }
    DeleteMsgPort(context->appIconPort);
    DeleteMsgPort(context->sharedPort);
    freeMemory(context);
    return exitStatus;
}

}  // namespace

int runProgram(int argc, char **argv) {
    // This host's way to ask any program what it is, answered before anything opens.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Farsight %s\n", FARSIGHT_VERSION);
        return kExitNormal;
    }
    WBStartup *startup = StartProcess(argc, argv);
    InstallBreakHandler();
    int exitStatus = kExitFailure;

    if (openLibraries()) {
        if (makeClasses(toolbarClassTable)) {
            exitStatus = runWithClasses(startup);
            freeClasses(toolbarClassTable);
        }
        closeLibraries();
    }
    EndProcess();
    return exitStatus;
}
