#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/masked_rows.h"
#include "platform/pixel_rows.h"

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
TEST(PixelRows, LookedUpRowsEqualOneLookupAPixel) {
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

// Every row length up to past two wide registers, rows of the same length and
// off any alignment, and a mask applied where the words are.
TEST(PixelRows, MaskedRowsEqualAWordAtATime) {
    if (!wordMasksWide()) std::printf("this processor masks a word or two at a time: both forms are the same\n");
    for (size_t count = 1; count <= 40; ++count) {
        SCOPED_TRACE(count);
        const size_t rows = 3, fromStride = count * 4 + 12, toStride = count * 4 + 8;
        std::vector<unsigned char> source(4 + fromStride * rows);
        for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 89 + 7);
        std::vector<unsigned char> wide(8 + toStride * rows, 0xEE), plain = wide;
        maskWordRows(source.data() + 4, fromStride, wide.data() + 8, toStride, count, rows, 0x00FFFFFFu);
        maskWordRowsPlainly(source.data() + 4, fromStride, plain.data() + 8, toStride, count, rows, 0x00FFFFFFu);
        ASSERT_EQ(wide, plain);
        uint32_t first, given;
        std::memcpy(&first, plain.data() + 8, 4);
        std::memcpy(&given, source.data() + 4, 4);
        EXPECT_EQ(first, given & 0x00FFFFFFu);
        std::vector<unsigned char> inPlace(source);
        maskWordRows(inPlace.data() + 4, fromStride, inPlace.data() + 4, fromStride, count, rows, 0x00FFFFFFu);
        std::memcpy(&first, inPlace.data() + 4, 4);
        EXPECT_EQ(first, given & 0x00FFFFFFu);
        EXPECT_EQ(inPlace[4 + count * 4], source[4 + count * 4]);  // the row's end is left alone
    }
}

// Widened 5-6-5 words: every length up to past two registers against one word
// at a time, and the worked values (top bits of each byte, zeros below).
TEST(PixelRows, WidenedRowsEqualAWordAtATime) {
    for (size_t count = 1; count <= 40; ++count) {
        SCOPED_TRACE(count);
        const size_t rows = 2, fromStride = count * 2 + 6, toStride = count * 4 + 12;
        std::vector<uint16_t> words((2 + fromStride * rows) / 2 + 1);
        for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(i * 40503u + 17);
        const unsigned char *source = reinterpret_cast<const unsigned char *>(words.data()) + 2;
        std::vector<unsigned char> wide(4 + toStride * rows, 0xEE), plain = wide;
        widenRgb16Rows(source, fromStride, wide.data() + 4, toStride, count, rows);
        widenRgb16RowsPlainly(source, fromStride, plain.data() + 4, toStride, count, rows);
        ASSERT_EQ(wide, plain);
    }
    const uint16_t shown[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8421, 0xF800, 0x07E0,
                              0x001F, 0xFFFF, 0x0000, 0x8421, 0xF800, 0x07E0, 0x001F, 0xFFFF};
    const uint32_t expected[] = {0xF80000, 0x00FC00, 0x0000F8, 0xF8FCF8, 0x000000, 0x808408};
    uint32_t out[16];
    widenRgb16Rows(shown, sizeof shown, out, sizeof out, 16, 1);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(out[i], expected[i % 6]) << i;
}

}  // namespace

// Masked rows: every width of every stored size up to the longest, off any
// alignment, written exactly where the row is and nowhere around it.
TEST(PixelRows, MaskedFillsWriteTheRowAndNothingAroundIt) {
    if (!maskedRowsAvailable()) GTEST_SKIP() << "this processor has no masked stores";
    const uint32_t value = 0x11223344u;
    for (unsigned stored : {1u, 2u, 4u}) {
        for (size_t bytes = stored; bytes <= kLongestMaskedRow; bytes += stored) {
            SCOPED_TRACE(testing::Message() << stored << " " << bytes);
            const size_t rows = 3, stride = kLongestMaskedRow + 13, offset = 5;
            std::vector<unsigned char> target(offset + stride * rows + kLongestMaskedRow, 0xEE), expected = target;
            for (size_t row = 0; row < rows; ++row)
                for (size_t at = 0; at < bytes; at += stored)
                    std::memcpy(expected.data() + offset + row * stride + at, &value, stored);
            fillMaskedRows(target.data() + offset, stride, static_cast<long>(rows), bytes, value, stored);
            ASSERT_EQ(target, expected);
        }
    }
}
