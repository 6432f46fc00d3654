#include <strings.h>

#include <cstdio>
#include <cstring>

#include "config/host_address.h"
#include "config/option_readers.h"
#include "config/option_table.h"
#include "config/read_options.h"
#include "config/stored_password.h"
#include "config/vnc_url.h"
#include "platform/dos.h"
#include "platform/icon.h"
#include "base/resources.h"

namespace {

constexpr LONG kPathNameCapacity = 512;

// The result slots of one ReadArgs, read by option.
struct Slots {
    intptr_t values[kOptionCount];

    bool given(OptionSlot slot) const { return values[slot] != 0; }
    const char *text(OptionSlot slot) const { return reinterpret_cast<const char *>(values[slot]); }
    const LONG *number(OptionSlot slot) const { return reinterpret_cast<const LONG *>(values[slot]); }
};

void setNumber(const Slots &slots, OptionSlot slot, ULONG *field) {
    if (const LONG *value = slots.number(slot)) *field = static_cast<ULONG>(*value);
}

void setNumber(const Slots &slots, OptionSlot slot, LONG *field) {
    if (const LONG *value = slots.number(slot)) *field = *value;
}

void setSwitch(const Slots &slots, OptionSlot slot, UWORD *field) {
    if (slots.given(slot)) *field = 1;
}

// The port and the host (with a port of its own, which wins): false when a
// port is none, with the problem noted.
bool applyServer(const Slots &slots, const OptionTargets &targets) {
    char problem[kHostProblemCapacity];
    if (const LONG *port = slots.number(kOptionPort)) {
        if (!checkPortNumber(*port, problem, sizeof problem)) {
            noteOptionProblem(problem, false);
            return false;
        }
        *targets.port = static_cast<ULONG>(*port);
    }
    const char *host = slots.text(kOptionHost);
    if (host == nullptr) return true;
    // A desktop's vnc:// link names the server and nothing else.
    switch (readVncUrl(host, targets.host, kHostCapacity, targets.port, problem, sizeof problem)) {
    case kVncUrlRead: *targets.hostGiven = true; return true;
    case kVncUrlRefused:
        // Not some other host in its place: the user is told and asked.
        noteOptionProblem(problem, true);
        return true;
    case kVncUrlBadPort: noteOptionProblem(problem, false); return false;
    case kNotVncUrl: break;
    }
    if (!splitHostForm(host, targets.host, kHostCapacity, targets.port, problem, sizeof problem)) {
        noteOptionProblem(problem, false);
        return false;
    }
    *targets.hostGiven = true;
    return true;
}

// In this order, so that PASS wins over SPASS, ASKMODEID over MODEID and
// NODISPLAY over WINDOW.
void applySlots(const Slots &slots, const OptionTargets &targets) {
    ViewerOptions *viewer = targets.viewer;
    ProtocolOptions *protocol = targets.protocol;
    if (const char *stored = slots.text(kOptionStoredPass)) {
        // An empty stored form is an empty password, as in an icon, not the
        // decipherment of a block of zeros.
        if (stored[0] != '\0')
            decodePassword(stored, targets.password);
        else
            targets.password[0] = '\0';
        *targets.passwordGiven = true;
    }
    if (const char *password = slots.text(kOptionPass)) {
        copyString(targets.password, password, kPasswordCapacity);
        *targets.passwordGiven = true;
    }
    setNumber(slots, kOptionEncoderId, &protocol->encoderId);
    if (const LONG *modeId = slots.number(kOptionModeId)) {
        viewer->screenModeChoice = kModeGiven;
        viewer->modeId = static_cast<ULONG>(*modeId);
    }
    if (slots.given(kOptionAskModeId)) viewer->screenModeChoice = kModeAsk;
    setNumber(slots, kOptionDepth, &protocol->depth);
    setNumber(slots, kOptionServerScale, &protocol->serverScale);
    if (const LONG *level = slots.number(kOptionZlib)) {
        protocol->zlibGiven = 1;
        protocol->zlibLevel = static_cast<ULONG>(*level);
    }
    if (const LONG *quality = slots.number(kOptionJpeg)) {
        protocol->jpegGiven = 1;
        protocol->jpegQuality = static_cast<ULONG>(*quality);
    }
    setSwitch(slots, kOptionAmigaCursor, &viewer->amigaCursor);
    setSwitch(slots, kOptionNoLocalCursor, &protocol->noLocalCursor);
    setSwitch(slots, kOptionNoCopyRect, &protocol->noCopyRect);
    if (slots.given(kOptionNoReportMouse)) protocol->reportMouse = 0;
    setSwitch(slots, kOptionNoClipboard, &viewer->noClipboard);
    setSwitch(slots, kOptionNoPrimary, &viewer->noPrimary);
    if (slots.given(kOptionWindow)) viewer->displayKind = kDisplayWindow;
    if (slots.given(kOptionNoDisplay)) viewer->displayKind = kDisplayNone;
    setSwitch(slots, kOptionToolbar, &viewer->toolbar);
    setSwitch(slots, kOptionScreenBar, &viewer->screenBar);
    setSwitch(slots, kOptionKeyboardEmulation, &viewer->keyboardEmulation);
    setSwitch(slots, kOptionNoLeftAmigaKey, &viewer->noLeftAmigaKey);
    if (slots.given(kOptionNoShared)) protocol->shared = 0;
    setSwitch(slots, kOptionViewOnly, &viewer->viewOnly);
    if (const LONG *overlay = slots.number(kOptionOverlay)) {
        if (*overlay >= 0) {
            viewer->overlayThreshold = static_cast<ULONG>(*overlay);
            viewer->overlayOn = 1;
        }
    }
    if (slots.given(kOptionScale)) viewer->scale = 1;
    setSwitch(slots, kOptionSmooth, &viewer->smooth);
    setSwitch(slots, kOptionIconify, &viewer->iconify);
    setNumber(slots, kOptionLeft, &viewer->left);
    setNumber(slots, kOptionTop, &viewer->top);
    setNumber(slots, kOptionWidth, &viewer->width);
    setNumber(slots, kOptionHeight, &viewer->height);
    if (const char *font = slots.text(kOptionFontName)) copyString(viewer->fontName, font, kFontNameCapacity);
    if (const char *security = slots.text(kOptionSecurity)) copyString(protocol->security, security, kSecurityTextCapacity);
    if (const char *user = slots.text(kOptionUser)) copyString(protocol->user, user, kUserCapacity);
    if (const char *caFile = slots.text(kOptionCaFile)) copyString(protocol->caFile, caFile, kCaFileCapacity);
    setNumber(slots, kOptionFontSize, &viewer->fontSize);
}

// Where the password of a "vnc://user:password@host" link lies in it; false
// when it has none.
bool findLinkPassword(const char *text, ULONG *offset, ULONG *length) {
    constexpr char kScheme[] = "vnc://";
    constexpr size_t kSchemeLength = sizeof kScheme - 1;
    if (strncasecmp(text, kScheme, kSchemeLength) != 0) return false;
    const char *authority = text + kSchemeLength;
    const char *end = authority + std::strcspn(authority, "/?#");
    const char *at = nullptr;
    for (const char *c = authority; c < end; ++c)
        if (*c == '@') at = c;
    if (at == nullptr) return false;
    const char *colon = static_cast<const char *>(std::memchr(authority, ':', static_cast<size_t>(at - authority)));
    if (colon == nullptr || colon + 1 == at) return false;
    *offset = static_cast<ULONG>(colon + 1 - text);
    *length = static_cast<ULONG>(at - colon - 1);
    return true;
}

// Every local user may list a process's arguments: a secret given there is
// cleared from them as soon as it has been read.
void hideSecrets(const Slots &slots) {
    for (OptionSlot slot : {kOptionPass, kOptionStoredPass, kOptionCrypt}) {
        if (const char *secret = slots.text(slot)) HideArgumentText(secret, 0, stringLength(secret));
    }
    ULONG offset = 0, length = 0;
    if (const char *host = slots.text(kOptionHost); host != nullptr && findLinkPassword(host, &offset, &length))
        HideArgumentText(host, offset, length);
}

}  // namespace

