// The video overlay on the headless host, which composes the layer into the
// window's picture as a display would: what the window shows is what a user
// would see.
#include <gtest/gtest.h>

#include "display/viewport.h"
#include "display_fixture.h"
#include "platform/cgxvideo.h"
#include "platform/exec.h"
#include "render/overlay.h"

namespace {

class Overlay : public DisplayTest {
protected:
    void SetUp() override {
        headlessOfferVideoLayers(true);
        DisplayTest::SetUp();
        ASSERT_NE(CGXVideoBase, nullptr);
    }
    void TearDown() override {
        DisplayTest::TearDown();
        headlessOfferVideoLayers(false);
        SetLibraryAvailable("cgxvideo.library", false);
    }

    // A scaled window whose visible area is width x height.
    bool openScaled(LONG width, LONG height, LONG threshold, bool smooth = false) {
        display().savedLeft = display().savedTop = 0;
        display().savedWidth = width;
        display().savedHeight = height;
        ULONG error = 0;
        return openDisplay(&display(), "Farsight [test:5900]", false, true, smooth, threshold, false, false,
                           INVALID_ID, 24, &error);
    }

    const UBYTE *layerMemory() {
        return reinterpret_cast<const UBYTE *>(GetVLayerAttr(display().overlay.layer, VOA_BaseAddress));
    }

    // What the window shows at a pixel of the visible area, once presented.
    ULONG shownOnHost(LONG x, LONG y) {
        host().pumpEvents();
        return headlessWindowPixel(recordOf(display().window)->host, display().marginLeft + x, display().marginTop + y);
    }
};

// 5-6-5 precision, as the layer holds colours.
ULONG asLayerShowsIt(ULONG c) {
    const ULONG r = (c >> 19) & 0x1F, g = (c >> 10) & 0x3F, b = (c >> 3) & 0x1F;
    return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

TEST_F(Overlay, ThresholdDecidesBetweenOverlayAndSoftwareScaling) {
    struct Case {
        LONG threshold, width, height;
        LONG mode;
    } const cases[] = {
        {100, 400, 300, kRenderOverlay},  // larger both ways
        {100, 320, 300, kRenderOverlay},  // as wide, taller
        {100, 319, 300, kRenderScaled},   // one short
        {50, 161, 101, kRenderOverlay},   // more than half
        {50, 160, 150, kRenderScaled},    // exactly half wide
        {-1, 400, 300, kRenderScaled},    // no OVERLAY
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << ": " << c.width << "x" << c.height);
        allocate(320, 200);
        ASSERT_TRUE(openScaled(c.width, c.height, c.threshold));
        EXPECT_EQ(display().viewWidth, c.width);
        EXPECT_EQ(display().renderMode, c.mode);
        EXPECT_EQ(overlayExists(&display()), c.mode == kRenderOverlay);
        if (c.mode == kRenderOverlay) {
            redrawAll(&display());
            // The framebuffer stretched over the visible area, pixel for pixel
            // where the scale maps them.
            for (const auto &[x, y] : {std::pair<LONG, LONG>{0, 0}, {c.width - 1, c.height - 1}, {c.width / 2, 7}}) {
                const LONG fx = x * 320 / c.width, fy = y * 200 / c.height;
                EXPECT_EQ(shownOnHost(x, y), asLayerShowsIt(patternAt(fx, fy, 0))) << x << "," << y;
            }
            // The frame around it is the window's own.
            EXPECT_EQ(headlessWindowPixel(recordOf(display().window)->host, 0, 0),
                      ReadRGBPixel(display().window->RPort, 0, 0));
        }
        closeDisplay(&display());
        drainPort();
        EXPECT_FALSE(overlayExists(&display()));
    }
}

// Without the video library, or when the layer cannot be made, the overlay's
// share goes to the scaled renderer, also when smooth scaling is asked for.
TEST_F(Overlay, FailedOverlayScalesInSoftwareEvenWhenSmooth) {
    allocate(320, 200);
    closeLibraries();
    headlessOfferVideoLayers(false);
    ASSERT_TRUE(openLibraries());
    ASSERT_EQ(CGXVideoBase, nullptr);
    ASSERT_TRUE(openScaled(400, 300, 100, true));
    EXPECT_EQ(display().renderMode, LONG(kRenderScaled));
    closeDisplay(&display());

    // The library is there but the display cannot show the layer.
    SetLibraryAvailable("cgxvideo.library", true);
    closeLibraries();
    ASSERT_TRUE(openLibraries());
    ASSERT_NE(CGXVideoBase, nullptr);
    ASSERT_TRUE(openScaled(400, 300, 100, true));
    EXPECT_EQ(display().renderMode, LONG(kRenderScaled));
    EXPECT_FALSE(overlayExists(&display()));
}

// The layer takes 5-6-5 values least significant byte first, from each
// stored form.
TEST_F(Overlay, LayerPixelsAreLittleEndian565) {
    struct Case {
        const PixelFormat *format;
        ULONG stored;
        UBYTE low, high;
    } const cases[] = {
        {&kFormat65536Colours, 0xF800, 0x00, 0xF8},    // red
        {&kFormat16MColours, 0x00FFFFFF, 0xFF, 0xFF},  // white
        {&kFormat16MColours, 0x00808080, 0x10, 0x84},  // grey 128
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        allocate(64, 48, *c.format);
        ASSERT_TRUE(openScaled(128, 96, 100));
        ASSERT_EQ(display().renderMode, LONG(kRenderOverlay));
        fillRect(&framebuffer(), 3, 2, 5, 4, c.stored);
        renderRect(&display(), 3, 2, 5, 4);
        const UBYTE *pixel = layerMemory() + (2 * 64 + 3) * 2;
        EXPECT_EQ(pixel[0], c.low);
        EXPECT_EQ(pixel[1], c.high);
        fillDisplayRect(&display(), 10, 10, 1, 1, c.stored);
        const UBYTE *filled = layerMemory() + (10 * 64 + 10) * 2;
        EXPECT_EQ(filled[0], c.low);
        EXPECT_EQ(filled[1], c.high);
        closeDisplay(&display());
        drainPort();
    }
    EXPECT_EQ(layerValueOf(0x00808080, 4, nullptr), 0x8410u);
}

// A new window size keeps the layer (it follows the window) and paints the
// key over the new visible area only.
TEST_F(Overlay, ResizingKeepsTheLayerAndRepaintsTheKey) {
    allocate(320, 200);
    ASSERT_TRUE(openScaled(400, 300, 100));
    ASSERT_EQ(display().renderMode, LONG(kRenderOverlay));
    const APTR layer = display().overlay.layer;
    const LONG outerWidth = display().window->Width + 100, outerHeight = display().window->Height + 50;
    ASSERT_TRUE(resizeWindow(&display(), outerWidth, outerHeight, false));
    while (auto *m = reinterpret_cast<IntuiMessage *>(GetMsg(port))) {
        if (m->Class == IDCMP_NEWSIZE) EXPECT_EQ(handleDisplayMessage(&display(), m), 1);
        ReplyMsg(&m->ExecMessage);
    }
    EXPECT_EQ(display().viewWidth, 500);
    EXPECT_EQ(display().renderMode, LONG(kRenderOverlay));
    EXPECT_EQ(display().overlay.layer, layer);
    EXPECT_EQ(shownOnHost(499, 349), asLayerShowsIt(patternAt(319, 199, 0)));
}

}  // namespace
