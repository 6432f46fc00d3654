// Mouse messages of the viewer window as the pointer events the server
// receives, and the mapping from window to framebuffer.
#include <gtest/gtest.h>

#include <vector>

#include "input/input_session.h"
#include "shell/client_context.h"

namespace {

constexpr UWORD RAMIGA = 0x0080;
constexpr LONG kLeft = 4, kTop = 30;  // the visible area's place in the window

// A 640 x 480 framebuffer shown whole, unscaled, below a toolbar.
void showWhole(Display *display) {
    display->framebuffer.width = 640;
    display->framebuffer.height = 480;
    display->marginLeft = kLeft;
    display->marginTop = kTop;
    display->viewWidth = 640;
    display->viewHeight = 480;
}

WORD wx(LONG x) { return static_cast<WORD>(kLeft + x); }
WORD wy(LONG y) { return static_cast<WORD>(kTop + y); }

TEST(PointerInput, ButtonMasks) {
    InputSession session;
    showWhole(&session.context()->display);
    session.button(SELECTDOWN, wx(10), wy(20));
    session.button(SELECTUP, wx(10), wy(20));
    // With right Amiga the left button is the middle one.
    session.button(SELECTDOWN, wx(11), wy(21), RAMIGA);
    session.button(SELECTUP, wx(11), wy(21), RAMIGA);
    // ... until it comes up, even when right Amiga went first.
    session.button(SELECTDOWN, wx(12), wy(22), RAMIGA);
    session.key(0x67 | 0x80, 0);
    session.move(wx(13), wy(23));
    session.button(SELECTUP, wx(13), wy(23));
    session.button(MENUDOWN, wx(0), wy(0));
    session.button(MIDDLEDOWN, wx(0), wy(0));
    session.button(MENUUP, wx(0), wy(0));
    session.button(MIDDLEUP, wx(0), wy(0));
    session.button(0x6B, wx(0), wy(0));  // not a button we know: moves only
    EXPECT_EQ(session.finish(), pointerEventBytes({{10, 20, 1},
                                                   {10, 20, 0},
                                                   {11, 21, 2},
                                                   {11, 21, 0},
                                                   {12, 22, 2},
                                                   {13, 23, 2},
                                                   {13, 23, 0},
                                                   {0, 0, 4},
                                                   {0, 0, 6},
                                                   {0, 0, 2},
                                                   {0, 0, 0},
                                                   {0, 0, 0}}));
}

TEST(PointerInput, WheelStepIsPressAndRelease) {
    InputSession session;
    showWhole(&session.context()->display);
    session.button(SELECTDOWN, wx(5), wy(6));
    // The wheel comes as raw keys; the position is the message's.
    session.pointer(IDCMP_RAWKEY, RAWKEY_NM_WHEEL_UP, 0, wx(5), wy(6));
    session.button(SELECTUP, wx(7), wy(8));
    session.pointer(IDCMP_RAWKEY, RAWKEY_NM_WHEEL_DOWN, 0, wx(7), wy(8));
    EXPECT_EQ(session.finish(), pointerEventBytes({{5, 6, 1}, {5, 6, 9}, {5, 6, 1}, {7, 8, 0}, {7, 8, 16}, {7, 8, 0}}));
}

TEST(PointerInput, OutsideTheVisibleAreaNothingIsSent) {
    InputSession session;
    ClientContext *context = session.context();
    showWhole(&context->display);
    context->display.viewX = 100;  // scrolled
    context->display.viewY = 50;
    context->display.framebuffer.width = 1000;
    context->display.framebuffer.height = 800;
    session.move(wx(3), wy(4));
    session.move(wx(-1), wy(4));   // left border
    session.move(wx(3), wy(-1));   // toolbar
    session.move(wx(640), wy(4));  // right border
    session.move(wx(3), wy(480));  // bottom border
    EXPECT_EQ(context->display.cursor.x, 103);  // the cursor follows the last one sent
    EXPECT_EQ(context->display.cursor.y, 54);
    EXPECT_EQ(session.finish(), pointerEventBytes({{103, 54, 0}}));
}

// Over the borders or the toolbar the system pointer shows, so the cursor
// that stands for the pointer goes; back over the view it follows again.
// Watching only, it is the server's pointer and stays.
TEST(PointerInput, TheCursorGoesWhileThePointerIsOutsideTheView) {
    for (const bool viewOnly : {false, true}) {
        SCOPED_TRACE(viewOnly ? "view only" : "in control");
        InputSession session;
        ClientContext *context = session.context();
        showWhole(&context->display);
        context->userInput.settings.viewOnly = viewOnly ? 1 : 0;
        session.move(wx(3), wy(4));
        EXPECT_EQ(context->display.cursor.away, 0);
        session.move(wx(3), wy(-1));  // toolbar
        EXPECT_EQ(context->display.cursor.away, viewOnly ? 0 : 1);
        session.move(wx(640), wy(4));  // right border
        EXPECT_EQ(context->display.cursor.away, viewOnly ? 0 : 1);
        session.move(wx(5), wy(6));
        EXPECT_EQ(context->display.cursor.away, 0);
        if (!viewOnly) {
            EXPECT_EQ(context->display.cursor.x, 5);
            EXPECT_EQ(context->display.cursor.y, 6);
        }
        (void)session.finish();
    }
}

TEST(PointerInput, ScaledPointGoesThroughTheScale) {
    InputSession session;
    Display &display = session.context()->display;
    display.framebuffer.width = 1600;
    display.framebuffer.height = 1200;
    display.scale = 1;
    display.marginLeft = kLeft;
    display.marginTop = kTop;
    display.viewWidth = 800;
    display.viewHeight = 600;
    session.move(wx(399), wy(299));
    session.move(wx(799), wy(599));
    EXPECT_EQ(session.finish(), pointerEventBytes({{798, 598, 0}, {1598, 1198, 0}}));
}

struct MapCase {
    const char *name;
    bool scale;
    LONG viewX, viewY, viewWidth, viewHeight;
    LONG x, y;  // window point
    bool inside;
    LONG fx, fy;
};

TEST(MapPointer, WindowPointToFramebuffer) {
    // Framebuffer 320 x 200; the visible area starts at (kLeft, kTop).
    const std::vector<MapCase> cases = {
        {"unscaled top left", false, 0, 0, 320, 200, kLeft, kTop, true, 0, 0},
        {"unscaled, scrolled", false, 20, 10, 100, 50, kLeft + 99, kTop + 49, true, 119, 59},
        {"left of the area clamps to 0", false, 20, 10, 100, 50, kLeft - 30, kTop, false, 0, 10},
        {"past the framebuffer clamps to its last pixel", false, 250, 150, 70, 50, kLeft + 200, kTop + 100, false,
         319, 199},
        {"scaled down by 2", true, 0, 0, 160, 100, kLeft + 159, kTop + 99, true, 318, 198},
        {"scaled up by 2, left of the area", true, 0, 0, 640, 400, kLeft - 3, kTop + 1, false, 0, 0},
        {"scaled up, truncated", true, 0, 0, 640, 400, kLeft + 3, kTop + 3, true, 1, 1},
        {"scaled, empty area", true, 0, 0, 0, 0, kLeft + 5, kTop + 5, false, 0, 0},
    };
    for (const MapCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto context = makeClientContext();
        Display &display = context->display;
        display.framebuffer.width = 320;
        display.framebuffer.height = 200;
        display.scale = c.scale ? 1 : 0;
        display.viewX = c.viewX;
        display.viewY = c.viewY;
        display.viewWidth = c.viewWidth;
        display.viewHeight = c.viewHeight;
        display.marginLeft = kLeft;
        display.marginTop = kTop;
        LONG fx = -1, fy = -1;
        EXPECT_EQ(mapPointer(&context->display, c.x, c.y, &fx, &fy), c.inside);
        EXPECT_EQ(fx, c.fx);
        EXPECT_EQ(fy, c.fy);
    }
}

TEST(PointerInput, ViewOnlySendsNothing) {
    InputSession session;
    ClientContext *context = session.context();
    showWhole(&context->display);
    context->userInput.settings.viewOnly = 1;
    session.move(wx(1), wy(1));
    session.button(SELECTDOWN, wx(1), wy(1));
    session.type(0x20, 0);
    session.type(0x60, 0x0001);
    EXPECT_EQ(session.finish(), std::vector<UBYTE>{});
}

TEST(InputQueue, EventsBeyondThirtyTwoAreLost) {
    InputSession session;
    showWhole(&session.context()->display);
    session.setFlushing(false);
    std::vector<PointerEventSent> expected;
    for (WORD i = 0; i < 33; ++i) {
        session.move(wx(i), wy(0));
        if (i < 32) expected.push_back({static_cast<ULONG>(i), 0, 0});
    }
    EXPECT_EQ(flushInput(&session.context()->userInput, session.context(), &session.context()->display), 1);
    // The queue takes events again once flushed, and from where it stands.
    session.setFlushing(true);
    session.type(0x44, 0);  // Return, the same in every layout
    std::vector<UBYTE> bytes = pointerEventBytes(expected);
    const std::vector<UBYTE> keys = keyEventBytes({{0xFF0D, true}, {0xFF0D, false}});
    bytes.insert(bytes.end(), keys.begin(), keys.end());
    EXPECT_EQ(session.finish(), bytes);
}

TEST(InputQueue, ClassifyReportsWhatIsQueued) {
    auto context = makeClientContext();
    InputState *input = &context->userInput;
    clearInput(input);
    IntuiMessage message = {};
    message.Class = IDCMP_NEWSIZE;
    EXPECT_FALSE(classifyInput(input, context.get(), &message));
    message.Class = IDCMP_MOUSEMOVE;
    EXPECT_TRUE(classifyInput(input, context.get(), &message));
    QueuedInput event;
    EXPECT_TRUE(takeInputEvent(&input->queue, &event));
    EXPECT_FALSE(takeInputEvent(&input->queue, &event));
    // clearInput also forgets held buttons.
    message.Class = IDCMP_MOUSEBUTTONS;
    message.Code = MENUDOWN;
    EXPECT_TRUE(classifyInput(input, context.get(), &message));
    clearInput(input);
    message.Class = IDCMP_MOUSEMOVE;
    EXPECT_TRUE(classifyInput(input, context.get(), &message));
    EXPECT_TRUE(takeInputEvent(&input->queue, &event));
    EXPECT_EQ(event.buttonMask, 0u);
}

}  // namespace
