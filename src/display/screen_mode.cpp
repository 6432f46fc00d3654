#include "display/display_setup.h"
#include "platform/asl.h"
#include "platform/cybergraphics.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "base/resources.h"

namespace {

constexpr ULONG kDeepestScreen = 24;

ULONG bestMode(ULONG monitorId, ULONG depth, ULONG width, ULONG height) {
    ULONG mode = INVALID_ID;
    if (CyberGfxBase != nullptr) {
        const TagItem tags[] = {{CYBRBIDTG_NominalWidth, width},
                                {CYBRBIDTG_NominalHeight, height},
                                {CYBRBIDTG_Depth, depth},
                                {CYBRBIDTG_MonitorID, monitorId},
                                {TAG_DONE, 0}};
        mode = BestCModeIDTagList(tags);
    }
    if (mode == INVALID_ID) {
        const TagItem tags[] = {{BIDTAG_NominalWidth, width},
                                {BIDTAG_NominalHeight, height},
                                {BIDTAG_Depth, depth},
                                {BIDTAG_MonitorID, monitorId},
                                {TAG_DONE, 0}};
        mode = BestModeIDA(tags);
    }
    return mode;
}

}  // namespace

bool chooseScreenMode(bool ask, ULONG *modeId, ULONG *depth, ULONG width, ULONG height, bool *cancelled) {
    *cancelled = false;
    if (*modeId != INVALID_ID && !ask) return true;
    const ULONG wantedDepth = *depth < kDeepestScreen ? *depth : kDeepestScreen;
    const ULONG found = bestMode(*modeId, wantedDepth, width, height);
    if (found != INVALID_ID && !ask) {
        *modeId = found;
        *depth = wantedDepth;
        return true;
    }

    APTR requester = AllocAslRequest(ASL_ScreenModeRequest, nullptr);
    if (requester == nullptr) return false;
    const TagItem tags[] = {{ASLSM_InitialDisplayID, found},
                            {ASLSM_InitialDisplayDepth, wantedDepth},
                            {ASLSM_InitialDisplayWidth, width},
                            {ASLSM_InitialDisplayHeight, height},
                            {ASLSM_DoDepth, TRUE},
                            {TAG_DONE, 0}};
    bool chosen = false;
    if (AslRequest(requester, tags)) {
        const auto *choice = static_cast<const ScreenModeRequester *>(requester);
        *modeId = choice->sm_DisplayID;
        *depth = choice->sm_DisplayDepth;
        chosen = true;
    } else if (IoErr() == 0) {
        *cancelled = true;
        chosen = true;
    }
    FreeAslRequest(requester);
    return chosen;
}
