// CopyRect from a real socket: overlapping moves and sources that are not
// there.
#include <gtest/gtest.h>

#include <vector>

#include "decode/framebuffer.h"
#include "rfb/pixel_format.h"
#include "rfb/encodings.h"
#include "base/status.h"
#include "support/encode_basic.h"
#include "support/rfb_bytes.h"
#include "support/stored_pixels.h"
#include "support/update_runner.h"

namespace {

constexpr ULONG kWidth = 6, kHeight = 5;

void numberPixels(Framebuffer &fb) {
    for (ULONG y = 0; y < kHeight; ++y)
        for (ULONG x = 0; x < kWidth; ++x) setPixel(&fb, x, y, y * kWidth + x + 1);
}

}  // namespace

TEST(CopyRectDecoder, OverlappingScrollsCopyAsThroughATemporary) {
    struct Move {
        ULONG sourceX, sourceY, x, y;
    } const moves[] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 2, 2}};
    for (const Move &m : moves) {
        SCOPED_TRACE(testing::Message() << m.sourceX << "," << m.sourceY << " -> " << m.x << "," << m.y);
        UpdateRunner run(RfbBytes().rectangle(m.x, m.y, 4, 3, kEncodingCopyRect).append(encodeCopyRect(m.sourceX, m.sourceY)),
                         kFormat65536Colours, kWidth, kHeight);
        ASSERT_TRUE(run.ready());
        numberPixels(run.framebuffer());
        std::vector<ULONG> expected = storedPixels(run.framebuffer());
        const std::vector<ULONG> before = expected;
        for (ULONG y = 0; y < 3; ++y)
            for (ULONG x = 0; x < 4; ++x)
                expected[(m.y + y) * kWidth + m.x + x] = before[(m.sourceY + y) * kWidth + m.sourceX + x];
        EXPECT_GT(run.update(1), 0);
        EXPECT_EQ(storedPixels(run.framebuffer()), expected);
    }
}

TEST(CopyRectDecoder, SourceOutsideTheFramebufferIsCorrupted) {
    struct Source {
        ULONG x, y;
    } const sources[] = {{3, 0}, {0, 3}, {65535, 65535}, {kWidth, 0}};
    for (const Source &s : sources) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        UpdateRunner run(RfbBytes().rectangle(0, 0, 4, 3, kEncodingCopyRect).append(encodeCopyRect(s.x, s.y)),
                         kFormat16MColours, kWidth, kHeight);
        ASSERT_TRUE(run.ready());
        numberPixels(run.framebuffer());
        const std::vector<ULONG> before = storedPixels(run.framebuffer());
        EXPECT_EQ(run.update(1), kStatusCorruptedData);
        EXPECT_EQ(storedPixels(run.framebuffer()), before);
    }
}

TEST(CopyRectDecoder, CutShortFails) {
    RfbBytes bytes = RfbBytes().rectangle(0, 0, 1, 1, kEncodingCopyRect).append(encodeCopyRect(1, 1));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        UpdateRunner run(std::vector<UBYTE>(bytes.bytes.begin(), bytes.bytes.begin() + cut), kFormat16MColours,
                         kWidth, kHeight);
        ASSERT_TRUE(run.ready());
        EXPECT_LE(run.update(1), 0);
    }
}
