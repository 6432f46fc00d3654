// The display-mode database over the headless host's modes, and what an own
// screen says when its mode or depth cannot be had.
#include <gtest/gtest.h>

#include "platform/cybergraphics.h"
#include "platform/graphics.h"
#include "platform/host/host.h"
#include "platform/intuition.h"

namespace {

class DisplayModes : public ::testing::Test {
protected:
    void SetUp() override {
        setHostForTesting(&headlessHost());
        const HostDisplayMode modes[] = {{1024, 768, 24, 60}, {640, 480, 24, 60}, {1280, 1024, 24, 60}};
        headlessSetDisplayModes(modes, 3);
    }
    void TearDown() override {
        headlessSetDisplayModes(nullptr, -1);
        setHostForTesting(nullptr);
    }

    static ULONG best(ULONG width, ULONG height, ULONG depth) {
        const TagItem tags[] = {{BIDTAG_NominalWidth, width},
                                {BIDTAG_NominalHeight, height},
                                {BIDTAG_Depth, depth},
                                {BIDTAG_MonitorID, INVALID_ID},
                                {TAG_DONE, 0}};
        return BestModeIDA(tags);
    }
    static DimensionInfo dimensions(ULONG id, ULONG *bytes) {
        DimensionInfo dims{};
        *bytes = GetDisplayInfoData(FindDisplayInfo(id), reinterpret_cast<UBYTE *>(&dims), sizeof dims, DTAG_DIMS,
                                    INVALID_ID);
        return dims;
    }
};

TEST_F(DisplayModes, TheSmallestModeThatHoldsTheSizeAndDepthIsChosen) {
    struct Case {
        ULONG width, height, depth;
        int expectedWidth, expectedHeight, expectedDepth;  // 0: none fits
    };
    const Case cases[] = {
        {640, 480, 8, 640, 480, 8},     {641, 480, 8, 1024, 768, 8},     {800, 600, 16, 1024, 768, 16},
        {1024, 768, 24, 1024, 768, 24}, {1024, 769, 15, 1280, 1024, 16}, {320, 200, 1, 640, 480, 8},
        {1281, 600, 8, 0, 0, 0},        {640, 480, 32, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth);
        const ULONG id = best(c.width, c.height, c.depth);
        const TagItem cyber[] = {{CYBRBIDTG_NominalWidth, c.width},
                                 {CYBRBIDTG_NominalHeight, c.height},
                                 {CYBRBIDTG_Depth, c.depth},
                                 {TAG_DONE, 0}};
        EXPECT_EQ(BestCModeIDTagList(cyber), id);
        if (c.expectedWidth == 0) {
            EXPECT_EQ(id, INVALID_ID);
            EXPECT_EQ(FindDisplayInfo(id), nullptr);
            continue;
        }
        ASSERT_NE(id, INVALID_ID);
        ULONG bytes = 0;
        const DimensionInfo dims = dimensions(id, &bytes);
        EXPECT_EQ(bytes, sizeof dims);
        EXPECT_EQ(dims.Nominal.MinX, 0);
        EXPECT_EQ(dims.Nominal.MinY, 0);
        EXPECT_EQ(dims.Nominal.MaxX - dims.Nominal.MinX + 1, c.expectedWidth);
        EXPECT_EQ(dims.Nominal.MaxY - dims.Nominal.MinY + 1, c.expectedHeight);
        EXPECT_EQ(dims.MaxDepth, c.expectedDepth);
    }
}

TEST_F(DisplayModes, EveryModeIsListedOnceAndUnknownOnesHaveNoData) {
    int count = 0;
    for (ULONG id = NextDisplayInfo(INVALID_ID); id != INVALID_ID; id = NextDisplayInfo(id)) {
        ASSERT_LT(++count, 100);
        ULONG bytes = 0;
        (void)dimensions(id, &bytes);
        EXPECT_GT(bytes, 0u);
    }
    EXPECT_EQ(count, 9);  // three sizes at three depths
    UBYTE buffer[4] = {};
    const ULONG some = best(640, 480, 8);
    EXPECT_EQ(GetDisplayInfoData(nullptr, buffer, sizeof buffer, DTAG_DIMS, some), sizeof buffer);  // cut to fit
    EXPECT_EQ(GetDisplayInfoData(nullptr, buffer, sizeof buffer, DTAG_DIMS, 0x12345678), 0u);
    EXPECT_EQ(GetDisplayInfoData(nullptr, buffer, sizeof buffer, 0x80002000UL, some), 0u);  // not a record of ours
}

TEST_F(DisplayModes, OwnScreensRefuseUnknownModesTooDeepDepthsAndTakenNames) {
    struct Case {
        ULONG mode, depth;
        const char *name;
        ULONG error;
    };
    const ULONG eightBit = best(640, 480, 8), trueColour = best(640, 480, 24);
    Screen *first = nullptr;
    {
        ULONG error = 99;
        const TagItem tags[] = {{SA_Width, 640},
                                {SA_Height, 480},
                                {SA_Depth, 24},
                                {SA_DisplayID, trueColour},
                                {SA_PubName, reinterpret_cast<uintptr_t>("Taken")},
                                {SA_ErrorCode, reinterpret_cast<uintptr_t>(&error)},
                                {TAG_DONE, 0}};
        first = OpenScreenTagList(nullptr, tags);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(error, 0u);
    }
    const Case cases[] = {
        {0x12345678, 8, nullptr, OSERR_UNKNOWNMODE},
        {INVALID_ID, 8, nullptr, OSERR_UNKNOWNMODE},
        {eightBit, 16, nullptr, OSERR_TOODEEP},
        {trueColour, 24, "Taken", OSERR_PUBNOTUNIQUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        ULONG error = 0;
        const TagItem tags[] = {{SA_Width, 640},
                                {SA_Height, 480},
                                {SA_Depth, c.depth},
                                {SA_DisplayID, c.mode},
                                {c.name != nullptr ? SA_PubName : TAG_IGNORE, reinterpret_cast<uintptr_t>(c.name)},
                                {SA_ErrorCode, reinterpret_cast<uintptr_t>(&error)},
                                {TAG_DONE, 0}};
        EXPECT_EQ(OpenScreenTagList(nullptr, tags), nullptr);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(CloseScreen(first));
}

}  // namespace
