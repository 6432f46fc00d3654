#include "gui/status_window.h"

#include "gui/dialog_strings.h"
#include "gui/dialog_window_open.h"
#include "platform/gadtools.h"
#include "gui/gui_context.h"
#include "base/resources.h"

namespace {

enum StatusGadget : UWORD { kFirstLine = 0, kSecondLine = 1, kCancelButton = 2 };

constexpr LONG kInnerWidth = 380;
constexpr LONG kInnerHeight = 80;

TextAttr labelFont;
const LabelRecord kCancelLabel{kMsgCancel, "Cancel", &labelFont, PLACETEXT_IN};
const TagItem kClippedText[] = {{GTTX_Clipped, TRUE}, {GTTX_Justification, GTJ_CENTER}, {TAG_DONE, 0}};

GadgetDescriptor gadgets[] = {
    {TEXT_KIND, kFirstLine, kClippedText, 10, 20, 360, 12, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr},
    {TEXT_KIND, kSecondLine, kClippedText, 10, 33, 360, 12, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr},
    {BUTTON_KIND, kCancelButton, nullptr, 145, 60, 90, 16, 0, 0, 0, 0, &kCancelLabel, 0, nullptr, nullptr},
    {kEndOfTable, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr},
};

DecorationDescriptor decorations[] = {
    {kDecorationPattern, 0, 0, 380, 80, 0, 0, 0, 0, nullptr},
    {kDecorationFilled, 6, 5, 370, 50, 0, 0, 0, 0, nullptr},
    {kDecorationRecessed, 6, 5, 370, 50, 0, 0, 0, 0, nullptr},
    {kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
};

constexpr LONG kButtonRow[] = {kCancelButton, kEndOfIds};

void layOut(bool highRes) {
    prepareBoxes(gadgets, decorations, highRes);
    layoutRow(0, kInnerWidth, gadgets, kButtonRow, true);
}

void setLine(DialogWindow *record, UWORD id, CONST_STRPTR text) {
    Gadget *gadget = findGadget(gadgets, id);
    if (gadget == nullptr) return;
    // Centred as the gadget was made.
    const TagItem tags[] = {{GTTX_Text, reinterpret_cast<uintptr_t>(text != nullptr ? text : "")}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(gadget, record->window, nullptr, tags);
}

}  // namespace

bool showStatusWindow(GuiContext *context) {
    DialogWindow *record = &context->statusWindow;
    if (bringDialogForward(record)) return true;
    fillTextAttr(&context->dialogFont, &labelFont, 0);
    const DialogPlacement placement{getString(kMsgStatusTitle, "Connection status..."), kInnerWidth, kInnerHeight,
                                    gadgets, decorations, layOut};
    return openDialogOnViewerScreen(context, record, placement);
}

void closeStatusWindow(DialogWindow *record) { closeDialogWindow(record); }

void showStatus(DialogWindow *record, CONST_STRPTR firstLine, CONST_STRPTR secondLine) {
    if (record->window == nullptr) return;
    setLine(record, kFirstLine, firstLine);
    setLine(record, kSecondLine, secondLine);
}

LONG statusWindowEvent(DialogWindow *record, const IntuiMessage *message) {
    if (message->Class == IDCMP_CLOSEWINDOW) return 1;
    if (message->Class == IDCMP_GADGETUP && static_cast<const Gadget *>(message->IAddress)->GadgetID == kCancelButton)
        return 1;
    GT_RefreshWindow(record->window, nullptr);
    return 0;
}
