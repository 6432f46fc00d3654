// The asl requesters: their records, the tags they are shown with, and how
// their answer is told.
#include <algorithm>
#include <cstdio>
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

void copyInto(char *buffer, size_t size, CONST_STRPTR text) {
    std::snprintf(buffer, size, "%s", text != nullptr ? text : "");
}

}  // namespace

IPTR aslTag(Tag tag, IPTR fallback, const TagItem *defaults, const TagItem *tags) {
    return GetTagData(tag, GetTagData(tag, fallback, defaults), tags);
}

Window *aslParent(const TagItem *defaults, const TagItem *tags) {
    return reinterpret_cast<Window *>(aslTag(ASLFR_Window, 0, defaults, tags));
}

bool aslSleeps(const TagItem *defaults, const TagItem *tags) {
    return aslTag(ASLFR_SleepWindow, FALSE, defaults, tags) != 0;
}

BOOL aslAnswer(FormResult result) {
    SetIoErr(result == FormResult::confirmed || result == FormResult::cancelled ? 0 : ERROR_NO_FREE_STORE);
    return result == FormResult::confirmed ? TRUE : FALSE;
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
    const TagItem *defaults = record->defaults.data();
    switch (record->type) {
        case ASL_ScreenModeRequest: return screenModeRequest(&record->mode, defaults, tags);
        case ASL_FontRequest:
            return fontRequest(&record->font, record->fontName, sizeof record->fontName, defaults, tags);
        default:
            return fileRequest(&record->file, record->fileName, sizeof record->fileName, record->drawer,
                               sizeof record->drawer, defaults, tags);
    }
}
