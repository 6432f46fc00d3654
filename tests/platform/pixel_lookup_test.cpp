#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/pixel_lookup.h"

namespace {

// Every byte of every word differs from its neighbours', so a byte plane
// taken from the wrong place, or words woven in the wrong order, shows.
std::vector<uint32_t> scrambledTable() {
    std::vector<uint32_t> table(256);
    std::mt19937 random(8);
    for (uint32_t &word : table) word = random();
    return table;
}

// Boxes past the size the faster form starts at, with rows that end on every
// kind of tail, starts off any alignment and strides wider than the rows.
TEST(PixelLookup, RowsEqualOneLookupAPixel) {
    if (!pixelLookupInPlanes()) std::printf("this processor looks up a pixel at a time: both forms are the same\n");
    const std::vector<uint32_t> table = scrambledTable();
    struct Box {
        size_t count, rows, sourceOffset, targetOffset;
    };
    for (const Box box : {Box{64, 32, 0, 0}, Box{65, 40, 1, 4}, Box{127, 17, 3, 12}, Box{200, 11, 7, 0},
                          Box{801, 9, 5, 8}, Box{63, 64, 0, 0}, Box{2048, 1, 2, 4}}) {
        SCOPED_TRACE(box.count);
        const size_t sourceStride = box.count + 9, targetStride = box.count * 4 + 20;
        std::vector<unsigned char> source(box.sourceOffset + sourceStride * box.rows);
        for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 151 + i / 256);
        std::vector<unsigned char> fast(box.targetOffset + targetStride * box.rows + 64, 0xEE);
        std::vector<unsigned char> plain = fast;
        lookUpPixelRows(source.data() + box.sourceOffset, sourceStride, fast.data() + box.targetOffset, targetStride,
                        box.count, box.rows, table.data());
        lookUpPixelRowsPlainly(source.data() + box.sourceOffset, sourceStride, plain.data() + box.targetOffset,
                               targetStride, box.count, box.rows, table.data());
        EXPECT_EQ(fast, plain);
        // And the plain form is what a lookup means.
        uint32_t first;
        std::memcpy(&first, plain.data() + box.targetOffset, 4);
        EXPECT_EQ(first, table[source[box.sourceOffset]]);
    }
}

}  // namespace
