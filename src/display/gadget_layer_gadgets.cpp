// A window's gadgets made from a descriptor table: gadtools kinds and
// objects of the program's classes in one list behind a context gadget.
#include "display/gadget_layer.h"
#include "display/toolbar_classes.h"
#include "base/resources.h"

namespace {

Gadget *newProgramGadget(const GadgetDescriptor *d, LONG x, LONG y, APTR visualInfo, const ULONG *pens,
                         Gadget *previous) {
    const auto *record = static_cast<const ClassRecord *>(d->label);
    if (record == nullptr || record->cl == nullptr) return nullptr;
    const TagItem tags[] = {
        {GA_ID, d->id},
        {GT_VisualInfo, reinterpret_cast<uintptr_t>(visualInfo)},
        {TBIA_Pens, reinterpret_cast<uintptr_t>(pens)},
        {GA_Left, static_cast<uintptr_t>(x)},
        {GA_Top, static_cast<uintptr_t>(y)},
        {GA_Width, static_cast<uintptr_t>(d->width)},
        {GA_Height, static_cast<uintptr_t>(d->height)},
        {GA_Immediate, TRUE},
        {GA_RelVerify, TRUE},
        {GA_GadgetHelp, TRUE},
        {GA_Previous, reinterpret_cast<uintptr_t>(previous)},
        {d->tags != nullptr ? TAG_MORE : TAG_DONE, reinterpret_cast<uintptr_t>(d->tags)},
    };
    return reinterpret_cast<Gadget *>(NewObjectA(record->cl, nullptr, tags));
}

Gadget *newKindGadget(const GadgetDescriptor *d, LONG x, LONG y, APTR visualInfo, Gadget *previous) {
    const auto *label = static_cast<const LabelRecord *>(d->label);
    NewGadget ng{};
    ng.ng_LeftEdge = static_cast<WORD>(x);
    ng.ng_TopEdge = static_cast<WORD>(y);
    ng.ng_Width = d->width;
    ng.ng_Height = d->height;
    ng.ng_GadgetText = "";
    if (label != nullptr) {
        if (label->text != nullptr) ng.ng_GadgetText = getString(static_cast<LONG>(label->catalogId), label->text);
        ng.ng_TextAttr = label->textAttr;
        ng.ng_Flags = label->placement;
    }
    ng.ng_GadgetID = d->id;
    ng.ng_VisualInfo = visualInfo;
    return CreateGadgetA(static_cast<ULONG>(d->kind), previous, &ng, d->tags);
}

}  // namespace

GadgetList *createGadgets(Window *window, APTR visualInfo, const ULONG *pens, GadgetDescriptor *table) {
    auto *list = static_cast<GadgetList *>(allocClear(sizeof(GadgetList)));
    if (list == nullptr) return nullptr;
    list->table = table;
    Gadget *previous = CreateContext(&list->first);
    if (previous == nullptr) {
        freeGadgets(list);
        return nullptr;
    }
    for (GadgetDescriptor *d = table; d->kind != kEndOfTable; ++d) {
        const LONG x = window->BorderLeft + d->left;
        const LONG y = window->BorderTop + d->top;
        Gadget *gadget = d->kind == kProgramClassKind ? newProgramGadget(d, x, y, visualInfo, pens, previous)
                                                      : newKindGadget(d, x, y, visualInfo, previous);
        if (gadget == nullptr) {
            freeGadgets(list);
            return nullptr;
        }
        gadget->UserData = const_cast<char *>(getString(static_cast<LONG>(d->helpId), d->helpDefault));
        d->gadget = gadget;
        previous = gadget;
    }
    for (Gadget *g = list->first; g != nullptr; g = g->NextGadget) ++list->count;
    return list;
}

void freeGadgets(GadgetList *list) {
    if (list == nullptr) return;
    FreeGadgets(list->first);
    for (GadgetDescriptor *d = list->table; d != nullptr && d->kind != kEndOfTable; ++d) {
        if (d->kind == kProgramClassKind && d->gadget != nullptr) DisposeObject(reinterpret_cast<Object *>(d->gadget));
        d->gadget = nullptr;
    }
    freeMemory(list);
}

namespace {

bool inWindow(const Window *window, const Gadget *gadget) {
    for (const Gadget *g = window->FirstGadget; g != nullptr; g = g->NextGadget) {
        if (g == gadget) return true;
    }
    return false;
}

}  // namespace

void addGadgets(Window *window, GadgetList *list) {
    // Adding a list twice would make the window's list a ring.
    if (window == nullptr || list == nullptr || list->first == nullptr || inWindow(window, list->first)) return;
    AddGList(window, list->first, 0, static_cast<WORD>(list->count), nullptr);
}

void removeGadgets(Window *window, GadgetList *list) {
    if (window == nullptr || list == nullptr || list->first == nullptr || !inWindow(window, list->first)) return;
    RemoveGList(window, list->first, static_cast<WORD>(list->count));
    // The group's last gadget led on to the window's own; it must not when added again.
    Gadget *last = list->first;
    for (ULONG n = 1; n < list->count && last->NextGadget != nullptr; ++n) last = last->NextGadget;
    last->NextGadget = nullptr;
}
