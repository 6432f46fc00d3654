// The requesters' window: a column of gadgets (lists across the whole width,
// the others with their label at the left) over OK, an optional middle
// button and Cancel, all measured in the screen's font; served modally.
#include <algorithm>

#include "asl_private.h"
#include "intuition_private.h"

namespace {

constexpr WORD kMargin = 8;
constexpr WORD kLabelGap = 8;
constexpr WORD kFieldWidth = 260;  // at the classic 8-pixel font; wider with taller ones
constexpr WORD kFieldWidthInLines = 32;
constexpr WORD kRowGap = 4;
constexpr WORD kButtonPadding = 12;
constexpr UWORD kOk = 1000, kCancel = 1001, kMiddle = 1002;
constexpr UBYTE kReturn = 13, kEscape = 27;

WORD textWidth(RastPort *rastPort, CONST_STRPTR text) {
    if (text == nullptr) return 0;
    ULONG length = 0;
    while (text[length] != '\0') ++length;
    return TextLength(rastPort, text, length);
}

struct FormLayout {
    WORD fontHeight, rowHeight, labelWidth, buttonWidth, innerWidth, innerHeight;
};

WORD fieldHeight(const FormField &field, const FormLayout &layout) {
    if (field.kind != LISTVIEW_KIND) return layout.rowHeight;
    return static_cast<WORD>(std::max<WORD>(field.rows, 1) * (layout.fontHeight + 1) + 6);
}

FormLayout layoutFor(const RequesterForm &form, RastPort *measure) {
    FormLayout layout{};
    layout.fontHeight = measure->Font != nullptr ? static_cast<WORD>(measure->Font->tf_YSize) : 8;
    layout.rowHeight = static_cast<WORD>(layout.fontHeight + 6);
    for (size_t i = 0; i < form.count; ++i) {
        if (form.fields[i].label != nullptr) {
            layout.labelWidth = std::max<WORD>(layout.labelWidth,
                                               static_cast<WORD>(textWidth(measure, form.fields[i].label) + kLabelGap));
        }
    }
    WORD labels = std::max(textWidth(measure, "OK"), textWidth(measure, "Cancel"));
    labels = std::max(labels, textWidth(measure, form.middleButton));
    layout.buttonWidth = std::max<WORD>(70, static_cast<WORD>(labels + 2 * kButtonPadding));
    const int buttons = form.middleButton != nullptr ? 3 : 2;
    layout.innerWidth = static_cast<WORD>(
        std::max<int>(layout.labelWidth + std::max<int>(kFieldWidth, kFieldWidthInLines * layout.fontHeight),
                      buttons * layout.buttonWidth + (buttons - 1) * kMargin) +
        2 * kMargin);
    int height = kMargin;
    for (size_t i = 0; i < form.count; ++i) height += fieldHeight(form.fields[i], layout) + kRowGap;
    layout.innerHeight = static_cast<WORD>(height + kMargin + layout.rowHeight + kMargin);
    return layout;
}

Gadget *makeGadgets(const RequesterForm &form, const FormLayout &layout, Window *window, APTR visualInfo,
                    Gadget **list) {
    Gadget *previous = CreateContext(list);
    NewGadget gadget{};
    gadget.ng_VisualInfo = visualInfo;
    WORD top = static_cast<WORD>(window->BorderTop + kMargin);
    const WORD left = static_cast<WORD>(window->BorderLeft + kMargin);
    const WORD right = static_cast<WORD>(window->BorderLeft + layout.innerWidth - kMargin);
    for (size_t i = 0; i < form.count; ++i) {
        FormField &field = form.fields[i];
        const bool wide = field.label == nullptr;
        gadget.ng_LeftEdge = wide ? left : static_cast<WORD>(left + layout.labelWidth);
        gadget.ng_TopEdge = top;
        gadget.ng_Width = static_cast<WORD>(right - gadget.ng_LeftEdge);
        gadget.ng_Height = fieldHeight(field, layout);
        gadget.ng_GadgetText = field.label;
        gadget.ng_GadgetID = static_cast<UWORD>(i);
        gadget.ng_Flags = PLACETEXT_LEFT;
        // A list's scroller as wide as its arrows need to be hit in the font in use.
        const TagItem listTags[] = {{GTLV_ScrollWidth, static_cast<IPTR>(std::max<int>(16, layout.fontHeight + 4))},
                                    {TAG_MORE, reinterpret_cast<IPTR>(field.tags)}};
        const TagItem *tags = field.kind == LISTVIEW_KIND && field.tags != nullptr ? listTags : field.tags;
        previous = field.gadget = CreateGadgetA(field.kind, previous, &gadget, tags);
        top = static_cast<WORD>(top + gadget.ng_Height + kRowGap);
    }
    gadget.ng_TopEdge = static_cast<WORD>(window->BorderTop + layout.innerHeight - kMargin - layout.rowHeight);
    gadget.ng_Width = layout.buttonWidth;
    gadget.ng_Height = layout.rowHeight;
    gadget.ng_Flags = PLACETEXT_IN;
    const struct {
        CONST_STRPTR label;
        UWORD id;
        WORD left;
    } buttons[] = {{"OK", kOk, left},
                   {form.middleButton, kMiddle,
                    static_cast<WORD>(window->BorderLeft + (layout.innerWidth - layout.buttonWidth) / 2)},
                   {"Cancel", kCancel, static_cast<WORD>(right - layout.buttonWidth)}};
    for (const auto &button : buttons) {
        if (button.label == nullptr) continue;
        gadget.ng_LeftEdge = button.left;
        gadget.ng_GadgetText = button.label;
        gadget.ng_GadgetID = button.id;
        previous = CreateGadgetA(BUTTON_KIND, previous, &gadget, nullptr);
    }
    return previous;
}

bool isTextField(const FormField &field) { return field.kind == STRING_KIND || field.kind == INTEGER_KIND; }

FormResult serve(const RequesterForm &form, Window *window) {
    FormResult result = FormResult::open;
    while (result == FormResult::open) {
        while (IntuiMessage *message = GT_GetIMsg(window->UserPort)) {
            const IntuiMessage copy = *message;
            GT_ReplyIMsg(message);
            const auto *pressed = static_cast<const Gadget *>(copy.IAddress);
            if (copy.Class == IDCMP_CLOSEWINDOW) {
                result = FormResult::cancelled;
            } else if (copy.Class == IDCMP_VANILLAKEY && copy.Code == kReturn) {
                result = FormResult::confirmed;
            } else if (copy.Class == IDCMP_VANILLAKEY && copy.Code == kEscape) {
                result = FormResult::cancelled;
            } else if (copy.Class == IDCMP_GADGETUP && pressed != nullptr) {
                const UWORD id = pressed->GadgetID;
                if (id == kOk) {
                    result = FormResult::confirmed;
                } else if (id == kCancel || (id < form.count && copy.Code == kEscape && isTextField(form.fields[id]))) {
                    // Escape in a field ends it, and with it the requester.
                    result = FormResult::cancelled;
                } else if ((id == kMiddle || id < form.count) && form.used != nullptr) {
                    result = form.used(form.data, window, id == kMiddle ? form.count : id, copy);
                }
            }
            if (result == FormResult::confirmed && form.answerable != nullptr && !form.answerable(form.data, window)) {
                DisplayBeep(window->WScreen);
                result = FormResult::open;
            }
            if (result != FormResult::open) break;
        }
        if (result == FormResult::open && !pumpModalInput()) result = form.unattended;
    }
    return result;
}

}  // namespace

