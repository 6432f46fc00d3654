#include <gtest/gtest.h>

#include <vector>

#include "display/scroll_bars.h"
#include "display/viewport.h"
#include "display_fixture.h"
#include "platform/boopsi.h"

namespace {

class Viewport : public DisplayTest {
protected:
    // A 200 x 150 window onto a larger framebuffer.
    void openScrolling(ULONG width = 400, ULONG height = 300) {
        allocate(width, height);
        display().savedWidth = 200;
        display().savedHeight = 150;
        ASSERT_TRUE(openWindow());
        ASSERT_EQ(display().viewWidth, 200);
        ASSERT_EQ(display().viewHeight, 150);
        drainPort();
    }

    std::vector<ULONG> visiblePicture() {
        std::vector<ULONG> picture;
        for (LONG j = 0; j < display().viewHeight; ++j)
            for (LONG i = 0; i < display().viewWidth; ++i)
                picture.push_back(shown(display().marginLeft + i, display().marginTop + j));
        return picture;
    }

    LONG scrollerValue(Object *scroller, ULONG attribute) {
        IPTR value = 0;
        EXPECT_TRUE(GetAttr(attribute, scroller, &value));
        return static_cast<LONG>(value);
    }

    void expectScrollers(LONG x, LONG y, LONG width, LONG height, LONG visibleWidth, LONG visibleHeight) {
        const ScrollBars *set = display().scrollers;
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(scrollerValue(set->horizontal, PGA_Top), x);
        EXPECT_EQ(scrollerValue(set->horizontal, PGA_Total), width);
        EXPECT_EQ(scrollerValue(set->horizontal, PGA_Visible), visibleWidth);
        EXPECT_EQ(scrollerValue(set->vertical, PGA_Top), y);
        EXPECT_EQ(scrollerValue(set->vertical, PGA_Total), height);
        EXPECT_EQ(scrollerValue(set->vertical, PGA_Visible), visibleHeight);
    }

    // What the scroll bars send while a scroller is dragged or an arrow held.
    LONG update(UWORD gadgetId) {
        const TagItem tags[] = {{GA_ID, gadgetId}, {TAG_DONE, 0}};
        const IntuiMessage m = message(IDCMP_IDCMPUPDATE, 0, const_cast<TagItem *>(tags));
        return handleDisplayMessage(&display(), &m);
    }

    // Feeds the window's own size reports to the display, as the dispatcher does.
    void deliverSizeReports(UWORD qualifier = 0) {
        while (auto *m = reinterpret_cast<IntuiMessage *>(GetMsg(port))) {
            if (m->Class == IDCMP_NEWSIZE) {
                IntuiMessage copy = *m;
                copy.Qualifier = qualifier;
                EXPECT_EQ(handleDisplayMessage(&display(), &copy), 1);
            }
            ReplyMsg(&m->ExecMessage);
        }
    }
};

// What stays visible is moved with the blit: it still shows the old picture
// after the framebuffer changed underneath. Only the uncovered strips show the
// framebuffer's new pixels.
TEST_F(Viewport, ScrollingBlitsWhatStaysAndRedrawsOnlyTheStrips) {
    openScrolling();
    struct Move {
        LONG x, y;
    };
    const Move moves[] = {{30, 20}, {10, 5}, {10, 40}, {45, 40}, {0, 0}, {200, 150}, {50, 0}};
    ULONG seed = 1;
    for (const Move &move : moves) {
        const LONG oldX = display().viewX, oldY = display().viewY;
        const std::vector<ULONG> before = visiblePicture();
        fillPattern(seed);
        scrollView(&display(), move.x, move.y);
        EXPECT_EQ(display().viewX, move.x);
        EXPECT_EQ(display().wantedViewY, move.y);
        const LONG dx = move.x - oldX, dy = move.y - oldY;
        const LONG w = display().viewWidth, h = display().viewHeight;
        for (LONG j = 0; j < h; ++j) {
            for (LONG i = 0; i < w; ++i) {
                const LONG fromI = i + dx, fromJ = j + dy;
                const bool moved = fromI >= 0 && fromI < w && fromJ >= 0 && fromJ < h;
                const ULONG want = moved ? before[size_t(fromJ * w + fromI)] : patternAt(move.x + i, move.y + j, seed);
                const ULONG got = shown(display().marginLeft + i, display().marginTop + j);
                if (got != want) {
                    ADD_FAILURE() << "scroll to " << move.x << "," << move.y << ": pixel " << i << "," << j
                                  << (moved ? " should have moved" : " should be redrawn");
                    return;
                }
            }
        }
        ++seed;
    }
}

TEST_F(Viewport, ArrowsStepByTenAndStopExactlyAtTheEdges) {
    openScrolling(415, 305);
    std::vector<LONG> ys;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(update(kDownArrowId), 1);
        ys.push_back(display().viewY);
    }
    EXPECT_EQ(ys[0], 10);
    EXPECT_EQ(ys[14], 150);
    EXPECT_EQ(ys[15], 155);  // the last step is cut to the edge
    EXPECT_EQ(ys.back(), 155);
    expectScrollers(0, 155, 415, 305, 200, 150);

