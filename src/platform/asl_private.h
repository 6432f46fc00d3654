// What the requesters share: their records and the modal window they are shown in.
#pragma once

#include <string>

#include "asl.h"
#include "gadtools.h"

// One row of a requester's window and, once confirmed, what it holds.
struct FormField {
    ULONG kind;  // CYCLE_KIND, STRING_KIND or INTEGER_KIND
    CONST_STRPTR label;
    const TagItem *tags;  // the gadget's creation tags
    Gadget *gadget;
    LONG number;       // the cycle's choice, the integer's value
    std::string text;  // the string's text
};

enum class FormResult { failed, open, confirmed, cancelled };

// Shows the fields with OK and Cancel until the user decides.
FormResult runForm(CONST_STRPTR title, FormField *fields, size_t count);
void readField(FormField *field);
