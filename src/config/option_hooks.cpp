#include "config/option_hooks.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "base/resources.h"
#include "config/host_address.h"
#include "config/option_readers.h"
#include "config/read_options.h"
#include "config/stored_password.h"
#include "config/vnc_url.h"
#include "platform/dos.h"

namespace option_hooks {

namespace {

LONG refused(const OptionTargets &targets, const char *problem) {
    noteOptionProblem(targets.problem, problem, false);
    return kOptionRefused;
}

}  // namespace

LONG takePort(const OptionSource &source, size_t row, const OptionTargets &targets) {
    LONG port = 0;
    if (!source.number(row, &port)) return 0;
    char problem[kHostProblemCapacity];
    if (!checkPortNumber(port, problem, sizeof problem)) return refused(targets, problem);
    *targets.port = static_cast<ULONG>(port);
    return 0;
}

LONG takeHost(const OptionSource &source, size_t row, const OptionTargets &targets) {
    const char *host = source.text(row);
    if (host == nullptr) return 0;
    char problem[kHostProblemCapacity];
    if (source.isCommandLine()) {
        // A desktop's vnc:// link names the server and nothing else.
        switch (readVncUrl(host, targets.host, kHostCapacity, targets.port, problem, sizeof problem)) {
        case kVncUrlRead: *targets.hostGiven = true; return 0;
        case kVncUrlRefused:
            // Not some other host in its place: the user is told and asked.
            noteOptionProblem(targets.problem, problem, true);
            return 0;
        case kVncUrlBadPort: return refused(targets, problem);
        case kNotVncUrl: break;
        }
    } else if (host[0] == '\0') {
        return 0;
    }
    if (!splitHostForm(host, targets.host, kHostCapacity, targets.port, problem, sizeof problem))
        return refused(targets, problem);
    *targets.hostGiven = true;
    return 0;
}

LONG takePassword(const OptionSource &source, size_t row, const OptionTargets &targets) {
    const char *password = source.text(row);
    if (password == nullptr) return 0;
    copyString(targets.password, password, kPasswordCapacity);
    *targets.passwordGiven = true;
    return 0;
}

LONG takeStoredPassword(const OptionSource &source, size_t row, const OptionTargets &targets) {
    const char *stored = source.text(row);
    if (stored == nullptr) return 0;
    // An empty stored form is an empty password, not the decipherment of a
    // block of zeros.
    if (stored[0] != '\0')
        decodePassword(stored, targets.password);
    else
        targets.password[0] = '\0';
    *targets.passwordGiven = true;
    return 0;
}

LONG printStoredPassword(const OptionSource &source, size_t row, const OptionTargets &) {
    const char *plain = source.text(row);
    if (plain == nullptr) return 0;
    char stored[kStoredPasswordCapacity];
    encodePassword(plain, stored);
    std::printf("%s\n", stored);
    std::fflush(stdout);
    return -1;
}

// On the command line a negative threshold is no threshold; in an icon it
// still switches the overlay on, with the threshold kept.
LONG takeOverlay(const OptionSource &source, size_t row, const OptionTargets &targets) {
    LONG overlay = 0;
    if (!source.number(row, &overlay)) return 0;
    if (overlay < 0 && source.isCommandLine()) return 0;
    targets.viewer->overlayOn = 1;
    if (overlay >= 0) targets.viewer->overlayThreshold = static_cast<ULONG>(overlay);
    return 0;
}

LONG takeVia(const OptionSource &source, size_t row, const OptionTargets &targets) {
    return takeViaOption(source.text(row), targets.protocol, targets.problem) ? 0 : kOptionRefused;
}

// Listening waits on PORT, else on the listening port; a port in HOST (taken
// after this) still wins.
LONG takeListen(const OptionSource &source, size_t row, const OptionTargets &targets) {
    if (!source.given(row)) return 0;
    targets.viewer->listen = 1;
    if (!source.given(findOptionRow("PORT"))) *targets.port = kDefaultListenPort;
    return 0;
}

bool saveHost(const SavedConfiguration &values, char *text, size_t capacity) {
    if (values.host[0] == '\0') return false;
    copyString(text, values.host, static_cast<ULONG>(capacity));
    return true;
}

// The stored form keeps eight characters, enough for VNC authentication; a
// longer password (a system one, for Plain) cut to eight would be a wrong
// one, so it is not saved and the saved session asks for it.
bool saveStoredPassword(const SavedConfiguration &values, char *text, size_t capacity) {
    const bool storable = stringLength(values.password) <= kVncPasswordLength;
    if ((values.password[0] == '\0' && !values.connected) || !storable || capacity < kStoredPasswordCapacity)
        return false;
    encodePassword(values.password, text);
    return true;
}

// The default font counts as a default too, so that a configuration saved
// with every default holds no option at all.
bool saveFontName(const SavedConfiguration &values, char *text, size_t capacity) {
    const ViewerOptions &viewer = *values.viewer;
    if (viewer.fontName[0] == '\0' ||
        (compareStrings(viewer.fontName, kDefaultFontName) == 0 && viewer.fontSize == kDefaultFontSize))
        return false;
    copyString(text, viewer.fontName, static_cast<ULONG>(capacity));
    return true;
}

// Every local user may list a process's arguments: a secret given there is
// cleared from them as soon as it has been read.
void hideWhole(const char *text) { HideArgumentText(text, 0, stringLength(text)); }

void hideLinkPassword(const char *text) {
    constexpr char kScheme[] = "vnc://";
    constexpr size_t kSchemeLength = sizeof kScheme - 1;
    if (strncasecmp(text, kScheme, kSchemeLength) != 0) return;
    const char *authority = text + kSchemeLength;
    const char *end = authority + std::strcspn(authority, "/?#");
    const char *at = nullptr;
    for (const char *c = authority; c < end; ++c)
        if (*c == '@') at = c;
    if (at == nullptr) return;
    const char *colon = static_cast<const char *>(std::memchr(authority, ':', static_cast<size_t>(at - authority)));
    if (colon == nullptr || colon + 1 == at) return;
    HideArgumentText(text, static_cast<ULONG>(colon + 1 - text), static_cast<ULONG>(at - colon - 1));
}

}  // namespace option_hooks
