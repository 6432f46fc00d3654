#include "utility.h"

TagItem *NextTagItem(TagItem **state) {
    TagItem *item = *state;
    while (item != nullptr) {
        switch (item->ti_Tag) {
        case TAG_DONE:
            *state = nullptr;
            return nullptr;
        case TAG_MORE:
            item = reinterpret_cast<TagItem *>(item->ti_Data);
            continue;
        case TAG_IGNORE:
            ++item;
            continue;
        case TAG_SKIP:
            item += 1 + item->ti_Data;
            continue;
        default:
            *state = item + 1;
            return item;
        }
    }
    *state = nullptr;
    return nullptr;
}

TagItem *FindTagItem(Tag tagValue, const TagItem *tagList) {
    TagItem *state = const_cast<TagItem *>(tagList);
    while (TagItem *item = NextTagItem(&state)) {
        if (item->ti_Tag == tagValue) return item;
    }
    return nullptr;
}

uintptr_t GetTagData(Tag tagValue, uintptr_t defaultValue, const TagItem *tagList) {
    TagItem *item = FindTagItem(tagValue, tagList);
    return item != nullptr ? item->ti_Data : defaultValue;
}

ULONG CallHookPkt(Hook *hook, APTR object, APTR message) {
    if (hook == nullptr || hook->h_Entry == nullptr) return 0;
    return hook->h_Entry(hook, object, message);
}
