// The damage of a bitmap: the boxes drawn into since the host last showed
// them. The host copies each box, so boxes are kept apart while there is room
// and joined wherever the join shows no more than the two would apart: tiles
// in a row become a band, bands one under the other a rectangle, and a box
// inside another disappears.
#include <algorithm>

#include "graphics_clip.h"

namespace {

int64_t areaOf(const DamageBox &box) { return int64_t{box.width} * box.height; }

DamageBox joined(const DamageBox &a, const DamageBox &b) {
    const LONG left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const LONG right = std::max(a.x + a.width, b.x + b.width);
    const LONG bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// What showing the join costs beyond showing the two apart; 0 or less where
// they line up, overlap or one holds the other.
int64_t waste(const DamageBox &a, const DamageBox &b) { return areaOf(joined(a, b)) - areaOf(a) - areaOf(b); }

// With every box in use: the two (the new one among them) whose join wastes
// the least become one.
void joinClosest(BitMap *bitMap, const DamageBox &added) {
    DamageBox boxes[kDamageBoxes + 1];
    std::copy(bitMap->Damage, bitMap->Damage + kDamageBoxes, boxes);
    boxes[kDamageBoxes] = added;
    ULONG first = 0, second = 1;
    int64_t least = waste(boxes[0], boxes[1]);
    for (ULONG i = 0; i <= kDamageBoxes; ++i) {
        for (ULONG j = i + 1; j <= kDamageBoxes; ++j) {
            const int64_t cost = waste(boxes[i], boxes[j]);
            if (cost < least) least = cost, first = i, second = j;
        }
    }
    boxes[first] = joined(boxes[first], boxes[second]);
    boxes[second] = boxes[kDamageBoxes];
    std::copy(boxes, boxes + kDamageBoxes, bitMap->Damage);
}

}  // namespace

void markDamage(BitMap *bitMap, const ClippedBox &box) {
    if (box.width <= 0 || box.height <= 0) return;
    DamageBox added{box.x, box.y, box.width, box.height};
    // A join can reach boxes the smaller one did not: go round until none joins.
    for (ULONG i = 0; i < bitMap->DamageCount;) {
        if (waste(bitMap->Damage[i], added) <= 0) {
            added = joined(bitMap->Damage[i], added);
            bitMap->Damage[i] = bitMap->Damage[--bitMap->DamageCount];
            i = 0;
        } else {
            ++i;
        }
    }
    if (bitMap->DamageCount < kDamageBoxes) {
        bitMap->Damage[bitMap->DamageCount++] = added;
    } else {
        joinClosest(bitMap, added);
    }
}

ULONG takeBitMapDamageBoxes(BitMap *bitMap, DamageBox boxes[kDamageBoxes]) {
    if (bitMap == nullptr) return 0;
    const ULONG count = bitMap->DamageCount;
    std::copy(bitMap->Damage, bitMap->Damage + count, boxes);
    bitMap->DamageCount = 0;
    return count;
}

bool takeBitMapDamage(BitMap *bitMap, LONG *minX, LONG *minY, LONG *maxX, LONG *maxY) {
    DamageBox boxes[kDamageBoxes];
    const ULONG count = takeBitMapDamageBoxes(bitMap, boxes);
    if (count == 0) return false;
    DamageBox all = boxes[0];
    for (ULONG i = 1; i < count; ++i) all = joined(all, boxes[i]);
    *minX = all.x;
    *minY = all.y;
    *maxX = all.x + all.width - 1;
    *maxY = all.y + all.height - 1;
    return true;
}
