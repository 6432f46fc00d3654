// The asl requesters: their records, and what each shows and gives back.
// The headless host shows nothing and answers with the first choice.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "asl_private.h"
#include "dos.h"
#include "intuition_private.h"

namespace {

constexpr size_t kNameSize = 256;
constexpr size_t kDrawerSize = 1024;

// The record the caller sees comes first, so that its address is ours.
struct AslRecord {
    union {
        FileRequester file;
        FontRequester font;
        ScreenModeRequester mode;
    };
    ULONG type;
    char fileName[kNameSize];
    char drawer[kDrawerSize];
    char fontName[kNameSize];
    // Defaults given at allocation, used by every showing that does not override them.
    std::vector<TagItem> defaults;
};

std::vector<AslRecord *> records;

AslRecord *recordOf(APTR requester) {
    auto *record = static_cast<AslRecord *>(requester);
    return std::find(records.begin(), records.end(), record) != records.end() ? record : nullptr;
}

IPTR tagOf(const AslRecord *record, Tag tag, IPTR fallback, const TagItem *tags) {
    return GetTagData(tag, GetTagData(tag, fallback, record->defaults.data()), tags);
}

bool headless() { return std::strcmp(host().name, "headless") == 0; }

void copyInto(char *buffer, size_t size, CONST_STRPTR text) {
    std::snprintf(buffer, size, "%s", text != nullptr ? text : "");
}

std::string modeName(ULONG id) {
    DimensionInfo dims{};
    if (GetDisplayInfoData(nullptr, reinterpret_cast<UBYTE *>(&dims), sizeof dims, DTAG_DIMS, id) == 0) return "?";
    char name[48];
    std::snprintf(name, sizeof name, "%dx%d, %u bits", dims.Nominal.MaxX + 1, dims.Nominal.MaxY + 1, dims.MaxDepth);
    return name;
}

BOOL screenMode(AslRecord *record, const TagItem *tags) {
    ScreenModeRequester &mode = record->mode;
    const auto initialId = static_cast<ULONG>(tagOf(record, ASLSM_InitialDisplayID, mode.sm_DisplayID, tags));
    const auto width = static_cast<ULONG>(tagOf(record, ASLSM_InitialDisplayWidth, mode.sm_DisplayWidth, tags));
    const auto height = static_cast<ULONG>(tagOf(record, ASLSM_InitialDisplayHeight, mode.sm_DisplayHeight, tags));
    const auto depth = static_cast<ULONG>(tagOf(record, ASLSM_InitialDisplayDepth, mode.sm_DisplayDepth, tags));
    std::vector<ULONG> ids;
    for (ULONG id = NextDisplayInfo(INVALID_ID); id != INVALID_ID; id = NextDisplayInfo(id)) ids.push_back(id);
    if (ids.empty()) {
        SetIoErr(ERROR_OBJECT_NOT_FOUND);
        return FALSE;
    }
    // The first choice: the initial mode, else the best for the initial size, else the first.
    ULONG chosen = initialId;
    if (std::find(ids.begin(), ids.end(), chosen) == ids.end()) {
        const TagItem best[] = {{BIDTAG_NominalWidth, width},
                                {BIDTAG_NominalHeight, height},
                                {BIDTAG_Depth, std::max<ULONG>(depth, 1)},
                                {TAG_DONE, 0}};
        chosen = BestModeIDA(best);
        if (chosen == INVALID_ID) chosen = ids.front();
    }
    if (headless()) {
        const auto *title = reinterpret_cast<CONST_STRPTR>(tagOf(record, ASLSM_TitleText, 0, tags));
        std::string shown;
        for (ULONG id : ids) shown += (shown.empty() ? "" : "|") + modeName(id);
        std::fprintf(stderr, "%s: %s [OK|Cancel]\n", title != nullptr ? title : "Screen mode", shown.c_str());
    } else {
        std::vector<std::string> names;
        for (ULONG id : ids) names.push_back(modeName(id));
        std::vector<CONST_STRPTR> labels;
        for (const std::string &name : names) labels.push_back(name.c_str());
        labels.push_back(nullptr);
        const LONG active = static_cast<LONG>(std::find(ids.begin(), ids.end(), chosen) - ids.begin());
        const TagItem cycle[] = {{GTCY_Labels, reinterpret_cast<IPTR>(labels.data())},
                                 {GTCY_Active, static_cast<IPTR>(active)},
                                 {TAG_DONE, 0}};
        FormField field{CYCLE_KIND, "Mode", cycle, nullptr, 0, {}};
        const auto *title = reinterpret_cast<CONST_STRPTR>(tagOf(record, ASLSM_TitleText, 0, tags));
        const FormResult result = runForm(title != nullptr ? title : "Screen mode", &field, 1);
        if (result != FormResult::confirmed) {
            SetIoErr(result == FormResult::cancelled ? 0 : ERROR_NO_FREE_STORE);
            return FALSE;
        }
        chosen = ids[static_cast<size_t>(std::clamp<LONG>(field.number, 0, static_cast<LONG>(ids.size()) - 1))];
    }
    DimensionInfo dims{};
    (void)GetDisplayInfoData(nullptr, reinterpret_cast<UBYTE *>(&dims), sizeof dims, DTAG_DIMS, chosen);
    mode.sm_DisplayID = chosen;
    mode.sm_DisplayWidth = static_cast<ULONG>(dims.Nominal.MaxX + 1);
    mode.sm_DisplayHeight = static_cast<ULONG>(dims.Nominal.MaxY + 1);
    // The depth asked for where the mode allows it.
    mode.sm_DisplayDepth = static_cast<UWORD>(depth > 0 ? std::min<ULONG>(depth, dims.MaxDepth) : dims.MaxDepth);
    SetIoErr(0);
    return TRUE;
}

BOOL fontRequest(AslRecord *record, const TagItem *tags) {
    FontRequester &font = record->font;
    const auto *initialName = reinterpret_cast<CONST_STRPTR>(
        tagOf(record, ASLFO_InitialName, reinterpret_cast<IPTR>(font.fo_Attr.ta_Name), tags));
    const auto initialSize = static_cast<ULONG>(tagOf(record, ASLFO_InitialSize, font.fo_Attr.ta_YSize, tags));
    const auto maxHeight = static_cast<LONG>(tagOf(record, ASLFO_MaxHeight, 24, tags));
    const auto minHeight = static_cast<LONG>(tagOf(record, ASLFO_MinHeight, 5, tags));
    std::string name = initialName != nullptr && *initialName != '\0' ? initialName : "topaz.font";
    LONG size = std::clamp<LONG>(initialSize > 0 ? static_cast<LONG>(initialSize) : 8, minHeight,
                                 std::max(minHeight, maxHeight));
    if (headless()) {
        std::fprintf(stderr, "Font: %s %ld [OK|Cancel]\n", name.c_str(), static_cast<long>(size));
    } else {
        const TagItem nameTags[] = {
            {GTST_String, reinterpret_cast<IPTR>(name.c_str())}, {GTST_MaxChars, 63}, {TAG_DONE, 0}};
        const TagItem sizeTags[] = {{GTIN_Number, static_cast<IPTR>(size)}, {GTIN_MaxChars, 3}, {TAG_DONE, 0}};
        FormField fields[] = {{STRING_KIND, "Font", nameTags, nullptr, 0, {}},
                              {INTEGER_KIND, "Size", sizeTags, nullptr, 0, {}}};
        const auto *title = reinterpret_cast<CONST_STRPTR>(tagOf(record, ASLFO_TitleText, 0, tags));
        const FormResult result = runForm(title != nullptr ? title : "Font", fields, 2);
        if (result != FormResult::confirmed) {
            SetIoErr(result == FormResult::cancelled ? 0 : ERROR_NO_FREE_STORE);
            return FALSE;
        }
        if (!fields[0].text.empty()) name = fields[0].text;
        size = std::clamp<LONG>(fields[1].number, minHeight, std::max(minHeight, maxHeight));
    }
    // Font names carry their ending, as the system's list shows them.
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".font") != 0) name += ".font";
    copyInto(record->fontName, sizeof record->fontName, name.c_str());
    font.fo_Attr = {record->fontName, static_cast<UWORD>(size), FS_NORMAL, 0};
    SetIoErr(0);
    return TRUE;
}

