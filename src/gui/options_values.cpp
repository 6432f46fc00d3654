// The options window's gadgets from the records it edits.
#include "gui/options_values.h"

#include "config/security_types.h"
#include "gui/options_bindings.h"
#include "gui/options_tables.h"

void setPageGadget(OptionsWindow *record, LONG page, UWORD id, ULONG tag, uintptr_t value) {
    Gadget *gadget = findGadget(optionsPageGadgets[page], id);
    if (gadget == nullptr) return;
    const TagItem tags[] = {{tag, value}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(gadget, record->shownPage == page ? record->dialog.window : nullptr, nullptr, tags);
}

uintptr_t pageGadgetValue(LONG page, UWORD id, ULONG tag) {
    uintptr_t value = 0;
    Gadget *gadget = findGadget(optionsPageGadgets[page], id);
    const TagItem tags[] = {{tag, reinterpret_cast<uintptr_t>(&value)}, {TAG_DONE, 0}};
    if (gadget != nullptr) GT_GetGadgetAttrsA(gadget, nullptr, nullptr, tags);
    return value;
}

// Unsigned, like the normalisation: a negative depth counts as very large.
LONG colorChoiceOf(ULONG depth) {
    if (depth > 23) return 5;
    if (depth >= 16) return 4;
    if (depth >= 8) return 3;
    if (depth >= 6) return 2;
    if (depth >= 3) return 1;
    return 0;
}

// "16M colors" stores 24, which asks for the same 32-bit format as 32.
ULONG depthOfColorChoice(LONG choice) {
    constexpr ULONG kDepths[] = {0, 3, 6, 8, 16, 24};
    return choice >= 0 && choice < 6 ? kDepths[choice] : 0;
}

void showSecurityList(OptionsWindow *record) {
    const char *list = record->protocol->security[0] != '\0' ? record->protocol->security : kDefaultSecurityList;
    setPageGadget(record, kPageMisc, kSecurityString, GTST_String, reinterpret_cast<uintptr_t>(list));
}

void showOptionValues(OptionsWindow *record) {
    showBoundValues(record);
    showSecurityList(record);
}
