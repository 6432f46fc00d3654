#include "gui/status_window.h"

#include <algorithm>

#include "gui/dialog_strings.h"
#include "gui/dialog_window_open.h"
#include "platform/gadtools.h"
#include "platform/intuition.h"
#include "gui/gui_context.h"
#include "base/resources.h"

namespace {

enum StatusGadget : UWORD { kFirstLine = 0, kSecondLine = 1, kCancelButton = 2 };

constexpr LONG kInnerWidth = 380;
constexpr LONG kInnerHeight = 80;

TextAttr labelFont;
const LabelRecord kCancelLabel{kMsgCancel, "Cancel", &labelFont, PLACETEXT_IN};
// The two lines have no label of their own, only the dialog font.
const LabelRecord kLineFont{0, nullptr, &labelFont, PLACETEXT_IN};
const TagItem kClippedText[] = {{GTTX_Clipped, TRUE}, {GTTX_Justification, GTJ_CENTER}, {TAG_DONE, 0}};

GadgetDescriptor gadgets[] = {
    {TEXT_KIND, kFirstLine, kClippedText, 10, 20, 360, 12, 0, 0, 0, 0, &kLineFont, 0, nullptr, nullptr},
    {TEXT_KIND, kSecondLine, kClippedText, 10, 33, 360, 12, 0, 0, 0, 0, &kLineFont, 0, nullptr, nullptr},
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
// Below the second line, inside the frame.
constexpr LONG kLinesMargin = 5;

// A line drawn taller than its gadget would leave the top and bottom of its
// letters behind when the next text clears the gadget: each line is as tall
// as the font's, the second under the first, and the frame, the button and
// the window grow by what the lines need beyond their design.
LONG linesGrowth() {
    const GadgetDescriptor &first = gadgets[kFirstLine];
    const LONG line = std::max<LONG>(first.designHeight, fontLineOf(&labelFont));
    const LONG frameBottom = decorations[1].designTop + decorations[1].designHeight;
    return std::max<LONG>(0, first.designTop + 2 * line + kLinesMargin - frameBottom);
}

void fitLinesToFont(LONG growth) {
    GadgetDescriptor &first = gadgets[kFirstLine], &second = gadgets[kSecondLine];
    const auto line = static_cast<WORD>(std::max<LONG>(first.height, fontLineOf(&labelFont)));
    first.height = second.height = line;
    second.top = std::max<WORD>(second.top, static_cast<WORD>(first.top + line));
    gadgets[kCancelButton].top = static_cast<WORD>(gadgets[kCancelButton].top + growth);
    for (DecorationDescriptor *d = decorations; d->kind != kEndOfTable; ++d) {
        d->height = static_cast<WORD>(d->height + growth);
    }
}

// The lines were designed for the progress texts in topaz 8: as many
// characters of the dialog font fit in them, whatever its width.
constexpr LONG kDesignCharWidth = 8;
constexpr CONST_STRPTR kWidthSample = "0123456789";

LONG layOut(bool highRes) {
    prepareBoxes(gadgets, decorations, highRes);
    fitLinesToFont(highRes ? linesGrowth() : 0);
    IntuiText sample{};
    sample.ITextFont = &labelFont;
    sample.IText = kWidthSample;
    const LONG designSample = kDesignCharWidth * 10;
    const LONG lineWidth = gadgets[kFirstLine].width;
    const LONG extra = std::max<LONG>(0, lineWidth * IntuiTextLength(&sample) / designSample - lineWidth);
    for (GadgetDescriptor *line : {&gadgets[kFirstLine], &gadgets[kSecondLine]}) {
        line->width = static_cast<WORD>(line->width + extra);
    }
    widenDecorations(decorations, kInnerWidth - 10, extra);
    layoutRow(0, kInnerWidth + extra, gadgets, kButtonRow, true);
    return kInnerWidth + extra;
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
    const DialogPlacement placement{getString(kMsgStatusTitle, "Connection status..."), kInnerHeight + linesGrowth(),
                                    gadgets, decorations, layOut};
    return openDialogOnViewerScreen(&context->display, context->sharedPort, record, placement);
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