BOOL fileRequest(AslRecord *record, const TagItem *tags) {
    FileRequester &file = record->file;
    const auto *initialFile = reinterpret_cast<CONST_STRPTR>(tagOf(record, ASLFR_InitialFile, 0, tags));
    const auto *initialDrawer = reinterpret_cast<CONST_STRPTR>(tagOf(record, ASLFR_InitialDrawer, 0, tags));
    const auto *title = reinterpret_cast<CONST_STRPTR>(tagOf(record, ASLFR_TitleText, 0, tags));
    if (headless()) {
        // Nobody is there to name a file: writing one unasked would be worse than not.
        std::fprintf(stderr, "%s: %s [OK|Cancel]\n", title != nullptr ? title : "File",
                     initialDrawer != nullptr ? initialDrawer : "");
        SetIoErr(0);
        return FALSE;
    }
    const TagItem drawerTags[] = {
        {GTST_String, reinterpret_cast<IPTR>(initialDrawer != nullptr ? initialDrawer : file.fr_Drawer)},
        {GTST_MaxChars, kDrawerSize - 1},
        {TAG_DONE, 0}};
    const TagItem fileTags[] = {
        {GTST_String, reinterpret_cast<IPTR>(initialFile != nullptr ? initialFile : file.fr_File)},
        {GTST_MaxChars, kNameSize - 1},
        {TAG_DONE, 0}};
    FormField fields[] = {{STRING_KIND, "Drawer", drawerTags, nullptr, 0, {}},
                          {STRING_KIND, "File", fileTags, nullptr, 0, {}}};
    const FormResult result = runForm(title != nullptr ? title : "File", fields, 2);
    if (result != FormResult::confirmed) {
        SetIoErr(result == FormResult::cancelled ? 0 : ERROR_NO_FREE_STORE);
        return FALSE;
    }
    copyInto(record->drawer, sizeof record->drawer, fields[0].text.c_str());
    copyInto(record->fileName, sizeof record->fileName, fields[1].text.c_str());
    SetIoErr(0);
    return TRUE;
}

}  // namespace

