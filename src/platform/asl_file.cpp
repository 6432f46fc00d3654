// The file requester: the drawer's entries the pattern lets through in a
// list, the drawer and the file name in fields below, Parent between OK and
// Cancel. A drawer chosen in the list is gone into; a file is taken into the
// file field, and chosen twice (or Return in the field) it is the answer.
#include <cstdio>
#include <string>

#include "asl_private.h"
#include "dos.h"
#include "intuition_private.h"

namespace {

enum : size_t { kEntries, kDrawerField, kFileField, kFieldCount };

struct FileChoice {
    FormField *fields;
    const char *pattern;
    std::string drawer;
    std::vector<DrawerEntry> entries;
    LabelList labels;
    LONG lastOrdinal = -1;
    ULONG lastSeconds = 0, lastMicros = 0;
};

std::vector<std::string> namesOf(const std::vector<DrawerEntry> &entries) {
    std::vector<std::string> names;
    // Drawers show as the host's file managers show them, with the slash.
    for (const DrawerEntry &entry : entries) names.push_back(entry.drawer ? entry.name + "/" : entry.name);
    return names;
}

// Lists the drawer; one that cannot be read shows empty, and the screen flashes.
void showDrawer(FileChoice *choice, Window *window, const std::string &drawer) {
    choice->drawer = drawer;
    if (!readDrawer(drawer, choice->pattern, &choice->entries)) DisplayBeep(window->WScreen);
    setListLabels(&choice->fields[kEntries], window, &choice->labels, namesOf(choice->entries));
    setFieldText(&choice->fields[kDrawerField], window, drawer);
    choice->lastOrdinal = -1;
}

FormResult fileUsed(void *data, Window *window, size_t index, const IntuiMessage &message) {
    auto *choice = static_cast<FileChoice *>(data);
    switch (index) {
    case kEntries: {
        const auto ordinal = static_cast<size_t>(message.Code);
        if (ordinal >= choice->entries.size()) return FormResult::open;
        const DrawerEntry entry = choice->entries[ordinal];
        if (entry.drawer) {
            showDrawer(choice, window, joinDrawer(choice->drawer, entry.name));
            return FormResult::open;
        }
        setFieldText(&choice->fields[kFileField], window, entry.name);
        const bool twice = isDoubleClick(message, &choice->lastOrdinal, &choice->lastSeconds, &choice->lastMicros);
        return twice ? FormResult::confirmed : FormResult::open;
    }
    case kDrawerField:
        showDrawer(choice, window, fieldText(choice->fields[kDrawerField]));
        return FormResult::open;
    case kFileField:
        // Return ends the requester; Tab only moves on.
        return message.Code == 0 ? FormResult::confirmed : FormResult::open;
    case kFieldCount:
        showDrawer(choice, window, parentDrawer(fieldText(choice->fields[kDrawerField])));
        return FormResult::open;
    default:
        return FormResult::open;
    }
}

// An answer names a file: with none, the caller would make one of nothing
// but the ending it adds.
bool named(void *data, Window *) {
    const auto *choice = static_cast<const FileChoice *>(data);
    return !fieldText(choice->fields[kFileField]).empty();
}

}  // namespace

std::string joinDrawer(const std::string &drawer, const std::string &name) {
    if (drawer.empty()) return name;
    return drawer.back() == '/' ? drawer + name : drawer + "/" + name;
}

BOOL fileRequest(FileRequester *file, char *fileName, size_t fileNameSize, char *drawer, size_t drawerSize,
                 const TagItem *defaults, const TagItem *tags) {
    const auto *initialFile = reinterpret_cast<CONST_STRPTR>(
        aslTag(ASLFR_InitialFile, reinterpret_cast<IPTR>(file->fr_File), defaults, tags));
    const auto *initialDrawer = reinterpret_cast<CONST_STRPTR>(
        aslTag(ASLFR_InitialDrawer, reinterpret_cast<IPTR>(file->fr_Drawer), defaults, tags));
    const auto *pattern = reinterpret_cast<const char *>(aslTag(ASLFR_InitialPattern, 0, defaults, tags));
    const auto *title = reinterpret_cast<CONST_STRPTR>(aslTag(ASLFR_TitleText, 0, defaults, tags));
    // The texts are copied first: the initial ones may be the record's own.
    const std::string startDrawer = initialDrawer != nullptr ? initialDrawer : "";
    const std::string startFile = initialFile != nullptr ? initialFile : "";
    if (hostIsHeadless()) {
        std::fprintf(stderr, "%s: %s [OK|Cancel]\n", title != nullptr ? title : "File", startDrawer.c_str());
    }

    FileChoice choice;
    choice.pattern = pattern;
    (void)readDrawer(startDrawer, pattern, &choice.entries);
    choice.drawer = startDrawer;
    choice.labels.assign(namesOf(choice.entries));
    const TagItem listTags[] = {{GTLV_Labels, reinterpret_cast<IPTR>(choice.labels.list())}, {TAG_DONE, 0}};
    const TagItem drawerTags[] = {
        {GTST_String, reinterpret_cast<IPTR>(startDrawer.c_str())}, {GTST_MaxChars, drawerSize - 1}, {TAG_DONE, 0}};
    const TagItem fileTags[] = {
        {GTST_String, reinterpret_cast<IPTR>(startFile.c_str())}, {GTST_MaxChars, fileNameSize - 1}, {TAG_DONE, 0}};
    FormField fields[] = {{LISTVIEW_KIND, nullptr, listTags, 10, nullptr, 0, {}},
                          {STRING_KIND, "Drawer", drawerTags, 0, nullptr, 0, {}},
                          {STRING_KIND, "File", fileTags, 0, nullptr, 0, {}}};
    choice.fields = fields;
    // Nobody is there to name a file: writing one unasked would be worse than not.
    const RequesterForm form{title != nullptr ? title : "File",
                             aslParent(defaults, tags),
                             aslSleeps(defaults, tags),
                             fields,
                             kFieldCount,
                             "Parent",
                             fileUsed,
                             named,
                             &choice,
                             FormResult::cancelled};
    const FormResult result = runForm(form);
    if (result != FormResult::confirmed) return aslAnswer(result);
    std::snprintf(drawer, drawerSize, "%s", fields[kDrawerField].text.c_str());
    std::snprintf(fileName, fileNameSize, "%s", fields[kFileField].text.c_str());
    return aslAnswer(result);
}