    for (int i = 0; i < 30; ++i) EXPECT_EQ(update(kRightArrowId), 1);
    EXPECT_EQ(display().viewX, 215);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(update(kLeftArrowId), 1);
    EXPECT_EQ(display().viewX, 5);
    EXPECT_EQ(update(kLeftArrowId), 1);
    EXPECT_EQ(display().viewX, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(update(kUpArrowId), 1);
    EXPECT_EQ(display().viewY, 0);
    expectScrollers(0, 0, 415, 305, 200, 150);
}

TEST_F(Viewport, DraggingAScrollerScrollsToItsPosition) {
    openScrolling();
    const TagItem position[] = {{PGA_Top, 123}, {TAG_DONE, 0}};
    SetAttrsA(display().scrollers->horizontal, position);
    const TagItem down[] = {{PGA_Top, 77}, {TAG_DONE, 0}};
    SetAttrsA(display().scrollers->vertical, down);
    EXPECT_EQ(update(kHorizontalScrollerId), 1);
    EXPECT_EQ(display().viewX, 123);
    EXPECT_EQ(display().viewY, 77);
    EXPECT_EQ(shown(display().marginLeft, display().marginTop), patternAt(123, 77, 0));
}

TEST_F(Viewport, WindowAsLargeAsTheFramebufferFillsTheScrollerTracks) {
    allocate(320, 200);
    display().savedWidth = 500;
    display().savedHeight = 400;
    ASSERT_TRUE(openWindow());
    EXPECT_EQ(display().viewWidth, 320);
    EXPECT_EQ(display().viewHeight, 200);
    expectScrollers(0, 0, 320, 200, 320, 200);
    EXPECT_EQ(display().renderMode, LONG(kRenderDirect));
    EXPECT_EQ(shown(display().marginLeft + 319, display().marginTop + 199), patternAt(319, 199, 0));
}

// With scaling the visible area is the window's, and the scrollers show it all.
TEST_F(Viewport, ScalingIgnoresTheScrollersAndLiftsTheSizeLimit) {
    allocate(400, 300);
    display().savedWidth = 200;
    display().savedHeight = 150;
    ASSERT_TRUE(openWindow(true));
    expectScrollers(0, 0, 400, 300, 400, 300);
    EXPECT_EQ(display().renderMode, LONG(kRenderScaled));
    EXPECT_EQ(display().window->MaxWidth, 0xFFFF);
    EXPECT_EQ(update(kDownArrowId), 1);
    EXPECT_EQ(display().viewY, 0);
}

TEST_F(Viewport, LimitsFollowTheFramebufferWithoutScaling) {
    openScrolling();
    const Window *window = display().window;
    EXPECT_EQ(window->MaxWidth, 400 + display().marginLeft + display().marginRight);
    EXPECT_EQ(window->MaxHeight, 300 + display().marginTop + display().marginBottom);
}

TEST_F(Viewport, NewSizeLaysOutAgainAndRedraws) {
    openScrolling();
    scrollView(&display(), 100, 100);
    Window *window = display().window;
    ChangeWindowBox(window, window->LeftEdge, window->TopEdge, window->Width + 150, window->Height + 100);
    deliverSizeReports();
    // The framebuffer's right edge holds the view back.
    EXPECT_EQ(display().viewWidth, 350);
    EXPECT_EQ(display().viewX, 50);
    EXPECT_EQ(display().viewY, 50);
    EXPECT_EQ(display().wantedViewX, 100);
    EXPECT_EQ(display().renderMode, LONG(kRenderDirect));
    EXPECT_EQ(shown(display().marginLeft + 349, display().marginTop + 249), patternAt(399, 299, 0));
    expectScrollers(50, 50, 400, 300, 350, 250);
}

// Sizing with left Shift held snaps to the framebuffer's aspect ratio, the
// smaller scale factor winning; the snap's own size report is not snapped again.
TEST_F(Viewport, SizingWithShiftSnapsToTheAspectRatioOnce) {
    allocate(400, 300);
    ASSERT_TRUE(openWindow());
    drainPort();
    Window *window = display().window;
    const LONG horizontal = display().marginLeft + display().marginRight;
    const LONG vertical = display().marginTop + display().marginBottom;

    // 300 x 300 visible: 3/4 across, all the way down; the height follows the width.
    ChangeWindowBox(window, window->LeftEdge, window->TopEdge, 300 + horizontal, 300 + vertical);
    deliverSizeReports(IEQUALIFIER_LSHIFT);
    EXPECT_EQ(window->Width, 300 + horizontal);
    EXPECT_EQ(window->Height, 225 + vertical);
    EXPECT_EQ(display().viewHeight, 225);
    EXPECT_EQ(display().resizePending, 0);
    EXPECT_EQ(display().renderMode, LONG(kRenderDirect));

    // 400 x 150 visible: the width follows the height.
    ChangeWindowBox(window, window->LeftEdge, window->TopEdge, 400 + horizontal, 150 + vertical);
    deliverSizeReports(IEQUALIFIER_RCOMMAND);
    EXPECT_EQ(window->Width, 200 + horizontal);
    EXPECT_EQ(window->Height, 150 + vertical);

    // Without the keys the size stays as the user left it.
    ChangeWindowBox(window, window->LeftEdge, window->TopEdge, 390 + horizontal, 100 + vertical);
    deliverSizeReports();
    EXPECT_EQ(display().viewWidth, 390);
    EXPECT_EQ(display().viewHeight, 100);
}

TEST_F(Viewport, PointerShowsTheSystemOneOutsideTheVisibleArea) {
    openScrolling();
    Window *window = display().window;
    const LONG insideX = display().marginLeft + 5, insideY = display().marginTop + 5;

    setPointerState(&display(), kPointerViewOnly, insideX, insideY, false);
    EXPECT_EQ(display().pointerState, LONG(kPointerViewOnly));
    EXPECT_NE(window->Pointer, nullptr);
    EXPECT_EQ(window->PtrHeight, 24);
    EXPECT_EQ(window->PtrWidth, 16);

    // Over the title bar, then over the scroll bars.
    setPointerState(&display(), kPointerViewOnly, insideX, 2, false);
    EXPECT_EQ(display().pointerState, LONG(kPointerSystem));
    EXPECT_EQ(window->Pointer, nullptr);
    setPointerState(&display(), kPointerInvisible, insideX, insideY, false);
    EXPECT_EQ(display().pointerState, LONG(kPointerInvisible));
    EXPECT_EQ(window->PtrHeight, 0);
    EXPECT_NE(window->Pointer, nullptr);
    setPointerState(&display(), kPointerInvisible, display().marginLeft + display().viewWidth, insideY, false);
    EXPECT_EQ(display().pointerState, LONG(kPointerSystem));
    EXPECT_EQ(window->Pointer, nullptr);
}

}  // namespace
