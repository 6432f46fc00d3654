// EasyRequest on a real X server through the SDL host: the requester shows
// as a window of ours, and a click or a key sent with xdotool answers it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/asl.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/intuition_private.h"
#include "support/sdl_host_fixture.h"
#include "support/test_directory.h"
#include "support/xwd_screen.h"

namespace {

// A place on the display and the colour our window has there.
struct Point {
    int x, y;
    ULONG colour;
};

class SdlRequester : public SdlHostTest {
protected:
    void SetUp() override {
        SdlHostTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setRequesterHookForTesting(
            [](Window *requester, void *self) { static_cast<SdlRequester *>(self)->opened(requester); }, this);
    }
    void TearDown() override {
        if (user.joinable()) user.join();
        setRequesterHookForTesting(nullptr, nullptr);
        SdlHostTest::TearDown();
    }

    // The requester is up: what it should show is taken from its picture here;
    // the user, another thread, waits until the screen shows it, then acts.
    void opened(Window *requester) {
        const int left = requester->LeftEdge, top = requester->TopEdge;
        const BitMap *picture = requester->RPort->BitMap;
        std::vector<Point> expected;
        for (Gadget *gadget = requester->FirstGadget; gadget != nullptr; gadget = gadget->NextGadget) {
            if (gadget->Width == 0) continue;
            buttons.push_back(
                {left + gadget->LeftEdge + gadget->Width / 2, top + gadget->TopEdge + gadget->Height / 2, 0});
            gadgetCorners.push_back({left + gadget->LeftEdge, top + gadget->TopEdge, 0});
            expected.push_back({left + gadget->LeftEdge, top + gadget->TopEdge,
                                bitMapColour(picture, gadget->LeftEdge, gadget->TopEdge)});
        }
        for (const auto &[x, y] : {std::pair{2, 2}, std::pair{requester->Width / 2, requester->BorderTop + 3},
                                   std::pair{requester->Width - 3, requester->Height - 3}}) {
            expected.push_back({left + x, top + y, bitMapColour(picture, x, y)});
        }
        rowHeight = requester->WScreen->RastPort.Font->tf_YSize + 1;
        const std::vector<std::string> act = action(buttons);
        const std::string shot = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png";
        user = std::thread([this, expected, act, shot] {
            for (int tries = 0; tries < 200 && !seen; ++tries) {
                const ScreenImage screen = dumpScreen(xvfb.display());
                if (!screen.ok()) continue;
                seen = true;
                for (const Point &point : expected) seen = seen && screen.at(point.x, point.y) == point.colour;
            }
            keepScreenshot(xvfb.display(), shot);
            acted = runCommand(act) == 0;
        });
    }

    LONG ask(const char *gadgets) {
        const EasyStruct easy{sizeof(EasyStruct), 0, "Write configuration message...", "The \"%s\" file already exists",
                              gadgets};
        const void *args[] = {"Office.info"};
        return EasyRequestArgs(nullptr, &easy, nullptr, args);
    }

    std::vector<Point> buttons;  // the middle of each gadget, on the display
    std::vector<Point> gadgetCorners;
    int rowHeight = 0;
    std::function<std::vector<std::string>(const std::vector<Point> &)> action;
    std::thread user;
    bool seen = false, acted = false;
};

TEST_F(SdlRequester, AClickOnAButtonAnswersWithIt) {
    action = [](const std::vector<Point> &at) {
        return std::vector<std::string>{
            "xdotool", "mousemove", "--sync", std::to_string(at[0].x), std::to_string(at[0].y), "click", "1"};
    };
    EXPECT_EQ(ask("Overwrite|Cancel"), 1);
    user.join();
    EXPECT_TRUE(seen) << "the requester never showed";
    EXPECT_TRUE(acted);
    ASSERT_EQ(buttons.size(), 2u);
}

TEST_F(SdlRequester, AButtonsFirstLetterAnswersWithIt) {
    action = [](const std::vector<Point> &at) {
        // The pointer over the requester, where the keys go without a window manager.
        return std::vector<std::string>{
            "xdotool", "mousemove", "--sync", std::to_string(at[1].x), std::to_string(at[1].y - 30), "key", "m"};
    };
    EXPECT_EQ(ask("Overwrite|Merge|Cancel"), 2);
    user.join();
    EXPECT_TRUE(seen) << "the requester never showed";
    EXPECT_TRUE(acted);
}

// The file requester's list under X: an icon chosen with a double-click is
// the answer, in the drawer shown.
TEST_F(SdlRequester, AFileChosenTwiceInTheListIsTheAnswer) {
    const std::string folder = makeTestDirectory("requester-sdl");
    for (const char *name : {"Home.info", "Office.info", "readme.txt"}) std::ofstream(folder + "/" + name) << "x";
    auto *file = static_cast<FileRequester *>(AllocAslRequest(ASL_FileRequest, nullptr));
    ASSERT_NE(file, nullptr);
    action = [this](const std::vector<Point> &) {
        const Point &list = gadgetCorners.at(0);
        return std::vector<std::string>{"xdotool",
                                        "mousemove",
                                        "--sync",
                                        std::to_string(list.x + 20),
                                        std::to_string(list.y + 2 + rowHeight + rowHeight / 2),
                                        "click",
                                        "--repeat",
                                        "2",
                                        "1"};
    };
    const TagItem tags[] = {{ASLFR_InitialDrawer, reinterpret_cast<IPTR>(folder.c_str())},
                            {ASLFR_InitialPattern, reinterpret_cast<IPTR>("#?.info")},
                            {ASLFR_TitleText, reinterpret_cast<IPTR>("Save current configuration")},
                            {TAG_DONE, 0}};
    SetIoErr(99);
    EXPECT_TRUE(AslRequest(file, tags));
    EXPECT_EQ(IoErr(), 0);
    EXPECT_EQ(std::string(file->fr_Drawer), folder);
    EXPECT_EQ(std::string(file->fr_File), "Office.info");
    user.join();
    EXPECT_TRUE(seen) << "the requester never showed";
    FreeAslRequest(file);
    removeTestDirectory(folder);
}

}  // namespace
