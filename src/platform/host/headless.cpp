#include "host.h"
#include "headless_private.h"

namespace {
int noDescriptor() { return -1; }
void nothingToPump() {}
bool nothingQueued() { return false; }
}  // namespace

const HostOps &headlessHost() {
    static const HostOps ops = {"headless", noDescriptor, nothingToPump, nothingQueued,
                                headlessGetClipboard, headlessSetClipboard, headlessBeep};
    return ops;
}
