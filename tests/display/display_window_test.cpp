#include <gtest/gtest.h>

#include "display/scroll_bars.h"
#include "shell/session_display.h"
#include "display/toolbar.h"
#include "display/viewport.h"
#include "display_fixture.h"
#include "shell/display_hooks.h"

namespace {

class WindowDisplay : public SessionDisplayTest {
protected:
    void SetUp() override {
        SessionDisplayTest::SetUp();
        context->viewer.displayKind = kDisplayWindow;
    }

    void deliverSizeReports() {
        while (auto *m = reinterpret_cast<IntuiMessage *>(GetMsg(port))) {
            if (m->Class == IDCMP_NEWSIZE) {
                EXPECT_EQ(handleDisplayMessage(&display(), m), 1);
            }
            ReplyMsg(&m->ExecMessage);
        }
    }

    LONG scrollerValue(Object *scroller, ULONG attribute) {
        IPTR value = 0;
        EXPECT_TRUE(GetAttr(attribute, scroller, &value));
        return static_cast<LONG>(value);
    }

    LONG fullHeight() const {
        return LONG(context->display.framebuffer.height) + context->display.marginTop +
               context->display.marginBottom;
    }
};

TEST_F(WindowDisplay, OpensCentredAtTheFramebuffersSize) {
    allocate(320, 200);
    ASSERT_TRUE(openWindow());
    const Window *window = display().window;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(display().kind, LONG(kDisplayKindWindow));
    EXPECT_EQ(display().rastPort, window->RPort);
    EXPECT_EQ(display().viewWidth, 320);
    EXPECT_EQ(display().viewHeight, 200);
    EXPECT_EQ(display().marginLeft, window->BorderLeft);
    EXPECT_EQ(display().marginTop, window->BorderTop);
    // Centred by the screen's window borders: 4 and 4 across; down, the
    // title bar (its font's height and 3) and 2.
    const Screen *screen = window->WScreen;
    EXPECT_EQ(window->LeftEdge, (1024 - (320 + 8)) / 2);
    EXPECT_EQ(window->TopEdge, (768 - (200 + screen->WBorTop + screen->Font->ta_YSize + 1 + 2)) / 2);
    EXPECT_EQ(window->UserPort, port);
    EXPECT_EQ(window->IDCMPFlags, 0x0488067BUL);
    EXPECT_EQ(shown(display().marginLeft + 17, display().marginTop + 33), patternAt(17, 33, 0));
    ASSERT_NE(display().scrollers, nullptr);
    EXPECT_EQ(display().scrollers->count, 6);
}

TEST_F(WindowDisplay, ClosingKeepsTheBoxForTheNextOpening) {
    allocate(320, 200);
    display().savedLeft = 40;
    display().savedTop = 30;
    ASSERT_TRUE(openWindow());
    EXPECT_EQ(display().window->LeftEdge, 40);
    EXPECT_EQ(display().window->TopEdge, 30);
    Window *window = display().window;
    ChangeWindowBox(window, 100, 60, window->Width - 50, window->Height - 20);
    deliverSizeReports();
    closeDisplay(&display());
    EXPECT_EQ(display().window, nullptr);
    EXPECT_EQ(display().kind, LONG(kDisplayClosed));
    LONG left, top, width, height;
    getWindowBox(&display(), &left, &top, &width, &height);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(top, 60);
    EXPECT_EQ(width, 270);
    EXPECT_EQ(height, 180);
    closeDisplay(&display());  // closing twice is harmless
}

TEST_F(WindowDisplay, IconifyThenUniconifyRestoresTheWindow) {
    allocate(320, 200);
    ASSERT_EQ(openSessionDisplay(context.get()), 1);
    Window *window = display().window;
    ChangeWindowBox(window, 120, 90, window->Width - 60, window->Height - 40);
    deliverSizeReports();

    ASSERT_EQ(iconify(context.get()), 1);
    EXPECT_NE(context->appIcon, nullptr);
    EXPECT_EQ(display().window, nullptr);
    EXPECT_EQ(iconify(context.get()), kStatusNoMemory);  // one AppIcon at a time

    ASSERT_EQ(uniconify(context.get()), 1);
    EXPECT_EQ(context->appIcon, nullptr);
    ASSERT_NE(display().window, nullptr);
    EXPECT_EQ(display().window->LeftEdge, 120);
    EXPECT_EQ(display().window->TopEdge, 90);
    EXPECT_EQ(display().viewWidth, 260);
    EXPECT_EQ(display().viewHeight, 160);
    EXPECT_EQ(uniconify(context.get()), 1);  // nothing to do
}

TEST_F(WindowDisplay, ToolbarKeepsTheWindowAtLeastItsWidth) {
    allocate(200, 150);
    ASSERT_TRUE(openWindow(false, true));
    const LONG horizontal = display().marginLeft + display().marginRight;
    EXPECT_EQ(display().marginTop, display().window->BorderTop + toolbarHeight());
    EXPECT_EQ(display().window->MinWidth, toolbarWidth() + horizontal);
    EXPECT_EQ(display().window->Width, toolbarWidth() + horizontal);
    resizeToConfigured(&display(), 100, 100);
    deliverSizeReports();
    EXPECT_EQ(display().window->Width, toolbarWidth() + horizontal);
    EXPECT_EQ(display().viewHeight, 100);
}

// Switching the toolbar off takes its strip from the top margin; a window that
// showed the whole framebuffer shrinks by as much, and grows back with it.
TEST_F(WindowDisplay, TogglingTheToolbarResizesAWindowShowingEverything) {
    allocate(400, 300);
    ASSERT_TRUE(openWindow(false, true));
    const LONG withToolbar = display().window->Height;
    EXPECT_EQ(withToolbar, fullHeight());
    ULONG error = 0;
    ASSERT_TRUE(reconfigureDisplay(&display(), false, false, false, -1, false, false, INVALID_ID, 24, &error));
    deliverSizeReports();
    EXPECT_EQ(display().window->Height, withToolbar - toolbarHeight());
    EXPECT_EQ(display().viewHeight, 300);
    EXPECT_EQ(display().renderMode, LONG(kRenderDirect));
    ASSERT_TRUE(reconfigureDisplay(&display(), false, false, false, -1, true, false, INVALID_ID, 24, &error));
    deliverSizeReports();
    EXPECT_EQ(display().window->Height, withToolbar);
    EXPECT_EQ(display().viewHeight, 300);
}

// Scaling keeps the window's size: no new size is reported, so the display is
// brought up to date at once.
TEST_F(WindowDisplay, ReconfiguringWithoutANewSizeStillRedraws) {
    allocate(400, 300);
    display().savedWidth = 200;
    display().savedHeight = 150;
    ASSERT_TRUE(openWindow(true, true));
    const LONG width = display().window->Width, height = display().window->Height;
    ULONG error = 0;
    ASSERT_TRUE(reconfigureDisplay(&display(), false, true, false, -1, false, false, INVALID_ID, 24, &error));
    deliverSizeReports();
    EXPECT_EQ(display().window->Width, width);
    EXPECT_EQ(display().window->Height, height);
    EXPECT_EQ(display().renderMode, LONG(kRenderScaled));
    EXPECT_EQ(display().marginTop, display().window->BorderTop);
}

// The window box is kept while the display is a screen.
TEST_F(WindowDisplay, ToScreenAndBackKeepsTheWindowBox) {
    allocate(320, 200);
    display().savedLeft = 50;
    display().savedTop = 40;
    ASSERT_TRUE(openWindow());
    ULONG error = 0;
    ASSERT_TRUE(reconfigureDisplay(&display(), true, false, false, -1, false, false, bestMode(), 24, &error));
    EXPECT_EQ(display().kind, LONG(kDisplayKindScreen));
    LONG left, top, width, height;
    getWindowBox(&display(), &left, &top, &width, &height);
    EXPECT_EQ(left, 50);
    EXPECT_EQ(width, 320);
    ASSERT_TRUE(reconfigureDisplay(&display(), false, false, false, -1, false, false, INVALID_ID, 24, &error));
    EXPECT_EQ(display().kind, LONG(kDisplayKindWindow));
    EXPECT_EQ(display().window->LeftEdge, 50);
    EXPECT_EQ(display().window->TopEdge, 40);
}

TEST_F(WindowDisplay, HooksRunAfterOpeningAndBeforeClosing) {
    allocate(64, 48);
    static int opened, closed;
    opened = closed = 0;
    static LONG openResult;
    openResult = 1;
    display().afterOpenHook = [](void *) -> LONG {
        ++opened;
        return openResult;
    };
    display().beforeCloseHook = [](void *) { ++closed; };
    ASSERT_TRUE(openWindow());
    EXPECT_EQ(opened, 1);
    closeDisplay(&display());
    EXPECT_EQ(closed, 1);
    // A hook that fails makes the opening fail, and the display closes again.
    openResult = 0;
    EXPECT_FALSE(openWindow());
    EXPECT_EQ(display().window, nullptr);
    EXPECT_EQ(display().kind, LONG(kDisplayClosed));
    EXPECT_EQ(closed, 2);
}

TEST_F(WindowDisplay, TitlesAndGadgetHelp) {
    allocate(64, 48);
    ASSERT_TRUE(openWindow(false, true));
    setWindowTitle(&display(), "Farsight - host:1 (desk) - 64x48x24");
    Window *window = display().window;
    EXPECT_STREQ(reinterpret_cast<char *>(window->Title), "Farsight - host:1 (desk) - 64x48x24");
    EXPECT_STREQ(reinterpret_cast<char *>(window->ScreenTitle), "Farsight - host:1 (desk) - 64x48x24");

    Gadget *button = nullptr;
    for (Gadget *g = window->FirstGadget; g != nullptr; g = g->NextGadget)
        if (g->UserData != nullptr && button == nullptr) button = g;
    ASSERT_NE(button, nullptr);
    IntuiMessage help = message(IDCMP_GADGETHELP, 0, button);
    EXPECT_EQ(handleDisplayMessage(&display(), &help), 1);
    EXPECT_STREQ(reinterpret_cast<char *>(window->Title), static_cast<char *>(button->UserData));
    EXPECT_EQ(window->ScreenTitle, nullptr);
    help.IAddress = window;
    EXPECT_EQ(handleDisplayMessage(&display(), &help), 1);
    EXPECT_STREQ(reinterpret_cast<char *>(window->Title), display().windowTitle);
    EXPECT_STREQ(reinterpret_cast<char *>(window->ScreenTitle), display().windowTitle);
}

// The protocol engine reaches the display through the hooks the viewer installs.
// The server changes its desktop's size: a side that showed the whole
// framebuffer follows it both ways, one that showed part keeps its size, and
// the scroll bars and the picture follow.
TEST_F(WindowDisplay, DesktopSizeChangeResizesTheWindowAsItWasShown) {
    struct Case {
        LONG savedWidth, savedHeight;  // -1: the framebuffer's
        ULONG newWidth, newHeight;
        LONG viewWidth, viewHeight;    // after the change
    } const cases[] = {
        {-1, -1, 500, 400, 500, 400},   // whole: grows with it
        {-1, -1, 300, 200, 300, 200},   // whole: shrinks with it
        {200, -1, 500, 400, 200, 400},  // part of the width: the width stays
        {200, 150, 300, 200, 200, 150}, // part of both: both stay
        {200, 150, 150, 100, 150, 100}, // the window is now too large: it shrinks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.savedWidth << "x" << c.savedHeight << " -> " << c.newWidth << "x"
                                        << c.newHeight);
        allocate(400, 300);
        display().savedLeft = display().savedTop = -1;
        display().savedWidth = c.savedWidth;
        display().savedHeight = c.savedHeight;
        ASSERT_EQ(openSessionDisplay(context.get()), 1);
        installDisplayHooks(context.get());
        ASSERT_EQ(resizeFramebuffer(context.get(), c.newWidth, c.newHeight), 1);
        fillPattern(5);
        deliverSizeReports();
        EXPECT_EQ(display().viewWidth, c.viewWidth);
        EXPECT_EQ(display().viewHeight, c.viewHeight);
        EXPECT_EQ(display().window->Width, c.viewWidth + display().marginLeft + display().marginRight);
        const ScrollBars *bars = display().scrollers;
        ASSERT_NE(bars, nullptr);
        EXPECT_EQ(scrollerValue(bars->horizontal, PGA_Total), LONG(c.newWidth));
        EXPECT_EQ(scrollerValue(bars->horizontal, PGA_Visible), c.viewWidth);
        EXPECT_EQ(scrollerValue(bars->vertical, PGA_Total), LONG(c.newHeight));
        EXPECT_EQ(scrollerValue(bars->vertical, PGA_Visible), c.viewHeight);
        redrawAll(&display());
        EXPECT_EQ(shown(display().marginLeft + c.viewWidth - 1, display().marginTop + c.viewHeight - 1),
                  patternAt(c.viewWidth - 1, c.viewHeight - 1, 5));
        setDisplayHooks(context.get(), nullptr);
        closeDisplay(&display());
        drainPort();
    }
}

TEST_F(WindowDisplay, ProtocolEngineReachesTheDisplayThroughItsHooks) {
    allocate(320, 200);
    copyString(context->desktopName, "desk", sizeof(context->desktopName));
    ASSERT_EQ(openSessionDisplay(context.get()), 1);
    installDisplayHooks(context.get());
    displayUpdateTitle(context.get());
    EXPECT_STREQ(reinterpret_cast<char *>(display().window->Title),
                 "Farsight - example.org:5900 (desk) - 320x200x24");

    ASSERT_TRUE(allocateFramebuffer(&framebuffer(), framebuffer().format, 300, 180));
    fillPattern(3);
    EXPECT_EQ(displayApplyOptions(context.get()), 1);
    deliverSizeReports();
    EXPECT_EQ(display().viewWidth, 300);
    EXPECT_EQ(display().viewHeight, 180);
    EXPECT_EQ(shown(display().marginLeft + 299, display().marginTop + 179), patternAt(299, 179, 3));
    EXPECT_TRUE(displayChooseRenderMode(context.get(), true, true, true));
    EXPECT_EQ(display().renderMode, LONG(kRenderDirect));
    setDisplayHooks(context.get(), nullptr);
}

}  // namespace
