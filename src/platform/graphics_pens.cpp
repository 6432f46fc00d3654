#include <algorithm>
#include <cstdlib>

#include "exec.h"
#include "graphics.h"

namespace {

// The display keeps 8 bits of each gun: the top byte of the 32-bit fraction.
ULONG packColour(ULONG red, ULONG green, ULONG blue) {
    return ((red >> 24) << 16) | ((green >> 24) << 8) | (blue >> 24);
}

LONG component(ULONG colour, int shift) { return static_cast<LONG>((colour >> shift) & 0xFF); }

LONG largestDifference(ULONG a, ULONG b) {
    LONG largest = 0;
    for (int shift : {16, 8, 0}) largest = std::max(largest, std::abs(component(a, shift) - component(b, shift)));
    return largest;
}

LONG squaredDistance(ULONG a, ULONG b) {
    LONG sum = 0;
    for (int shift : {16, 8, 0}) {
        const LONG d = component(a, shift) - component(b, shift);
        sum += d * d;
    }
    return sum;
}

LONG toleranceOf(LONG precision) { return precision < 0 ? 0 : precision + 1; }

bool validPen(const ColorMap *colorMap, ULONG pen) { return colorMap != nullptr && pen < colorMap->Count; }

void share(ColorMap *colorMap, ULONG pen) {
    colorMap->PenStates[pen] = kPenShared;
    ++colorMap->PenUsers[pen];
}

}  // namespace

ColorMap *GetColorMap(ULONG entries) {
    if (entries == 0 || entries > 256) return nullptr;
    auto *colorMap = static_cast<ColorMap *>(AllocVec(sizeof(ColorMap), MEMF_CLEAR));
    if (colorMap != nullptr) colorMap->Count = static_cast<UWORD>(entries);
    return colorMap;
}

void FreeColorMap(ColorMap *colorMap) { FreeVec(colorMap); }

void SetRGB32CM(ColorMap *colorMap, ULONG pen, ULONG red, ULONG green, ULONG blue) {
    if (validPen(colorMap, pen)) colorMap->ColorTable[pen] = packColour(red, green, blue);
}

void GetRGB32(const ColorMap *colorMap, ULONG firstPen, ULONG count, ULONG *table) {
    for (ULONG i = 0; i < count; ++i) {
        const ULONG colour = validPen(colorMap, firstPen + i) ? colorMap->ColorTable[firstPen + i] : 0;
        for (int shift : {16, 8, 0}) *table++ = ((colour >> shift) & 0xFF) * 0x01010101UL;
    }
}

LONG ObtainBestPenA(ColorMap *colorMap, ULONG red, ULONG green, ULONG blue, const TagItem *tags) {
    if (colorMap == nullptr) return -1;
    const LONG precision = static_cast<LONG>(GetTagData(OBP_Precision, static_cast<uintptr_t>(PRECISION_IMAGE), tags));
    const bool failIfBad = GetTagData(OBP_FailIfBad, FALSE, tags) != 0;
    const LONG tolerance = toleranceOf(precision);
    const ULONG wanted = packColour(red, green, blue);

    LONG closest = -1;
    LONG closestDistance = 0;
    LONG freeMatch = -1;
    LONG firstFree = -1;
    for (ULONG pen = 0; pen < colorMap->Count; ++pen) {
        const ULONG colour = colorMap->ColorTable[pen];
        if (colorMap->PenStates[pen] == kPenShared) {
            const LONG distance = squaredDistance(colour, wanted);
            if (closest < 0 || distance < closestDistance) {
                closest = static_cast<LONG>(pen);
                closestDistance = distance;
            }
        } else if (colorMap->PenStates[pen] == kPenFree) {
            if (firstFree < 0) firstFree = static_cast<LONG>(pen);
            if (freeMatch < 0 && largestDifference(colour, wanted) <= tolerance) freeMatch = static_cast<LONG>(pen);
        }
    }

    if (closest >= 0 && largestDifference(colorMap->ColorTable[closest], wanted) <= tolerance) {
        share(colorMap, static_cast<ULONG>(closest));
        return closest;
    }
    // A free pen that already shows the colour saves changing one that might be on screen.
    const LONG freePen = freeMatch >= 0 ? freeMatch : firstFree;
    if (freePen >= 0) {
        colorMap->ColorTable[freePen] = wanted;
        share(colorMap, static_cast<ULONG>(freePen));
        return freePen;
    }
    if (failIfBad || closest < 0) return -1;
    share(colorMap, static_cast<ULONG>(closest));
    return closest;
}

LONG ObtainPen(ColorMap *colorMap, LONG pen, ULONG red, ULONG green, ULONG blue, ULONG flags) {
    if (colorMap == nullptr) return -1;
    if (pen < 0) {
        for (ULONG candidate = 0; candidate < colorMap->Count && pen < 0; ++candidate) {
            if (colorMap->PenStates[candidate] == kPenFree) pen = static_cast<LONG>(candidate);
        }
        if (pen < 0) return -1;
    }
    if (!validPen(colorMap, static_cast<ULONG>(pen)) || colorMap->PenStates[pen] != kPenFree) return -1;
    if (!(flags & PEN_NO_SETCOLOR)) colorMap->ColorTable[pen] = packColour(red, green, blue);
    if (flags & PEN_EXCLUSIVE) {
        colorMap->PenStates[pen] = kPenExclusive;
        colorMap->PenUsers[pen] = 1;
    } else {
        share(colorMap, static_cast<ULONG>(pen));
    }
    return pen;
}

void ReleasePen(ColorMap *colorMap, ULONG pen) {
    if (!validPen(colorMap, pen) || colorMap->PenStates[pen] == kPenFree) return;
    if (colorMap->PenUsers[pen] > 0) --colorMap->PenUsers[pen];
    if (colorMap->PenUsers[pen] == 0) colorMap->PenStates[pen] = kPenFree;
}
