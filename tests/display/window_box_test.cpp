#include <gtest/gtest.h>

#include "display/window_box.h"

namespace {

// A 1024 x 768 screen whose windows have borders 4, 11, 4, 2.
constexpr ScreenMetrics kScreen{1024, 768, 11, 4, 11, 4, 2};

struct BoxCase {
    const char *what;
    WindowBoxRequest request;
    WindowBox box;
};

const BoxCase kCases[] = {
    {"nothing given: the framebuffer, centred",
     {-1, -1, -1, -1, 640, 480, false, false, 283, 32},
     {(1024 - 648) / 2, (768 - 493) / 2, 640, 480}},
    {"a width larger than the framebuffer is cut",
     {10, 20, 900, 300, 640, 480, false, false, 283, 32},
     {10, 20, 640, 300}},
    {"unless scaling",
     {10, 20, 900, 700, 640, 480, true, false, 283, 32},
     {10, 20, 900, 700}},
    {"the toolbar adds its height and its width is the least",
     {-1, -1, 100, 100, 640, 480, false, true, 283, 32},
     {(1024 - 291) / 2, (768 - 145) / 2, 283, 132}},
    {"larger than the screen opens at 0,0",
     {-1, -1, -1, -1, 2000, 1500, false, false, 283, 32},
     {0, 0, 2000, 1500}},
    // (1024 - 1031) / 2 is -3 (rounded towards zero), which becomes 0.
    {"a little wider than the screen",
     {-1, -1, -1, 100, 1023, 480, false, false, 283, 32},
     {0, (768 - 113) / 2, 1023, 100}},
    {"an odd remainder is dropped",
     {-1, -1, 101, 101, 640, 480, false, false, 283, 32},
     {(1024 - 109) / 2, (768 - 114) / 2, 101, 101}},
};

TEST(WindowBox, Table) {
    for (const BoxCase &c : kCases) {
        const WindowBox box = computeWindowBox(kScreen, c.request);
        EXPECT_EQ(box.left, c.box.left) << c.what;
        EXPECT_EQ(box.top, c.box.top) << c.what;
        EXPECT_EQ(box.innerWidth, c.box.innerWidth) << c.what;
        EXPECT_EQ(box.innerHeight, c.box.innerHeight) << c.what;
    }
}

}  // namespace
