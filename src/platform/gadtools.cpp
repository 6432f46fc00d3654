// gadtools' calls: visual info, making and freeing the gadgets of a list,
// their attributes, the window's messages and refresh, bevel boxes.
#include <cstring>

#include "gadtools_private.h"
#include "intuition_private.h"

namespace {

// Kinds made here, and whether a release over them is reported.
struct KindSpec {
    ULONG kind;
    bool verified;
    ULONG defaultPlacement;
};

constexpr std::array<KindSpec, 9> kKinds{{
    {GENERIC_KIND, false, PLACETEXT_LEFT},
    {BUTTON_KIND, true, PLACETEXT_IN},
    {CHECKBOX_KIND, true, PLACETEXT_LEFT},
    {INTEGER_KIND, true, PLACETEXT_LEFT},
    {CYCLE_KIND, true, PLACETEXT_LEFT},
    {STRING_KIND, true, PLACETEXT_LEFT},
    {TEXT_KIND, false, PLACETEXT_LEFT},
    {LISTVIEW_KIND, true, PLACETEXT_ABOVE},
    {SLIDER_KIND, true, PLACETEXT_LEFT},
}};

const KindSpec *specOf(ULONG kind) {
    for (const KindSpec &spec : kKinds) {
        if (spec.kind == kind) return &spec;
    }
    // A number is shown like a text.
    return kind == NUMBER_KIND ? &kKinds[6] : nullptr;
}

STRPTR copyText(CONST_STRPTR text) {
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    auto *copy = static_cast<STRPTR>(AllocVec(static_cast<ULONG>(length + 1), MEMF_CLEAR));
    if (copy != nullptr) std::memcpy(copy, text, length);
    return copy;
}

// Takes the marker out of the label; where the key letter now is, or -1.
LONG takeUnderscore(STRPTR label, char marker) {
    if (label == nullptr || marker == '\0') return -1;
    char *at = std::strchr(label, marker);
    if (at == nullptr || at[1] == '\0') return -1;
    std::memmove(at, at + 1, std::strlen(at));
    return static_cast<LONG>(at - label);
}

bool isOurs(Gadget *gadget) { return gadToolsData(gadget) != nullptr; }

}  // namespace

APTR GetVisualInfoA(Screen *screen, const TagItem *) {
    if (screen == nullptr) return nullptr;
    auto *visualInfo = static_cast<VisualInfo *>(AllocVec(sizeof(VisualInfo), MEMF_CLEAR));
    if (visualInfo == nullptr) return nullptr;
    visualInfo->screen = screen;
    visualInfo->drawInfo = GetScreenDrawInfo(screen);
    return visualInfo;
}

void FreeVisualInfo(APTR visualInfo) {
    auto *info = static_cast<VisualInfo *>(visualInfo);
    if (info == nullptr) return;
    FreeScreenDrawInfo(info->screen, info->drawInfo);
    FreeVec(info);
}

Gadget *CreateContext(Gadget **glistPointer) {
    if (glistPointer == nullptr) return nullptr;
    const TagItem tags[] = {{GA_Width, 0}, {GA_Height, 0}, {TAG_DONE, 0}};
    auto *context = reinterpret_cast<Gadget *>(NewObjectA(gadToolsClass(), nullptr, tags));
    if (context != nullptr) gadToolsData(context)->kind = GENERIC_KIND;
    *glistPointer = context;
    return context;
}

