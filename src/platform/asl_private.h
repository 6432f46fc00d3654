// What the requesters share: their records and the modal window they are shown in.
#pragma once

#include <string>
#include <vector>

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

// --- names and drawers (asl_pattern.cpp, asl_drawer.cpp) -------------------------
// Whether the name fits the pattern (? #x (a|b) ' %, letters in either case);
// an empty or missing pattern fits everything.
bool patternMatches(const char *pattern, const char *name);

struct DrawerEntry {
    std::string name;
    bool drawer;
};
// What the file requester lists of a folder ("" the current one): its
// drawers, then the files the pattern lets through, each group by name in
// either case; names starting with a dot stay hidden as the host hides them.
// False with IoErr() set when the folder cannot be read.
bool readDrawer(const std::string &path, const char *pattern, std::vector<DrawerEntry> *entries);
// The drawer above ("" above a relative name with no folder in it).
std::string parentDrawer(const std::string &path);
