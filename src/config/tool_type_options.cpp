#include "config/host_address.h"
#include "config/option_readers.h"
#include "config/option_table.h"
#include "config/read_options.h"
#include "config/stored_password.h"
#include "platform/dos.h"
#include "platform/icon.h"
#include "platform/workbench.h"
#include "base/resources.h"

namespace {

// An icon's tool types, read by option.
struct ToolTypes {
    char *const *entries;
    // The first number tool type that held no number, as the command line
    // would refuse it too.
    mutable const char *badNumber = nullptr;

    // The value ("" for a bare name) or none when absent.
    const char *find(OptionSlot slot) const {
        return entries != nullptr ? FindToolType(entries, kToolTypeNames[slot]) : nullptr;
    }
    bool present(OptionSlot slot) const { return find(slot) != nullptr; }
    bool number(OptionSlot slot, LONG *value) const {
        const char *text = find(slot);
        if (text == nullptr) return false;
        if (readNumber(text, value)) return true;
        if (badNumber == nullptr) badNumber = kToolTypeNames[slot];
        return false;
    }
};

void setNumber(const ToolTypes &types, OptionSlot slot, ULONG *field) {
    LONG value = 0;
    if (types.number(slot, &value)) *field = static_cast<ULONG>(value);
}

void setNumber(const ToolTypes &types, OptionSlot slot, LONG *field) {
    LONG value = 0;
    if (types.number(slot, &value)) *field = value;
}

// A switch is given by being there, whatever its value says (WINDOW=NO too).
void setSwitch(const ToolTypes &types, OptionSlot slot, UWORD *field) {
    if (types.present(slot)) *field = 1;
}

// The port and the host (with a port of its own, which wins): false when a
// port is none, with the problem noted.
bool applyServer(const ToolTypes &types, const OptionTargets &targets) {
    char problem[kHostProblemCapacity];
    LONG port = 0;
    if (types.number(kOptionPort, &port)) {
        if (!checkPortNumber(port, problem, sizeof problem)) {
            noteOptionProblem(problem, false);
            return false;
        }
        *targets.port = static_cast<ULONG>(port);
    }
    const char *host = types.find(kOptionHost);
    if (host == nullptr || host[0] == '\0') return true;
    if (!splitHostForm(host, targets.host, kHostCapacity, targets.port, problem, sizeof problem)) {
        noteOptionProblem(problem, false);
        return false;
    }
    *targets.hostGiven = true;
    return true;
}

void applyToolTypes(const ToolTypes &types, const OptionTargets &targets) {
    ViewerOptions *viewer = targets.viewer;
    ProtocolOptions *protocol = targets.protocol;
    if (const char *stored = types.find(kOptionStoredPass)) {
        if (stored[0] != '\0') decodePassword(stored, targets.password);
        *targets.passwordGiven = true;
    }
    if (const char *password = types.find(kOptionPass)) {
        copyString(targets.password, password, kPasswordCapacity);
        *targets.passwordGiven = true;
    }
    setNumber(types, kOptionEncoderId, &protocol->encoderId);
    LONG modeId = 0;
    if (types.number(kOptionModeId, &modeId)) {
        viewer->modeId = static_cast<ULONG>(modeId);
        viewer->screenModeChoice = kModeGiven;
    }
    if (types.present(kOptionAskModeId)) viewer->screenModeChoice = kModeAsk;
    setNumber(types, kOptionDepth, &protocol->depth);
    setNumber(types, kOptionServerScale, &protocol->serverScale);
    LONG level = 0;
    if (types.number(kOptionZlib, &level)) {
        protocol->zlibLevel = static_cast<ULONG>(level);
        protocol->zlibGiven = 1;
    }
    LONG quality = 0;
    if (types.number(kOptionJpeg, &quality)) {
        protocol->jpegQuality = static_cast<ULONG>(quality);
        protocol->jpegGiven = 1;
    }
    setSwitch(types, kOptionAmigaCursor, &viewer->amigaCursor);
    setSwitch(types, kOptionNoLocalCursor, &protocol->noLocalCursor);
    setSwitch(types, kOptionNoCopyRect, &protocol->noCopyRect);
    if (types.present(kOptionNoReportMouse)) protocol->reportMouse = 0;
    setSwitch(types, kOptionNoClipboard, &viewer->noClipboard);
    setSwitch(types, kOptionNoPrimary, &viewer->noPrimary);
    if (types.present(kOptionWindow)) viewer->displayKind = kDisplayWindow;
    if (types.present(kOptionNoDisplay)) viewer->displayKind = kDisplayNone;
    setSwitch(types, kOptionToolbar, &viewer->toolbar);
    setSwitch(types, kOptionScreenBar, &viewer->screenBar);
    setSwitch(types, kOptionKeyboardEmulation, &viewer->keyboardEmulation);
    setSwitch(types, kOptionNoLeftAmigaKey, &viewer->noLeftAmigaKey);
    if (types.present(kOptionNoShared)) protocol->shared = 0;
    setSwitch(types, kOptionViewOnly, &viewer->viewOnly);
    // A negative threshold still switches the overlay on, with the threshold kept.
    LONG overlay = 0;
    if (types.number(kOptionOverlay, &overlay)) {
        viewer->overlayOn = 1;
        if (overlay >= 0) viewer->overlayThreshold = static_cast<ULONG>(overlay);
    }
    if (types.present(kOptionScale)) viewer->scale = 1;
    setSwitch(types, kOptionSmooth, &viewer->smooth);
    setSwitch(types, kOptionIconify, &viewer->iconify);
    setNumber(types, kOptionLeft, &viewer->left);
    setNumber(types, kOptionTop, &viewer->top);
    setNumber(types, kOptionWidth, &viewer->width);
    setNumber(types, kOptionHeight, &viewer->height);
    if (const char *font = types.find(kOptionFontName)) copyString(viewer->fontName, font, kFontNameCapacity);
    if (const char *security = types.find(kOptionSecurity)) copyString(protocol->security, security, kSecurityTextCapacity);
    if (const char *user = types.find(kOptionUser)) copyString(protocol->user, user, kUserCapacity);
    if (const char *caFile = types.find(kOptionCaFile)) copyString(protocol->caFile, caFile, kCaFileCapacity);
    setNumber(types, kOptionFontSize, &viewer->fontSize);
    setSwitch(types, kOptionFlag, &viewer->blockingReads);
    setSwitch(types, kOptionListen, &viewer->listen);
    setSwitch(types, kOptionRemoteResize, &viewer->remoteResize);
    setSwitch(types, kOptionNoThreads, &viewer->noThreads);
    LONG port = 0;
    if (viewer->listen && !types.number(kOptionPort, &port) && !portInHost(types.find(kOptionHost)))
        *targets.port = kDefaultListenPort;
}

}  // namespace

