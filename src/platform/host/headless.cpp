#include <cstdio>
#include <string>

#include "headless_private.h"
#include "host.h"

namespace {
bool nothingQueued() { return false; }
}  // namespace

// Nobody can answer, so the first button stands for the user's choice; the
// text goes where someone running the program unattended will look.
int headlessRequest(const char *title, const char *text, const char *const *buttons, int count) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i > 0) line += "|";
        line += buttons[i] != nullptr ? buttons[i] : "";
    }
    std::fprintf(stderr, "%s: %s [%s]\n", title != nullptr ? title : "", text != nullptr ? text : "", line.c_str());
    return count > 0 ? 0 : -1;
}

const HostOps &headlessHost() {
    static const HostOps ops = {
        "headless",
        headlessEventDescriptor,
        headlessPumpEvents,
        nothingQueued,
        headlessGetClipboard,
        headlessSetClipboard,
        headlessBeep,
        headlessRequest,
        headlessOpenWindow,
        headlessCloseWindow,
        headlessMoveWindow,
        headlessResizeWindow,
        headlessRaiseWindow,
        headlessLowerWindow,
        headlessSetWindowTitle,
        headlessShowBitMap,
        headlessGrabInput,
        headlessDisplaySize,
        headlessDisplayModes,
        headlessSetPointer,
        headlessClearPointer,
        headlessWindowSize,
        headlessVideoLayers,
        nullptr,  // the keyboard is the test's to give
        headlessGetPrimarySelection,
        headlessSetPrimarySelection,
    };
    return ops;
}
