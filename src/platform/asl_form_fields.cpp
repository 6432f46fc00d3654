// Reading and changing the gadgets of a requester's window.
#include "asl_private.h"

namespace {

IPTR attribute(Gadget *gadget, Tag tag) {
    IPTR value = 0;
    const TagItem get[] = {{tag, reinterpret_cast<IPTR>(&value)}, {TAG_DONE, 0}};
    (void)GT_GetGadgetAttrsA(gadget, nullptr, nullptr, get);
    return value;
}

}  // namespace

void readField(FormField *field) {
    switch (field->kind) {
    case CYCLE_KIND:
        field->number = static_cast<LONG>(attribute(field->gadget, GTCY_Active));
        break;
    case INTEGER_KIND:
        field->number = static_cast<LONG>(attribute(field->gadget, GTIN_Number));
        break;
    case STRING_KIND:
        field->text = fieldText(*field);
        break;
    default:
        break;  // a list's choice is followed as it is made
    }
}

std::string fieldText(const FormField &field) {
    const IPTR text = attribute(field.gadget, GTST_String);
    return text != 0 ? reinterpret_cast<const char *>(text) : "";
}

void setFieldText(FormField *field, Window *window, const std::string &text) {
    const TagItem set[] = {{GTST_String, reinterpret_cast<IPTR>(text.c_str())}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(field->gadget, window, nullptr, set);
}

void setFieldNumber(FormField *field, Window *window, LONG number) {
    const TagItem set[] = {{GTIN_Number, static_cast<IPTR>(number)}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(field->gadget, window, nullptr, set);
}

void LabelList::clear() {
    nodes_.clear();
    names_.clear();
    NewList(&list_);
}

void LabelList::assign(const std::vector<std::string> &names) {
    clear();
    names_ = names;
    nodes_.resize(names_.size());
    for (size_t i = 0; i < names_.size(); ++i) {
        nodes_[i] = Node{};
        nodes_[i].ln_Name = names_[i].data();
        AddTail(&list_, &nodes_[i]);
    }
}

void setListLabels(FormField *field, Window *window, LabelList *labels, const std::vector<std::string> &names) {
    // The list view lets go of the old entries before they change.
    const TagItem detach[] = {{GTLV_Labels, ~IPTR{0}}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(field->gadget, window, nullptr, detach);
    labels->assign(names);
    const TagItem attach[] = {
        {GTLV_Labels, reinterpret_cast<IPTR>(labels->list())}, {GTLV_Selected, ~IPTR{0}}, {GTLV_Top, 0}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(field->gadget, window, nullptr, attach);
}

bool isDoubleClick(const IntuiMessage &message, LONG *lastOrdinal, ULONG *lastSeconds, ULONG *lastMicros) {
    const auto ordinal = static_cast<LONG>(message.Code);
    const bool twice =
        ordinal == *lastOrdinal && DoubleClick(*lastSeconds, *lastMicros, message.Seconds, message.Micros) != FALSE;
    // A third click starts the next double-click afresh.
    *lastOrdinal = twice ? -1 : ordinal;
    *lastSeconds = message.Seconds;
    *lastMicros = message.Micros;
    return twice;
}