FormResult runForm(const RequesterForm &form) {
    const bool onParent = windowIsOpen(form.parent);
    Screen *screen = onParent ? form.parent->WScreen : LockPubScreen(nullptr);
    if (screen == nullptr) return FormResult::failed;
    const FormLayout layout = layoutFor(form, &screen->RastPort);
    const IBox place = centredOn(screen, layout.innerWidth, layout.innerHeight);
    const TagItem windowTags[] = {
        {WA_Left, static_cast<IPTR>(place.Left)},
        {WA_Top, static_cast<IPTR>(place.Top)},
        {WA_InnerWidth, static_cast<IPTR>(layout.innerWidth)},
        {WA_InnerHeight, static_cast<IPTR>(layout.innerHeight)},
        {WA_Title, reinterpret_cast<IPTR>(form.title)},
        {WA_Flags, WFLG_DRAGBAR | WFLG_DEPTHGADGET | WFLG_CLOSEGADGET | WFLG_ACTIVATE | WFLG_RMBTRAP},
        {WA_IDCMP, IDCMP_GADGETUP | IDCMP_VANILLAKEY | IDCMP_CLOSEWINDOW},
        {WA_CustomScreen, reinterpret_cast<IPTR>(screen)},
        {TAG_DONE, 0}};
    const ModalSleep sleeping(form.parent, form.sleepParent);
    Window *window = OpenWindowTagList(nullptr, windowTags);
    if (!onParent) UnlockPubScreen(nullptr, screen);
    if (window == nullptr) return FormResult::failed;

    APTR visualInfo = GetVisualInfoA(window->WScreen, nullptr);
    Gadget *list = nullptr;
    FormResult result = FormResult::failed;
    if (makeGadgets(form, layout, window, visualInfo, &list) != nullptr) {
        AddGList(window, list, static_cast<UWORD>(~0), -1, nullptr);
        GT_RefreshWindow(window, nullptr);
        presentAll();
        beginModal(window);
        result = serve(form, window);
        endModal(window);
        presentAll();  // what the window showed last is what a snapshot keeps
        // The caller reads the fields before they go.
        if (result == FormResult::confirmed) {
            for (size_t i = 0; i < form.count; ++i) readField(&form.fields[i]);
        }
        RemoveGList(window, list, -1);
    }
    CloseWindow(window);
    FreeGadgets(list);
    FreeVisualInfo(visualInfo);
    return result;
}
