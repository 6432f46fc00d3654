// Design boxes made fit for the screen at hand, and the lookups into a table.
#include "display/gadget_layer.h"

namespace {

// Screens with tall pixels get the vertical values squeezed, gadgets a little
// less than the frames around them so that their labels still fit.
constexpr LONG kCompressedTop = 65;
constexpr LONG kCompressedGadgetHeight = 80;
constexpr LONG kCompressedDecorationHeight = 65;

WORD compress(WORD value, LONG percent) { return static_cast<WORD>(value * percent / 100); }

}  // namespace

void prepareBoxes(GadgetDescriptor *gadgets, DecorationDescriptor *decorations, bool highRes) {
    for (GadgetDescriptor *d = gadgets; d != nullptr && d->kind != kEndOfTable; ++d) {
        d->left = d->designLeft;
        d->width = d->designWidth;
        d->top = highRes ? d->designTop : compress(d->designTop, kCompressedTop);
        d->height = highRes ? d->designHeight : compress(d->designHeight, kCompressedGadgetHeight);
    }
    for (DecorationDescriptor *d = decorations; d != nullptr && d->kind != kEndOfTable; ++d) {
        d->left = d->designLeft;
        d->width = d->designWidth;
        d->top = highRes ? d->designTop : compress(d->designTop, kCompressedTop);
        d->height = highRes ? d->designHeight : compress(d->designHeight, kCompressedDecorationHeight);
    }
}

void scaleHeight(LONG *value, bool highRes) {
    if (!highRes) *value = *value * kCompressedTop / 100;
}

GadgetDescriptor *findDescriptor(GadgetDescriptor *table, UWORD id) {
    for (GadgetDescriptor *d = table; d != nullptr && d->kind != kEndOfTable; ++d) {
        if (d->id == id) return d;
    }
    return nullptr;
}

Gadget *findGadget(GadgetDescriptor *table, UWORD id) {
    GadgetDescriptor *d = findDescriptor(table, id);
    return d != nullptr ? d->gadget : nullptr;
}
