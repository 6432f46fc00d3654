// Dialog windows: opened centred (or where the user left them) on the
// shared port, and closed without leaving their messages behind.
#include "display/gadget_layer.h"

namespace {

constexpr ULONG kDialogFlags = WFLG_DRAGBAR | WFLG_DEPTHGADGET | WFLG_ACTIVATE | WFLG_CLOSEGADGET;
constexpr ULONG kDialogIdcmp =
    IDCMP_MOUSEMOVE | IDCMP_GADGETDOWN | IDCMP_GADGETUP | IDCMP_CLOSEWINDOW | IDCMP_VANILLAKEY | IDCMP_GADGETHELP;

// Pixels taller than wide by more than this (in percent) squeeze the dialogs.
constexpr LONG kTallPixelRatio = 150;

}  // namespace

void initDialogWindow(DialogWindow *record) {
    *record = DialogWindow{};
    record->rememberedLeft = -1;
    record->rememberedTop = -1;
}

bool openDialogWindow(DialogWindow *record, Screen *screen, MsgPort *sharedPort, CONST_STRPTR screenTitle,
                      CONST_STRPTR title, LONG left, LONG top, LONG innerWidth, LONG innerHeight,
                      GadgetDescriptor *gadgets, DecorationDescriptor *decorations) {
    if (screen == nullptr) return false;
    if (left < 0) left = record->rememberedLeft;
    if (top < 0) top = record->rememberedTop;
    if (left < 0) left = (screen->Width - (innerWidth + screen->WBorLeft + screen->WBorRight)) / 2;
    if (top < 0) {
        const LONG fontHeight = screen->Font != nullptr ? screen->Font->ta_YSize : 0;
        top = (screen->Height - (innerHeight + screen->WBorTop + screen->WBorBottom + fontHeight)) / 2;
    }

    const TagItem tags[] = {{WA_Left, static_cast<uintptr_t>(left)},
                            {WA_Top, static_cast<uintptr_t>(top)},
                            {WA_InnerWidth, static_cast<uintptr_t>(innerWidth)},
                            {WA_InnerHeight, static_cast<uintptr_t>(innerHeight)},
                            {WA_Flags, kDialogFlags},
                            {WA_IDCMP, 0},
                            {WA_ScreenTitle, reinterpret_cast<uintptr_t>(screenTitle)},
                            {WA_Title, reinterpret_cast<uintptr_t>(title)},
                            {WA_PubScreen, reinterpret_cast<uintptr_t>(screen)},
                            {TAG_DONE, 0}};
    record->window = OpenWindowTagList(nullptr, tags);
    if (record->window == nullptr) return false;
    record->title = title;

    Window *window = record->window;
    window->UserPort = sharedPort;
    if (!ModifyIDCMP(window, kDialogIdcmp)) {
        closeDialogWindow(record);
        return false;
    }
    record->visualInfo = GetVisualInfoA(screen, nullptr);
    if (record->visualInfo != nullptr) record->gadgets = createGadgets(window, record->visualInfo, nullptr, gadgets);
    if (record->gadgets == nullptr) {
        closeDialogWindow(record);
        return false;
    }
    addGadgets(window, record->gadgets);
    if (decorations != nullptr) drawDecorations(window, record->visualInfo, decorations);
    RefreshGadgets(record->gadgets->first, window, nullptr);
    GT_RefreshWindow(window, nullptr);
    HelpControl(window, HC_GADGETHELP);
    return true;
}

void closeDialogWindow(DialogWindow *record) {
    if (record->window != nullptr) removeGadgets(record->window, record->gadgets);
    freeGadgets(record->gadgets);
    record->gadgets = nullptr;
    FreeVisualInfo(record->visualInfo);
    record->visualInfo = nullptr;
    if (record->window != nullptr) {
        record->rememberedLeft = record->window->LeftEdge;
        record->rememberedTop = record->window->TopEdge;
        closeWindowSafely(record->window);
        record->window = nullptr;
    }
}

void closeWindowSafely(Window *window) {
    if (window == nullptr) return;
    // Every window shares one port: the closing window's messages must go
    // before anyone can read them and find the window gone.
    Forbid();
    if (MsgPort *port = window->UserPort) {
        Node *node = port->mp_MsgList.lh_Head;
        while (Node *next = node->ln_Succ) {
            auto *message = reinterpret_cast<IntuiMessage *>(node);
            if (message->IDCMPWindow == window) {
                Remove(node);
                ReplyMsg(&message->ExecMessage);
            }
            node = next;
        }
    }
    window->UserPort = nullptr;
    ModifyIDCMP(window, 0);
    Permit();
    CloseWindow(window);
}

Screen *lockDialogScreen(Window *viewerWindow, bool *locked, bool *highRes) {
    *locked = false;
    *highRes = true;
    Screen *screen = nullptr;
    if (viewerWindow != nullptr) {
        screen = viewerWindow->WScreen;
    } else {
        screen = LockPubScreen(nullptr);
        if (screen == nullptr) return nullptr;
        *locked = true;
    }
    if (DrawInfo *drawInfo = GetScreenDrawInfo(screen)) {
        const LONG x = drawInfo->dri_Resolution.X;
        const LONG y = drawInfo->dri_Resolution.Y;
        if (x > 0 && y * 100 / x > kTallPixelRatio) *highRes = false;
        FreeScreenDrawInfo(screen, drawInfo);
    }
    return screen;
}
