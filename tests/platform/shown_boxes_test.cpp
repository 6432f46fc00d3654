// What the program draws into a window reaches the host window when it says
// so: the boxes it names, with the rest drawn there meanwhile, in one call;
// nothing of it waits for the next frame, and nothing is given twice.
#include <gtest/gtest.h>

#include <vector>

#include "intuition_fixture.h"
#include "platform/cybergraphics.h"
#include "platform/graphics.h"

namespace {

struct ShowCall {
    HostWindow *window;
    std::vector<HostBox> boxes;
};
std::vector<ShowCall> shows;

const HostOps &showNotingHost() {
    static const HostOps ops = [] {
        HostOps noting = headlessHost();
        static const HostOps headless = headlessHost();
        noting.showBitMap = [](HostWindow *window, const BitMap *bitMap, const HostBox *boxes, int count) {
            shows.push_back({window, std::vector<HostBox>(boxes, boxes + count)});
            headless.showBitMap(window, bitMap, boxes, count);
        };
        return noting;
    }();
    return ops;
}

bool sameBox(const HostBox &a, const HostBox &b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

using ShownBoxes = HeadlessIntuition;

TEST_F(ShownBoxes, NamedBoxesGoToTheHostAtOnceWithTheRestDrawnMeanwhile) {
    setHostForTesting(&showNotingHost());
    Window *window = open("Viewer", 0, 0, 120, 80, WFLG_BORDERLESS);
    ASSERT_NE(window, nullptr);
    RastPort *rastPort = window->RPort;
    host().pumpEvents();
    shows.clear();

    // Drawing of the frame or a gadget: noted on the bitmap.
    SetAPen(rastPort, 1);
    RectFill(rastPort, 100, 70, 103, 72);
    // The renderer's drawing: held, and named when shown.
    holdBitMapDamage(rastPort->BitMap, true);
    FillPixelArray(rastPort, 0, 0, 8, 8, 0x00FF0000);
    FillPixelArray(rastPort, 50, 40, 4, 4, 0x0000FF00);
    holdBitMapDamage(rastPort->BitMap, false);
    // One reaching past the window is cut to it.
    const LONG right = window->Width, bottom = window->Height;
    const DamageBox named[] = {{0, 0, 8, 8}, {50, 40, 4, 4}, {right - 2, bottom - 2, 10, 10}};
    showRastPortBoxes(rastPort, named, 3);

    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].window, hostOf(window));
    const HostBox wanted[] = {{0, 0, 8, 8}, {50, 40, 4, 4}, {right - 2, bottom - 2, 2, 2}, {100, 70, 4, 3}};
    ASSERT_EQ(shows[0].boxes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(sameBox(shows[0].boxes[i], wanted[i])) << i;

    // Shown once: the next frame has nothing to give.
    shows.clear();
    host().pumpEvents();
    EXPECT_TRUE(shows.empty());

    // A rastport of no window shows nothing, and keeps the window's damage.
    RectFill(rastPort, 1, 1, 2, 2);
    RastPort stray;
    InitRastPort(&stray);
    showRastPortBoxes(&stray, named, 1);
    EXPECT_TRUE(shows.empty());
    host().pumpEvents();
    ASSERT_EQ(shows.size(), 1u);
    ASSERT_EQ(shows[0].boxes.size(), 1u);
    EXPECT_TRUE(sameBox(shows[0].boxes[0], HostBox{1, 1, 2, 2}));
}

}  // namespace
