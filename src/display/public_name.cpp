#include "display/public_name.h"

#include <cstdio>

#include "display/display.h"
#include "platform/intuition.h"
#include "base/resources.h"

namespace {

constexpr long kFirstCounter = 2;

bool titleTaken(List *screens, const char *candidate) {
    for (Node *node = screens->lh_Head; node->ln_Succ != nullptr; node = node->ln_Succ) {
        const Screen *screen = reinterpret_cast<PubScreenNode *>(node)->psn_Screen;
        if (screen != nullptr && screen->Title != nullptr &&
            compareStrings(reinterpret_cast<CONST_STRPTR>(screen->Title), candidate) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void makePublicName(Display *display) {
    char candidate[kPublicNameCapacity];
    copyString(candidate, display->shortTitle, sizeof(candidate));
    List *screens = LockPubScreenList();
    // Each new candidate is checked against every screen again from the start.
    for (long counter = kFirstCounter; screens != nullptr && titleTaken(screens, candidate); ++counter) {
        // The short title leaves room for any counter a list of screens can need.
        if (std::snprintf(candidate, sizeof(candidate), "%s [%ld]", display->shortTitle, counter) < 0) break;
    }
    if (screens != nullptr) UnlockPubScreenList();
    copyString(display->publicName, candidate, sizeof(display->publicName));
}