Gadget *CreateGadgetA(ULONG kind, Gadget *previous, const NewGadget *newGadget, const TagItem *tags) {
    const KindSpec *spec = specOf(kind);
    if (previous == nullptr || newGadget == nullptr || spec == nullptr) return nullptr;
    // A checkbox keeps the system's size unless it is to fill its box.
    const bool fixedSize = kind == CHECKBOX_KIND && GetTagData(GTCB_Scaled, FALSE, tags) == 0;
    const WORD width = fixedSize ? CHECKBOXWIDTH : newGadget->ng_Width;
    const WORD height = fixedSize ? CHECKBOXHEIGHT : newGadget->ng_Height;
    const TagItem create[] = {{GA_Left, static_cast<IPTR>(static_cast<intptr_t>(newGadget->ng_LeftEdge))},
                              {GA_Top, static_cast<IPTR>(static_cast<intptr_t>(newGadget->ng_TopEdge))},
                              {GA_Width, static_cast<IPTR>(static_cast<intptr_t>(width))},
                              {GA_Height, static_cast<IPTR>(static_cast<intptr_t>(height))},
                              {GA_ID, newGadget->ng_GadgetID},
                              {GA_UserData, reinterpret_cast<IPTR>(newGadget->ng_UserData)},
                              {GA_RelVerify, static_cast<IPTR>(spec->verified)},
                              // Every dialog gadget has its help text.
                              {GA_GadgetHelp, TRUE},
                              {GA_Disabled, GetTagData(GA_Disabled, FALSE, tags)},
                              {TAG_DONE, 0}};
    auto *gadget = reinterpret_cast<Gadget *>(NewObjectA(gadToolsClass(), nullptr, create));
    if (gadget == nullptr) return nullptr;
    GadToolsData *data = gadToolsData(gadget);
    data->kind = kind;
    data->visualInfo = static_cast<VisualInfo *>(newGadget->ng_VisualInfo);
    data->label = copyText(newGadget->ng_GadgetText);
    data->keyIndex = takeUnderscore(data->label, static_cast<char>(GetTagData(GT_Underscore, 0, tags)));
    data->placement =
        (newGadget->ng_Flags & 0x1F) != 0 ? newGadget->ng_Flags : newGadget->ng_Flags | spec->defaultPlacement;
    data->font = newGadget->ng_TextAttr != nullptr ? sharedFont(newGadget->ng_TextAttr) : nullptr;
    data->frontPen =
        static_cast<UBYTE>(drawPen(data->visualInfo != nullptr ? data->visualInfo->drawInfo : nullptr, TEXTPEN));
    data->backPen =
        static_cast<UBYTE>(drawPen(data->visualInfo != nullptr ? data->visualInfo->drawInfo : nullptr, BACKGROUNDPEN));
    if (kind == STRING_KIND || kind == INTEGER_KIND) {
        const ULONG maxChars = static_cast<ULONG>(
            GetTagData(kind == STRING_KIND ? GTST_MaxChars : GTIN_MaxChars, kind == STRING_KIND ? 64 : 10, tags));
        data->stringInfo.MaxChars = static_cast<WORD>(std::min<ULONG>(std::max<ULONG>(maxChars, 1) + 1, 0x7FFF));
        const auto size = static_cast<ULONG>(data->stringInfo.MaxChars);
        data->stringInfo.Buffer = static_cast<STRPTR>(AllocVec(size, MEMF_CLEAR));
        data->workBuffer = static_cast<STRPTR>(AllocVec(size, MEMF_CLEAR));
        data->undoBuffer = static_cast<STRPTR>(AllocVec(size, MEMF_CLEAR));
        data->stringInfo.UndoBuffer = data->undoBuffer;
        if (data->stringInfo.Buffer == nullptr || data->workBuffer == nullptr || data->undoBuffer == nullptr) {
            DisposeObject(reinterpret_cast<Object *>(gadget));
            return nullptr;
        }
        gadget->SpecialInfo = &data->stringInfo;
        if (kind == INTEGER_KIND) gadget->Activation |= GACT_LONGINT;
        gadget->Flags |= GFLG_TABCYCLE;
    }
    if (kind == LISTVIEW_KIND) {
        data->list.selected = -1;
        data->list.scrollWidth = 16;
    }
    if (kind == SLIDER_KIND) {
        data->slider.max = 15;
        data->slider.levelPlace = PLACETEXT_LEFT;
    }
    setGadToolsAttrs(gadget, data, tags, true, nullptr);
    previous->NextGadget = gadget;
    return gadget;
}

void FreeGadgets(Gadget *glist) {
    // Only our own gadgets go; the others of the list are their makers'.
    for (Gadget *gadget = glist; gadget != nullptr;) {
        Gadget *next = gadget->NextGadget;
        if (isOurs(gadget)) DisposeObject(reinterpret_cast<Object *>(gadget));
        gadget = next;
    }
}