void readField(FormField *field) {
    IPTR value = 0;
    switch (field->kind) {
        case CYCLE_KIND: {
            const TagItem get[] = {{GTCY_Active, reinterpret_cast<IPTR>(&value)}, {TAG_DONE, 0}};
            (void)GT_GetGadgetAttrsA(field->gadget, nullptr, nullptr, get);
            field->number = static_cast<LONG>(value);
            break;
        }
        case INTEGER_KIND: {
            const TagItem get[] = {{GTIN_Number, reinterpret_cast<IPTR>(&value)}, {TAG_DONE, 0}};
            (void)GT_GetGadgetAttrsA(field->gadget, nullptr, nullptr, get);
            field->number = static_cast<LONG>(value);
            break;
        }
        default: {
            const TagItem get[] = {{GTST_String, reinterpret_cast<IPTR>(&value)}, {TAG_DONE, 0}};
            (void)GT_GetGadgetAttrsA(field->gadget, nullptr, nullptr, get);
            field->text = value != 0 ? reinterpret_cast<const char *>(value) : "";
            break;
        }
    }
}

APTR AllocAslRequest(ULONG type, const TagItem *tags) {
    if (type != ASL_FileRequest && type != ASL_FontRequest && type != ASL_ScreenModeRequest) return nullptr;
    auto *record = new (std::nothrow) AslRecord{};
    if (record == nullptr) return nullptr;
    record->type = type;
    TagItem *state = const_cast<TagItem *>(tags);
    while (TagItem *item = NextTagItem(&state)) record->defaults.push_back(*item);
    record->defaults.push_back({TAG_DONE, 0});
    if (type == ASL_FileRequest) {
        record->file.fr_File = record->fileName;
        record->file.fr_Drawer = record->drawer;
    } else if (type == ASL_FontRequest) {
        record->font.fo_Attr = {record->fontName, 8, FS_NORMAL, 0};
        copyInto(record->fontName, sizeof record->fontName, "topaz.font");
    } else {
        record->mode.sm_DisplayID = INVALID_ID;
    }
    records.push_back(record);
    return record;
}

void FreeAslRequest(APTR requester) {
    AslRecord *record = recordOf(requester);
    if (record == nullptr) return;
    records.erase(std::find(records.begin(), records.end(), record));
    delete record;
}

BOOL AslRequest(APTR requester, const TagItem *tags) {
    AslRecord *record = recordOf(requester);
    if (record == nullptr) {
        SetIoErr(ERROR_REQUIRED_ARG_MISSING);
        return FALSE;
    }
    presentAll();
    switch (record->type) {
        case ASL_ScreenModeRequest: return screenMode(record, tags);
        case ASL_FontRequest: return fontRequest(record, tags);
        default: return fileRequest(record, tags);
    }
}
