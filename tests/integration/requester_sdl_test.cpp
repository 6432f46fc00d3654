// EasyRequest on a real X server through the SDL host: the requester shows
// as a window of ours, and a click or a key sent with xdotool answers it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/asl.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host/host.h"
#include "platform/intuition.h"
#include "platform/intuition_private.h"
#include "support/test_directory.h"
#include "support/x11vnc_server.h"
#include "support/xwd_screen.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char **environ;

namespace {

int run(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A place on the display and the colour our window has there.
struct Point {
    int x, y;
    ULONG colour;
};

class SdlRequester : public ::testing::Test {
protected:
    void SetUp() override {
        const char *outer = std::getenv("DISPLAY");
        hadDisplay = outer != nullptr;
        if (hadDisplay) display = outer;
        if (!xvfb.startDisplay("800x600")) GTEST_SKIP() << xvfb.error();
        setenv("DISPLAY", xvfb.display().c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();  // SDL's X and D-Bus libraries leave a little behind when it quits
#endif
        const HostOps *sdl = sdlHost();
        ASSERT_NE(sdl, nullptr) << "SDL cannot open " << xvfb.display();
        setHostForTesting(sdl);
        setRequesterHookForTesting(
            [](Window *requester, void *self) { static_cast<SdlRequester *>(self)->opened(requester); }, this);
    }
    void TearDown() override {
        if (user.joinable()) user.join();
        setRequesterHookForTesting(nullptr, nullptr);
        if (host().pumpEvents != nullptr) host().pumpEvents();
        setHostForTesting(nullptr);
        sdlHostStop();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        if (hadDisplay) {
            setenv("DISPLAY", display.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        xvfb.stop();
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
        user = std::thread([this, expected, act] {
            for (int tries = 0; tries < 200 && !seen; ++tries) {
                const ScreenImage screen = dumpScreen(xvfb.display());
                if (!screen.ok()) continue;
                seen = true;
                for (const Point &point : expected) seen = seen && screen.at(point.x, point.y) == point.colour;
            }
            if (const char *directory = std::getenv("FARSIGHT_ARTIFACTS"); directory != nullptr && *directory) {
                (void)std::system(("xwd -root -silent -display " + xvfb.display() + " | convert xwd:- '" + directory +
                                   "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png'")
                                      .c_str());
            }
            acted = run(act) == 0;
        });
    }

    LONG ask(const char *gadgets) {
        const EasyStruct easy{sizeof(EasyStruct), 0, "Write configuration message...", "The \"%s\" file already exists",
                              gadgets};
        const void *args[] = {"Office.info"};
        return EasyRequestArgs(nullptr, &easy, nullptr, args);
    }

    X11vncServer xvfb;  // only its X server
    bool hadDisplay = false;
    std::string display;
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