void GT_SetGadgetAttrsA(Gadget *gadget, Window *window, void *, const TagItem *tags) {
    GadToolsData *data = gadToolsData(gadget);
    if (data == nullptr) return;
    if (const TagItem *disabled = FindTagItem(GA_Disabled, tags)) {
        // A field being typed into stops taking keys once disabled.
        if (disabled->ti_Data && windowIsOpen(window) && recordOf(window)->activeGadget == gadget) {
            abortActiveGadget(window);
        }
        gadget->Flags =
            static_cast<UWORD>(disabled->ti_Data ? (gadget->Flags | GFLG_DISABLED) : (gadget->Flags & ~GFLG_DISABLED));
    }
    setGadToolsAttrs(gadget, data, tags, false, windowIsOpen(window) ? window : nullptr);
    if (windowIsOpen(window)) {
        for (Gadget *in = window->FirstGadget; in != nullptr; in = in->NextGadget) {
            if (in == gadget) {
                drawGadgets(window, gadget, 1);
                break;
            }
        }
    }
}

LONG GT_GetGadgetAttrsA(Gadget *gadget, Window *, void *, const TagItem *tags) {
    GadToolsData *data = gadToolsData(gadget);
    if (data == nullptr) return 0;
    LONG count = 0;
    forEachAttr(tags, [&](Tag tag, IPTR storage) {
        auto *out = reinterpret_cast<IPTR *>(storage);
        if (out == nullptr) return false;
        switch (tag) {
            case GA_Disabled: *out = (gadget->Flags & GFLG_DISABLED) != 0; break;
            case GTCB_Checked: *out = (gadget->Flags & GFLG_SELECTED) != 0; break;
            case GA_Selected:
                if (data->kind != BUTTON_KIND) return false;
                *out = data->chosen;
                break;
            case GTCY_Active: *out = static_cast<IPTR>(data->active); break;
            case GTTX_Text: *out = reinterpret_cast<IPTR>(data->text); break;
            case GTNM_Number: *out = static_cast<IPTR>(static_cast<intptr_t>(data->number)); break;
            case GTST_String: *out = reinterpret_cast<IPTR>(data->stringInfo.Buffer); break;
            case GTIN_Number: *out = static_cast<IPTR>(static_cast<intptr_t>(data->stringInfo.LongInt)); break;
            default: {
                bool known = false;
                const IPTR value = data->kind == LISTVIEW_KIND ? listViewAttr(data, tag, &known)
                                   : data->kind == SLIDER_KIND ? sliderAttr(data, tag, &known)
                                                               : 0;
                if (!known) return false;
                *out = value;
                break;
            }
        }
        ++count;
        return true;
    });
    return count;
}

IntuiMessage *GT_GetIMsg(MsgPort *port) {
    // Our gadgets handle their own input inside intuition, so nothing of
    // theirs ever reaches the port to be hidden here.
    return port != nullptr ? reinterpret_cast<IntuiMessage *>(GetMsg(port)) : nullptr;
}

void GT_ReplyIMsg(IntuiMessage *message) {
    if (message != nullptr) ReplyMsg(&message->ExecMessage);
}

void GT_RefreshWindow(Window *window, void *) {
    if (!windowIsOpen(window)) return;
    for (Gadget *gadget = window->FirstGadget; gadget != nullptr; gadget = gadget->NextGadget) {
        if (isOurs(gadget)) drawGadgets(window, gadget, 1);
    }
}

void DrawBevelBoxA(RastPort *rastPort, LONG left, LONG top, LONG width, LONG height, const TagItem *tags) {
    const auto *visualInfo = reinterpret_cast<const VisualInfo *>(GetTagData(GT_VisualInfo, 0, tags));
    const DrawInfo *drawInfo = visualInfo != nullptr ? visualInfo->drawInfo : nullptr;
    const bool recessed = GetTagData(GTBB_Recessed, FALSE, tags) != 0;
    switch (GetTagData(GTBB_FrameType, BBFT_BUTTON, tags)) {
        case BBFT_RIDGE:
        case BBFT_ICONDROPBOX:
            // A ridge (a groove when recessed): two frames, one inside the other.
            drawBevel(rastPort, left, top, width, height, recessed, drawInfo);
            drawBevel(rastPort, left + 1, top + 1, width - 2, height - 2, !recessed, drawInfo);
            break;
        default: drawBevel(rastPort, left, top, width, height, recessed, drawInfo); break;
    }
}
