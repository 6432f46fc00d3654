#include <cstring>

#include "exec.h"
#include "icon_private.h"

struct alignas(std::max_align_t) IconAllocation {
    IconAllocation *next;
};

OwnedDiskObject *newOwnedDiskObject() {
    return static_cast<OwnedDiskObject *>(AllocVec(sizeof(OwnedDiskObject), MEMF_CLEAR));
}

void *allocateForIcon(OwnedDiskObject *owner, size_t size) {
    // Nothing an icon holds comes near this; it keeps the size within what AllocVec takes.
    if (size > icon_format::kMaxFileSize * 2) return nullptr;
    auto *node = static_cast<IconAllocation *>(AllocVec(static_cast<ULONG>(sizeof(IconAllocation) + size), MEMF_CLEAR));
    if (node == nullptr) return nullptr;
    node->next = owner->allocations;
    owner->allocations = node;
    return node + 1;
}

char *copyTextForIcon(OwnedDiskObject *owner, const char *text, size_t length) {
    auto *copy = static_cast<char *>(allocateForIcon(owner, length + 1));
    if (copy == nullptr) return nullptr;
    if (length > 0) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void FreeDiskObject(DiskObject *diskObject) {
    if (diskObject == nullptr) return;
    auto *owner = reinterpret_cast<OwnedDiskObject *>(diskObject);
    IconAllocation *node = owner->allocations;
    while (node != nullptr) {
        IconAllocation *next = node->next;
        FreeVec(node);
        node = next;
    }
    FreeVec(owner);
}
