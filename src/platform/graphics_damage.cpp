// What a bitmap has had drawn into it since the host last showed it: one box
// around all of it. The program's own pictures name their boxes when they
// show them (showRastPortBoxes) and hold this meanwhile; what is left here is
// the drawing of frames, gadgets and text, small and seldom.
#include <algorithm>

#include "graphics_clip.h"

void markDamage(BitMap *bitMap, const ClippedBox &box) {
    if (box.width <= 0 || box.height <= 0 || bitMap->DamageHeld != 0) return;
    DamageBox &damage = bitMap->Damage;
    if (damage.width <= 0 || damage.height <= 0) {
        damage = {box.x, box.y, box.width, box.height};
        return;
    }
    // Both lie inside the bitmap, so nothing here overflows.
    const LONG right = std::max(damage.x + damage.width, box.x + box.width);
    const LONG bottom = std::max(damage.y + damage.height, box.y + box.height);
    damage.x = std::min(damage.x, box.x);
    damage.y = std::min(damage.y, box.y);
    damage.width = right - damage.x;
    damage.height = bottom - damage.y;
}

void holdBitMapDamage(BitMap *bitMap, bool held) {
    if (bitMap == nullptr) return;
    if (held) {
        ++bitMap->DamageHeld;
    } else if (bitMap->DamageHeld > 0) {
        --bitMap->DamageHeld;
    }
}

bool takeBitMapDamage(BitMap *bitMap, DamageBox *box) {
    if (bitMap == nullptr || bitMap->Damage.width <= 0 || bitMap->Damage.height <= 0) return false;
    *box = bitMap->Damage;
    bitMap->Damage = {};
    return true;
}

bool takeBitMapDamage(BitMap *bitMap, LONG *minX, LONG *minY, LONG *maxX, LONG *maxY) {
    DamageBox box;
    if (!takeBitMapDamage(bitMap, &box)) return false;
    *minX = box.x;
    *minY = box.y;
    *maxX = box.x + box.width - 1;
    *maxY = box.y + box.height - 1;
    return true;
}
