// What the requesters share: the modal window they are shown in, and the
// names and drawers the file requester lists.
#pragma once

#include <string>
#include <vector>

#include "asl.h"
#include "gadtools.h"

// One gadget of a requester's window and, once confirmed, what it holds.
struct FormField {
    ULONG kind;  // CYCLE_KIND, STRING_KIND, INTEGER_KIND or LISTVIEW_KIND
    CONST_STRPTR label;  // placed at the left; none for a list
    const TagItem *tags;  // the gadget's creation tags
    WORD rows;  // LISTVIEW_KIND: the entries in sight
    Gadget *gadget;
    LONG number;       // the cycle's choice, the integer's value
    std::string text;  // the string's text
};

enum class FormResult { failed, open, confirmed, cancelled };

struct RequesterForm {
    CONST_STRPTR title;
    Window *parent;  // the window the requester belongs to (its screen is used); none
    bool sleepParent;
    FormField *fields;
    size_t count;
    CONST_STRPTR middleButton;  // between OK and Cancel; none
    // A field was used (its index; count for the middle button) with the
    // message's code. It may change the gadgets (GT_SetGadgetAttrsA with
    // the window) and end the requester by returning confirmed or cancelled.
    FormResult (*used)(void *data, Window *window, size_t index, const IntuiMessage &message);
    // Whether the fields as they are now make an answer; none: always. When
    // they do not, OK flashes the screen and the requester stays.
    bool (*answerable)(void *data, Window *window);
    void *data;
    // The answer when nobody is there to give one (the headless host with
    // no input queued for the window).
    FormResult unattended;
};

// Shows the fields with OK and Cancel until the user decides; Return with
// no field active is OK, Escape and the close gadget are Cancel. The fields
// are read before the window goes.
FormResult runForm(const RequesterForm &form);
void readField(FormField *field);
// The text of a string field while the window is up.
std::string fieldText(const FormField &field);
void setFieldText(FormField *field, Window *window, const std::string &text);
void setFieldNumber(FormField *field, Window *window, LONG number);

// A list view's entries as gadtools wants them: an exec list of the names.
class LabelList {
public:
    LabelList() { clear(); }
    LabelList(const LabelList &) = delete;
    LabelList &operator=(const LabelList &) = delete;
    void clear();
    void assign(const std::vector<std::string> &names);
    List *list() { return &list_; }

private:
    List list_{};
    std::vector<std::string> names_;
    std::vector<Node> nodes_;
};
// Gives the list view new entries, none chosen, the first in sight.
void setListLabels(FormField *field, Window *window, LabelList *labels, const std::vector<std::string> &names);
// Whether a choice in a list is the second click of a double-click on it.
bool isDoubleClick(const IntuiMessage &message, LONG *lastOrdinal, ULONG *lastSeconds, ULONG *lastMicros);

// --- names and drawers (asl_pattern.cpp, asl_drawer.cpp) -------------------------
// Whether the name fits the pattern (? #x (a|b) ' %, ASCII letters in either case);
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
// The drawer's entry inside it.
std::string joinDrawer(const std::string &drawer, const std::string &name);

// --- the three requesters (asl_file.cpp, asl_font.cpp, asl_screen_mode.cpp) --------
// Each shows its window, fills its record when confirmed and sets IoErr():
// 0 when the user decided, another code when the window could not be shown.
BOOL fileRequest(FileRequester *file, char *fileName, size_t fileNameSize, char *drawer, size_t drawerSize,
                 const TagItem *defaults, const TagItem *tags);
BOOL fontRequest(FontRequester *font, char *fontName, size_t fontNameSize, const TagItem *defaults, const TagItem *tags);
BOOL screenModeRequest(ScreenModeRequester *mode, const TagItem *defaults, const TagItem *tags);
// A tag of one showing, else of the allocation, else the fallback.
IPTR aslTag(Tag tag, IPTR fallback, const TagItem *defaults, const TagItem *tags);
// The window asked for (the parent) and whether it sleeps meanwhile.
Window *aslParent(const TagItem *defaults, const TagItem *tags);
bool aslSleeps(const TagItem *defaults, const TagItem *tags);
// The requester's end: IoErr() 0 for a decision, else why it failed.
BOOL aslAnswer(FormResult result);
