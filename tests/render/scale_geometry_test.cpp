/*
 * Checks the integer arithmetic that maps a framebuffer onto a view of another size, with no
 * bitmap or renderer involved. Nearest look-ups pick one source pixel for a view pixel, while
 * smooth spans give a run of source pixels whose first one carries a reduced weight, kept as a
 * shift. A column span and a row span then combine into the weight sum of a block. Changed
 * rectangles go the other way, from framebuffer to view coordinates, and palette matching is tried
 * on a small table.
 */
#include <gtest/gtest.h>

#include "render/render_target.h"
#include "render/scale_geometry.h"

namespace {

// Only the two sizes vary between cases; the rest of the target stays value-initialised.
RenderTarget targetOf(ULONG sourceWidth, ULONG sourceHeight, LONG viewWidth, LONG viewHeight) {
    RenderTarget target{};
    target.framebuffer.width = sourceWidth;
    target.framebuffer.height = sourceHeight;
    target.viewWidth = viewWidth;
    target.viewHeight = viewHeight;
    return target;
}

TEST(ScaleGeometry, NearestTablesHalveAndDouble) {
    for (ULONG i = 0; i < 400; ++i) ASSERT_EQ(nearestColumn(i, 800, 400), 2 * i) << i;
    // Enlarging repeats columns: view columns 6 and 7 both read source column 3.
    for (ULONG i = 0; i < 1280; ++i) ASSERT_EQ(nearestColumn(i, 640, 1280), i / 2) << i;
    // Row offsets count pixels: row j of a 300-row view of 600 rows of 800.
    EXPECT_EQ(nearestRowOffset(7, 600, 300, 800), 14u * 800u);
    // The last row reads source row 598, not 599: the position is scaled from the start of the
    // view pixel.
    EXPECT_EQ(nearestRowOffset(299, 600, 300, 800), 598u * 800u);
}

TEST(ScaleGeometry, ChangedRectanglesMapToTheirImagePlusAColumnAndARow) {
    struct Case {
        const char *what;
        ULONG sourceWidth, sourceHeight;
        LONG viewWidth, viewHeight;
        LONG x, y, width, height;
        // Widens columns only, to multiples of 32: 5 to 7 becomes 0 to 32, and the rows stay 10 to
        // 13.
        bool roundTo32;
        bool drawn;
        // Right and bottom are inclusive. Framebuffer columns 10 to 13 halve to 5 and 6, and the
        // extra column makes right 7. At the edge the view limits it, so a full-width change ends
        // at 399, not 400.
        LONG left, top, right, bottom;
    };
    const Case cases[] = {
        {"halved, true colour", 800, 600, 400, 300, 10, 20, 4, 6, false, true, 5, 10, 7, 13},
        {"halved, pens round to 32", 800, 600, 400, 300, 10, 20, 4, 6, true, true, 0, 10, 32, 13},
        {"pens reaching the right edge", 800, 600, 400, 300, 780, 0, 20, 2, true, true, 384, 0, 399, 1},
        {"the whole framebuffer", 800, 600, 400, 300, 0, 0, 800, 600, false, true, 0, 0, 399, 299},
        {"doubled", 640, 480, 1280, 960, 3, 5, 1, 1, false, true, 6, 10, 8, 12},
        {"shrunk to one pixel", 1920, 1080, 1, 1, 700, 500, 10, 10, false, true, 0, 0, 0, 0},
        {"outside below", 800, 600, 400, 300, 0, 700, 10, 10, false, false, 0, 0, 0, 0},
        {"empty visible area", 800, 600, 0, 300, 0, 0, 10, 10, false, false, 0, 0, 0, 0},
        {"no framebuffer", 0, 0, 400, 300, 0, 0, 10, 10, false, false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RenderTarget target = targetOf(c.sourceWidth, c.sourceHeight, c.viewWidth, c.viewHeight);
        ViewBox box{};
        ASSERT_EQ(mapToView(&target, c.x, c.y, c.width, c.height, c.roundTo32, &box), c.drawn);
        // With nothing to draw, the box is not compared, so the zeros in those cases promise
        // nothing about its contents.
        if (!c.drawn) continue;
        EXPECT_EQ(box.left, c.left);
        EXPECT_EQ(box.top, c.top);
        EXPECT_EQ(box.right, c.right);
        EXPECT_EQ(box.bottom, c.bottom);
    }
}

// The shift stands for a weight of 1 << shift, with 256 as full cover. The pairs sit on both sides
// of each step: 192 is halfway between 128 and 256 and already goes up to 8, while 191 stays at 7.
// Zero and negative fractions give shift 0.
TEST(ScaleGeometry, ShiftOfTurnsCoveredFractionsIntoWeights) {
    const struct {
        LONG fraction;
        ULONG shift;
    } cases[] = {{256, 8}, {192, 8}, {191, 7}, {96, 7}, {95, 6}, {48, 6}, {47, 5}, {16, 5}, {15, 4},
                 {8, 4},   {7, 3},   {4, 3},   {3, 2},  {2, 2},  {1, 1},  {0, 0},  {-5, 0}};
    for (const auto &c : cases) EXPECT_EQ(shiftOf(c.fraction), c.shift) << c.fraction;
}

TEST(ScaleGeometry, SmoothSpans) {
    struct Case {
        const char *what;
        ULONG i, sourceSize, viewSize, stride;
        // Listed as count, first weight, first pixel. Positions are in 256ths of a source pixel:
        // for 1024 to 768, column 1 starts at 341, inside pixel 1, leaving 512 - 341 = 171 of it,
        // hence shift 7. The end at 682 lies in pixel 2, so the count is 2.
        SmoothSpan span;
    };
    const Case cases[] = {
        {"doubled, column 0", 0, 640, 1280, 1, {1, 8, 0}},
        {"doubled, column 1: start 128, end 256", 1, 640, 1280, 1, {1, 7, 0}},
        {"doubled, column 2", 2, 640, 1280, 1, {1, 8, 1}},
        {"doubled, last column", 1279, 640, 1280, 1, {1, 7, 639}},
        {"1024 to 768, column 1: start 341, end 682", 1, 1024, 768, 1, {2, 7, 1}},
        {"1024 to 768, column 0", 0, 1024, 768, 1, {2, 8, 0}},
        {"1920 to 100, column 1: start 4915, end 9830", 1, 1920, 100, 1, {20, 8, 19}},
        {"rows give pixel offsets", 1, 1024, 768, 1024, {2, 7, 1024}},
        {"enlarged 1000 times, last column: start 255", 999, 1, 1000, 1, {1, 1, 0}},
        {"enlarged 1000 times, column 1 starts and ends at 0: never empty", 1, 1, 1000, 1, {1, 8, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SmoothSpan span = smoothSpan(c.i, c.sourceSize, c.viewSize, c.stride);
        EXPECT_EQ(span.count, c.span.count);
        EXPECT_EQ(span.firstWeight, c.span.firstWeight);
        EXPECT_EQ(span.first, c.span.first);
    }
}

TEST(ScaleGeometry, EverySpanStaysInsideItsSource) {
    // Includes sources of a single pixel and ratios that don't divide evenly, where rounding could
    // push the end past the last pixel. A stride of 1 keeps first a pixel index, so adding count
    // to it is meaningful.
    for (ULONG source : {1u, 3u, 640u, 1024u, 1920u})
        for (ULONG view : {1u, 7u, 100u, 768u, 1280u, 5000u})
            for (ULONG i = 0; i < view; ++i) {
                const SmoothSpan span = smoothSpan(i, source, view, 1);
                ASSERT_GE(span.count, 1u);
                ASSERT_LE(span.first + span.count, source) << source << " to " << view << ", column " << i;
            }
}

// Column and row shifts combine as (column × row) >> 3, so a full weight of 8 leaves the other
// unchanged and the result is again a shift.
TEST(ScaleGeometry, BlockWeightSums) {
    // Full weight is 1 << 8 per pixel; a first column of weight 7 in a first
    // row of weight 8 counts 1 << 7.
    EXPECT_EQ(blockWeightSum({1, 8, 0}, {1, 8, 0}), 256u);
    EXPECT_EQ(blockWeightSum({2, 7, 0}, {1, 8, 0}), 128u + 256u);
    // With both first weights full, a block sums to 256 times its pixel count.
    EXPECT_EQ(blockWeightSum({2, 8, 0}, {2, 8, 0}), 4u * 256u);
    // First column and row of weight 4: (4 × 4) >> 3 = 2 for the corner.
    EXPECT_EQ(blockWeightSum({3, 4, 0}, {2, 4, 0}), (1u << 2) + 2 * (1u << 4) + (1u << 4) + 2 * 256u);
}

TEST(ScaleGeometry, NearestColourKeepsTheEarlierOfEqualDistances) {
    ULONG table[256] = {};
    table[0] = 0x00000000;
    table[1] = 0x00FF0000;
    table[2] = 0x00101010;
    table[3] = 0x00101010;  // the same as 2
    table[4] = 0x00FFFFFF;
    // Entries 2 and 3 are equally near, so the lower index must win.
    EXPECT_EQ(nearestColour(table, 5, 0x12, 0x0F, 0x11), 2u);
    EXPECT_EQ(nearestColour(table, 5, 250, 10, 0), 1u);
    EXPECT_EQ(nearestColour(table, 5, 255, 255, 255), 4u);
    // Only the first count entries take part; none at all gives entry 0.
    EXPECT_EQ(nearestColour(table, 4, 255, 255, 255), 1u);  // red is nearer white than grey is
    // Here 0 is a fallback, not a match: the result alone can't tell an empty table from a hit on
    // entry 0.
    EXPECT_EQ(nearestColour(table, 0, 255, 255, 255), 0u);
}

}  // namespace
