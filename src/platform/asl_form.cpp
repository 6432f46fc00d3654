// The requesters' window: a column of labelled gadgets with OK and Cancel,
// served modally until one of them (or the close gadget) is used.
#include <poll.h>

#include <algorithm>

#include "asl_private.h"
#include "intuition_private.h"

namespace {

constexpr WORD kLabelWidth = 110;
constexpr WORD kFieldWidth = 220;
constexpr WORD kRowHeight = 14;
constexpr WORD kRowGap = 6;
constexpr WORD kButtonWidth = 90;
constexpr UWORD kOk = 1000, kCancel = 1001;

// Blocks until the host has events; the host's own queue counts too.
void waitForHost() {
    if (host().eventsQueued != nullptr && host().eventsQueued()) return;
    const int descriptor = host().eventDescriptor != nullptr ? host().eventDescriptor() : -1;
    if (descriptor < 0) return;
    pollfd wanted{descriptor, POLLIN, 0};
    (void)poll(&wanted, 1, -1);
}

}  // namespace

FormResult runForm(CONST_STRPTR title, FormField *fields, size_t count) {
    Screen *screen = LockPubScreen(nullptr);
    if (screen == nullptr) return FormResult::failed;
    const WORD innerWidth = kLabelWidth + kFieldWidth + 20;
    const WORD innerHeight = static_cast<WORD>((count + 1) * (kRowHeight + kRowGap) + kRowGap);
    const TagItem windowTags[] = {{WA_Left, static_cast<IPTR>(std::max(0, (screen->Width - innerWidth) / 2))},
                                  {WA_Top, static_cast<IPTR>(std::max(0, (screen->Height - innerHeight) / 2))},
                                  {WA_InnerWidth, static_cast<IPTR>(innerWidth)},
                                  {WA_InnerHeight, static_cast<IPTR>(innerHeight)},
                                  {WA_Title, reinterpret_cast<IPTR>(title)},
                                  {WA_Flags, WFLG_DRAGBAR | WFLG_DEPTHGADGET | WFLG_CLOSEGADGET | WFLG_ACTIVATE},
                                  {WA_IDCMP, IDCMP_GADGETUP | IDCMP_CLOSEWINDOW},
                                  {WA_PubScreen, reinterpret_cast<IPTR>(screen)},
                                  {TAG_DONE, 0}};
    Window *window = OpenWindowTagList(nullptr, windowTags);
    UnlockPubScreen(nullptr, screen);
    if (window == nullptr) return FormResult::failed;

    APTR visualInfo = GetVisualInfoA(window->WScreen, nullptr);
    Gadget *list = nullptr;
    Gadget *previous = CreateContext(&list);
    NewGadget gadget{};
    gadget.ng_VisualInfo = visualInfo;
    for (size_t i = 0; i < count; ++i) {
        gadget.ng_LeftEdge = static_cast<WORD>(window->BorderLeft + kLabelWidth);
        gadget.ng_TopEdge = static_cast<WORD>(window->BorderTop + kRowGap + i * (kRowHeight + kRowGap));
        gadget.ng_Width = kFieldWidth;
        gadget.ng_Height = kRowHeight;
        gadget.ng_GadgetText = fields[i].label;
        gadget.ng_GadgetID = static_cast<UWORD>(i);
        gadget.ng_Flags = PLACETEXT_LEFT;
        previous = fields[i].gadget = CreateGadgetA(fields[i].kind, previous, &gadget, fields[i].tags);
    }
    gadget.ng_TopEdge = static_cast<WORD>(window->BorderTop + kRowGap + count * (kRowHeight + kRowGap));
    gadget.ng_Width = kButtonWidth;
    gadget.ng_Flags = PLACETEXT_IN;
    gadget.ng_LeftEdge = static_cast<WORD>(window->BorderLeft + 10);
    gadget.ng_GadgetText = "OK";
    gadget.ng_GadgetID = kOk;
    previous = CreateGadgetA(BUTTON_KIND, previous, &gadget, nullptr);
    gadget.ng_LeftEdge = static_cast<WORD>(window->BorderLeft + innerWidth - 10 - kButtonWidth);
    gadget.ng_GadgetText = "Cancel";
    gadget.ng_GadgetID = kCancel;
    previous = CreateGadgetA(BUTTON_KIND, previous, &gadget, nullptr);

    FormResult result = FormResult::failed;
    if (previous != nullptr) {
        AddGList(window, list, static_cast<UWORD>(~0), -1, nullptr);
        GT_RefreshWindow(window, nullptr);
        result = FormResult::open;
        while (result == FormResult::open) {
            presentAll();
            waitForHost();
            if (host().pumpEvents != nullptr) host().pumpEvents();
            while (IntuiMessage *message = GT_GetIMsg(window->UserPort)) {
                const ULONG messageClass = message->Class;
                const auto *pressed = static_cast<const Gadget *>(message->IAddress);
                GT_ReplyIMsg(message);
                if (messageClass == IDCMP_CLOSEWINDOW) result = FormResult::cancelled;
                if (messageClass == IDCMP_GADGETUP && pressed != nullptr && pressed->GadgetID == kOk) {
                    result = FormResult::confirmed;
                }
                if (messageClass == IDCMP_GADGETUP && pressed != nullptr && pressed->GadgetID == kCancel) {
                    result = FormResult::cancelled;
                }
            }
        }
        // The caller reads the fields before they go.
        if (result == FormResult::confirmed) {
            for (size_t i = 0; i < count; ++i) readField(&fields[i]);
        }
        RemoveGList(window, list, -1);
    }
    CloseWindow(window);
    FreeGadgets(list);
    FreeVisualInfo(visualInfo);
    return result;
}