LONG readCommandLineOptions(char **path, const OptionTargets &targets) {
    *path = programPath();
    *targets.hostGiven = false;
    *targets.passwordGiven = false;

    Slots slots = {};
    RDArgs *args = ReadArgs(kOptionTemplate, slots.values, nullptr);
    if (args == nullptr) {
        // No fault: the template was asked for and printed.
        const LONG error = IoErr();
        return error > 0 ? error : -1;
    }
    hideSecrets(slots);
    if (!applyServer(slots, targets) || !takeViaOption(slots.text(kOptionVia), targets.protocol)) {
        FreeArgs(args);
        return kOptionRefused;
    }
    applySlots(slots, targets);

    LONG result = 0;
    if (const char *plain = slots.text(kOptionCrypt)) {
        char stored[kStoredPasswordCapacity];
        encodePassword(plain, stored);
        std::printf("%s\n", stored);
        std::fflush(stdout);
        result = -1;
    }
    setSwitch(slots, kOptionFlag, &targets.viewer->blockingReads);
    setSwitch(slots, kOptionListen, &targets.viewer->listen);
    setSwitch(slots, kOptionRemoteResize, &targets.viewer->remoteResize);
    setSwitch(slots, kOptionNoThreads, &targets.viewer->noThreads);
    if (targets.viewer->listen && slots.number(kOptionPort) == nullptr && !portInHost(slots.text(kOptionHost)))
        *targets.port = kDefaultListenPort;

    // The icon beside the program itself; the bare name it was started under
    // would be looked for in the current folder when the program came from PATH.
    char name[kPathNameCapacity];
    const char *iconName = *path;
    if (iconName == nullptr && GetProgramName(name, sizeof name)) iconName = name;
    targets.viewer->programIcon = iconName != nullptr ? GetDiskObject(iconName) : nullptr;

    FreeArgs(args);
    return result;
}
