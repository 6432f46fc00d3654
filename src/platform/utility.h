// utility: tag lists. Tag data is pointer-sized here, since it often carries an address.
#pragma once

#include "exec.h"
#include "exec_types.h"

typedef ULONG Tag;

struct TagItem {
    Tag ti_Tag;
    uintptr_t ti_Data;
};

constexpr Tag TAG_DONE = 0;
constexpr Tag TAG_END = 0;
constexpr Tag TAG_IGNORE = 1;
constexpr Tag TAG_MORE = 2;   // ti_Data points at the next tag list
constexpr Tag TAG_SKIP = 3;   // skip this and the next ti_Data items
constexpr Tag TAG_USER = 1UL << 31;

// The next real item, following TAG_MORE and stepping over TAG_IGNORE/TAG_SKIP;
// none at the end. *state starts at the list.
TagItem *NextTagItem(TagItem **state);
TagItem *FindTagItem(Tag tagValue, const TagItem *tagList);
uintptr_t GetTagData(Tag tagValue, uintptr_t defaultValue, const TagItem *tagList);

// A callback a library calls with an object and a message; h_Data is the
// installer's own.
struct Hook {
    MinNode h_MinNode;
    ULONG (*h_Entry)(Hook *hook, APTR object, APTR message);
    ULONG (*h_SubEntry)(Hook *hook, APTR object, APTR message);
    APTR h_Data;
};

ULONG CallHookPkt(Hook *hook, APTR object, APTR message);
