// The changes of an update waiting to be drawn: the boxes kept always cover
// every pixel noted, and the way decoders hand over their tiles and bands
// leaves few boxes to draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/pending_area.h"

namespace {

bool covered(const PendingArea &area, LONG x, LONG y) {
    for (ULONG i = 0; i < area.count; ++i) {
        const PendingBox &box = area.boxes[i];
        if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height) return true;
    }
    return false;
}

TEST(PendingArea, KeepsFewBoxesThatCoverEverythingNoted) {
    struct Case {
        const char *what;
        std::vector<PendingBox> noted;
        ULONG boxesLeft;
        int64_t mostArea = 0;  // what the kept boxes may cover together; 0: no bound
    };
    // ZRLE's 64 x 64 tiles over 150 x 100: rows of three, the last ones narrower and lower.
    std::vector<PendingBox> tiles;
    for (LONG y = 0; y < 100; y += 64)
        for (LONG x = 0; x < 150; x += 64) tiles.push_back({x, y, x + 64 > 150 ? 150 - x : 64, y + 64 > 100 ? 100 - y : 64});
    std::vector<PendingBox> scattered;
    for (LONG i = 0; i < LONG(kPendingBoxes) + 5; ++i) scattered.push_back({i * 3 % 190, i * 7 % 90, 2, 2});
    const Case cases[] = {
        {"tiles row by row", tiles, 1},
        {"bands one under the other", {{5, 0, 40, 32}, {5, 32, 40, 32}, {5, 64, 40, 3}}, 1},
        {"a fill, then the whole rectangle", {{10, 10, 20, 20}, {10, 10, 20, 20}}, 1},
        {"a box inside the one before, and one around both", {{10, 10, 20, 20}, {12, 14, 3, 3}, {0, 0, 40, 40}}, 1},
        {"rectangles apart", {{0, 0, 4, 4}, {50, 50, 4, 4}, {0, 50, 4, 4}}, 3},
        // Joined to their nearest neighbours, not to one box around all of them
        // (190 x 90), which would draw the whole screen for a few changes.
        {"more than there is room for", scattered, kPendingBoxes, 2000},
        {"nothing", {{3, 3, 0, 5}, {3, 3, 5, -1}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PendingArea area{};
        for (const PendingBox &box : c.noted) notePending(&area, box.x, box.y, box.width, box.height);
        EXPECT_EQ(area.count, c.boxesLeft);
        int64_t kept = 0;
        for (ULONG i = 0; i < area.count; ++i) kept += int64_t{area.boxes[i].width} * area.boxes[i].height;
        if (c.mostArea > 0) {
            EXPECT_LE(kept, c.mostArea);
        }
        for (const PendingBox &box : c.noted)
            for (LONG y = box.y; y < box.y + box.height; ++y)
                for (LONG x = box.x; x < box.x + box.width; ++x) ASSERT_TRUE(covered(area, x, y)) << x << "," << y;
    }
}

TEST(PendingArea, TellsWhetherABoxMeetsWhatIsNoted) {
    PendingArea area{};
    notePending(&area, 10, 10, 5, 5);
    EXPECT_TRUE(pendingMeets(&area, 14, 14, 10, 10));
    EXPECT_FALSE(pendingMeets(&area, 15, 10, 10, 10));  // touching is not meeting
    EXPECT_FALSE(pendingMeets(&area, 0, 0, 10, 10));
}

}  // namespace