LONG readToolTypeOptions(const WBStartup *startup, char **path, const OptionTargets &targets) {
    if (startup == nullptr || startup->sm_NumArgs <= 0 || startup->sm_ArgList == nullptr) return 0;

    // The last argument: the program's own icon, or the project icon it was opened through.
    const WBArg &argument = startup->sm_ArgList[startup->sm_NumArgs - 1];
    const BPTR oldFolder = CurrentDir(argument.wa_Lock);
    *path = iconPath(argument.wa_Lock, argument.wa_Name);

    LONG result = 0;
    DiskObject *icon = GetDiskObject(argument.wa_Name);
    if (icon == nullptr) {
        result = IoErr();
        if (result <= 0) result = ERROR_OBJECT_NOT_FOUND;
        // The program opened on its own without an icon beside it: nothing to
        // read, so the defaults stand.
        if (startup->sm_NumArgs == 1 && result == ERROR_OBJECT_NOT_FOUND) result = 0;
    } else {
        *targets.hostGiven = false;
        *targets.passwordGiven = false;
        setOptionDefaults(targets.host, targets.port, targets.password, targets.viewer, targets.protocol);
        const ToolTypes types{icon->do_ToolTypes};
        if (!applyServer(types, targets) || !takeViaOption(types.find(kOptionVia), targets.protocol)) {
            result = kOptionRefused;
        } else {
            applyToolTypes(types, targets);
        }
        if (result == 0 && types.badNumber != nullptr) {
            // As after a command line that could not be read: the defaults, and the error.
            *targets.hostGiven = false;
            *targets.passwordGiven = false;
            setOptionDefaults(targets.host, targets.port, targets.password, targets.viewer, targets.protocol);
            *targets.faultSubject = types.badNumber;
            result = ERROR_BAD_NUMBER;
        }
        targets.viewer->programIcon = icon;
    }
    CurrentDir(oldFolder);
    return result;
}
