#include "render/pending_area.h"

#include <algorithm>
#include <cstdint>

namespace {

int64_t rightOf(const PendingBox &box) { return int64_t{box.x} + box.width; }
int64_t bottomOf(const PendingBox &box) { return int64_t{box.y} + box.height; }

bool holds(const PendingBox &outer, const PendingBox &inner) {
    return outer.x <= inner.x && outer.y <= inner.y && rightOf(outer) >= rightOf(inner) &&
           bottomOf(outer) >= bottomOf(inner);
}

bool linesUp(const PendingBox &a, const PendingBox &b) {
    const bool sameColumns = a.x == b.x && a.width == b.width;
    const bool sameRows = a.y == b.y && a.height == b.height;
    return (sameColumns && (bottomOf(a) == b.y || bottomOf(b) == a.y)) ||
           (sameRows && (rightOf(a) == b.x || rightOf(b) == a.x));
}

// Sizes past what a LONG holds are cut: they reach beyond any framebuffer anyway.
PendingBox around(const PendingBox &a, const PendingBox &b) {
    const int64_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int64_t right = std::max(rightOf(a), rightOf(b)), bottom = std::max(bottomOf(a), bottomOf(b));
    return {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(std::min<int64_t>(right - left, INT32_MAX)),
            static_cast<LONG>(std::min<int64_t>(bottom - top, INT32_MAX))};
}

// The box, joined with the last one when they make one box; true when it was.
bool joinLast(PendingArea *area, const PendingBox &box) {
    if (area->count == 0) return false;
    PendingBox &last = area->boxes[area->count - 1];
    if (holds(last, box)) return true;
    if (!holds(box, last) && !linesUp(last, box)) return false;
    last = around(last, box);
    return true;
}

int64_t areaOf(const PendingBox &box) { return int64_t{box.width} * box.height; }

// With no room left, the box joins the one it grows least: changes scattered
// over the screen then cost a little more drawing each, never a redraw of
// everything between them.
ULONG closestBox(const PendingArea *area, const PendingBox &box) {
    ULONG best = 0;
    int64_t bestGrowth = INT64_MAX;
    for (ULONG i = 0; i < area->count; ++i) {
        const PendingBox &other = area->boxes[i];
        const int64_t growth = areaOf(around(other, box)) - areaOf(other);
        if (growth < bestGrowth) {
            bestGrowth = growth;
            best = i;
        }
    }
    return best;
}

}  // namespace

void notePending(PendingArea *area, LONG x, LONG y, LONG width, LONG height) {
    if (width <= 0 || height <= 0) return;
    const PendingBox box{x, y, width, height};
    if (joinLast(area, box)) {
        // A finished row of tiles may now line up with the band above it.
        while (area->count > 1) {
            const PendingBox last = area->boxes[area->count - 1];
            --area->count;
            if (joinLast(area, last)) continue;
            ++area->count;
            break;
        }
        return;
    }
    if (area->count == kPendingBoxes) {
        PendingBox &nearest = area->boxes[closestBox(area, box)];
        nearest = around(nearest, box);
        return;
    }
    area->boxes[area->count++] = box;
}

namespace {

bool meets(const PendingBox &a, const PendingBox &b) {
    return a.x < rightOf(b) && b.x < rightOf(a) && a.y < bottomOf(b) && b.y < bottomOf(a);
}

}  // namespace

bool pendingMeets(const PendingArea *area, LONG x, LONG y, LONG width, LONG height) {
    const PendingBox box{x, y, width, height};
    for (ULONG i = 0; i < area->count; ++i)
        if (meets(area->boxes[i], box)) return true;
    return false;
}

ULONG takePendingMeeting(PendingArea *area, LONG x, LONG y, LONG width, LONG height,
                         PendingBox taken[kPendingBoxes]) {
    const PendingBox box{x, y, width, height};
    ULONG count = 0, kept = 0;
    // The rest keep their order: the last box is the one a new one joins.
    for (ULONG i = 0; i < area->count; ++i) {
        if (meets(area->boxes[i], box)) {
            taken[count++] = area->boxes[i];
        } else {
            area->boxes[kept++] = area->boxes[i];
        }
    }
    area->count = kept;
    return count;
}
