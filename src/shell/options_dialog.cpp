#include "shell/options_dialog.h"

#include "base/resources.h"
#include "base/status.h"
#include "config/save_configuration.h"
#include "display/display_setup.h"
#include "gui/connection_window.h"
#include "gui/options_window.h"
#include "shell/client_context.h"

namespace {

// An open connection window's fields count, and stay in the context as the
// host, port and password; the window box of the viewer as it is now goes
// into the saved options.
void collectForSave(void *data, SavedConfiguration *values) {
    ClientContext *context = clientOfHook(data);
    ConnectionWindow *connection = &context->connectionWindow;
    if (connection->dialog.window != nullptr) {
        copyString(context->host, connectionHost(connection, &context->port), kHostCapacity);
        copyString(context->password, connectionPassword(connection), kPasswordCapacity);
        // The user name typed there is the one the saved icon keeps.
        if (CONST_STRPTR user = connectionUser(connection)) copyString(context->protocolEdit.user, user, kUserCapacity);
    }
    ViewerOptions &viewer = context->viewerEdit;
    getWindowBox(&context->display, &viewer.left, &viewer.top, &viewer.width, &viewer.height);
    values->host = context->host;
    values->port = context->port;
    values->password = context->password;
    values->connected = context->connection != nullptr;
}

}  // namespace

LONG showOptions(ClientContext *context, LONG page) {
    OptionsWindow *record = &context->options;
    if (record->dialog.window == nullptr) {
        // Cancel returns to the options as they are now, however many Tests come between.
        context->viewerBackup = context->viewer;
        context->protocolBackup = context->protocol;
        context->viewerEdit = context->viewer;
        context->protocolEdit = context->protocol;
        if (page == kPageAbout)
            record->currentPage = kPageAbout;
        else if (record->currentPage == kPageAbout)
            record->currentPage = kPageCodecs;
    }
    if (!showOptionsWindow(context, &context->protocolEdit, &context->viewerEdit)) return kStatusNoMemory;
    if (page == kPageAbout && record->currentPage != kPageAbout) showPage(record, kPageAbout);
    if (page != kPageAbout && record->currentPage == kPageAbout) showPage(record, kPageCodecs);
    return kStatusOk;
}

OptionsOutcome actOnOptionsResult(ClientContext *context, LONG result) {
    OptionsOutcome outcome{kStatusOk, false, false};
    switch (result) {
    case kOptionsTest:
    case kOptionsUse:
        context->protocol = context->protocolEdit;
        context->settingsChanged = 1;
        outcome.apply = true;
        outcome.close = result == kOptionsUse;
        break;
    case kOptionsCancel:
        context->viewerEdit = context->viewerBackup;
        context->protocol = context->protocolBackup;
        context->settingsChanged = 1;
        outcome.apply = true;
        outcome.close = true;
        break;
    case kOptionsSaveAs: outcome.status = saveEditedOptions(context); break;
    default: break;
    }
    return outcome;
}

LONG saveEditedOptions(ClientContext *context) {
    ConfigurationSave save{};
    save.fileRequester = context->fileRequester;
    save.parent = context->display.window;
    save.programPath = context->programPath;
    save.collect = collectForSave;
    save.data = context;
    save.values = SavedConfiguration{context->host, context->port, context->password, context->connection != nullptr,
                                     &context->viewerEdit, &context->protocolEdit};
    return saveConfiguration(&save);
}
