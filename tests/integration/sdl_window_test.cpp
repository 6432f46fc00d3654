// A window of ours on a real X server through the SDL host: what it shows is
// read back with xwd, and input sent with xdotool comes back as IDCMP messages.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <csignal>
#include <fstream>

#include "platform/clipboard_device.h"
#include "platform/cybergraphics.h"
#include "platform/host/host.h"
#include "platform/intuition.h"
#include "support/sdl_host_fixture.h"
#include "support/test_directory.h"
#include "support/xwd_screen.h"

extern char **environ;

namespace {

// xclip owning the selection ("clipboard" or "primary") with text, in the
// foreground so that it can be stopped by its pid.
pid_t offerClipboard(const std::string &file, const std::string &text, const char *selection = "clipboard") {
    std::ofstream(file) << text;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, file.c_str(), O_RDONLY, 0);
    const char *argv[] = {"xclip", "-quiet", "-selection", selection, nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char **>(argv), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stopProcess(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

ULONG countChange(Hook *hook, APTR, APTR) {
    ++*static_cast<int *>(hook->h_Data);
    return 0;
}

using SdlWindow = SdlHostTest;

TEST_F(SdlWindow, ShowsWhatIsDrawnAndReportsClicksAndKeys) {
    const TagItem tags[] = {{WA_Left, 50},
                            {WA_Top, 40},
                            {WA_InnerWidth, 200},
                            {WA_InnerHeight, 100},
                            {WA_Title, reinterpret_cast<uintptr_t>("Farsight test")},
                            {WA_Flags, WFLG_DRAGBAR | WFLG_CLOSEGADGET | WFLG_DEPTHGADGET | WFLG_ACTIVATE | WFLG_RMBTRAP},
                            {WA_IDCMP, IDCMP_RAWKEY | IDCMP_MOUSEBUTTONS | IDCMP_CLOSEWINDOW},
                            {WA_UserPort, reinterpret_cast<uintptr_t>(port)},
                            {TAG_DONE, 0}};
    window = OpenWindowTagList(nullptr, tags);
    ASSERT_NE(window, nullptr);
    const int left = window->BorderLeft, top = window->BorderTop;
    FillPixelArray(window->RPort, static_cast<UWORD>(left), static_cast<UWORD>(top), 200, 100, 0x00336699);
    FillPixelArray(window->RPort, static_cast<UWORD>(left + 10), static_cast<UWORD>(top + 10), 5, 5, 0x00FF8000);

    ScreenImage screen;
    const bool shown = pumpUntil([&] {
        screen = dumpScreen(xvfb.display());
        return screen.ok() && screen.at(50 + left + 100, 40 + top + 50) == 0x336699;
    });
    ASSERT_TRUE(shown) << screen.error;
    keepScreenshot(xvfb.display(), "sdl-window.png");
    EXPECT_EQ(screen.at(50 + left, 40 + top), 0x336699u);
    EXPECT_EQ(screen.at(50 + left + 199, 40 + top + 99), 0x336699u);
    EXPECT_EQ(screen.at(50 + left + 12, 40 + top + 12), 0xFF8000u);
    EXPECT_NE(screen.at(50 + left + 200, 40 + top + 50), 0x336699u);  // the right border, ours
    EXPECT_NE(screen.at(49, 39), 0x336699u);                         // outside the window

    // A click inside, then a key ('a' is raw key 0x20 by its place).
    const std::string x = std::to_string(50 + left + 20), y = std::to_string(40 + top + 30);
    ASSERT_EQ(runCommand({"xdotool", "mousemove", "--sync", x, y, "click", "1"}), 0);
    ASSERT_EQ(runCommand({"xdotool", "key", "a"}), 0);

    struct Seen {
        ULONG Class;
        UWORD Code;
        WORD MouseX, MouseY;
        Window *window;
    };
    std::vector<Seen> seen;
    const bool arrived = pumpUntil([&] {
        while (auto *message = reinterpret_cast<IntuiMessage *>(GetMsg(port))) {
            seen.push_back({message->Class, message->Code, message->MouseX, message->MouseY, message->IDCMPWindow});
            ReplyMsg(&message->ExecMessage);
        }
        return seen.size() >= 4;
    });
    ASSERT_TRUE(arrived) << seen.size() << " messages";
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].Class, IDCMP_MOUSEBUTTONS);
    EXPECT_EQ(seen[0].Code, SELECTDOWN);
    EXPECT_EQ(seen[0].MouseX, left + 20);
    EXPECT_EQ(seen[0].MouseY, top + 30);
    EXPECT_EQ(seen[1].Code, SELECTUP);
    EXPECT_EQ(seen[2].Class, IDCMP_RAWKEY);
    EXPECT_EQ(seen[2].Code, 0x20);
    EXPECT_EQ(seen[3].Code, 0x20 | IECODE_UP_PREFIX);
    for (const Seen &message : seen) EXPECT_EQ(message.window, window);
}

// Another program's clipboard text is noticed (once per change) and read;
// our own setting is not reported back.
TEST_F(SdlWindow, ClipboardChangesByOtherProgramsAreNoticed) {
    IOClipReq *request = reinterpret_cast<IOClipReq *>(CreateIORequest(port, sizeof(IOClipReq)));
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(OpenDevice("clipboard.device", PRIMARY_CLIP, reinterpret_cast<IORequest *>(request), 0), 0);
    int changes = 0;
    Hook hook{};
    hook.h_Entry = countChange;
    hook.h_Data = &changes;
    request->io_Command = CBD_CHANGEHOOK;
    request->io_Data = reinterpret_cast<STRPTR>(&hook);
    request->io_Length = 1;
    ASSERT_EQ(DoIO(reinterpret_cast<IORequest *>(request)), 0);

    const std::string folder = makeTestDirectory("farsight-clip");
    const std::string file = folder + "/text";
    pid_t xclip = offerClipboard(file, "from another program");
    ASSERT_GT(xclip, 0);
    EXPECT_TRUE(pumpUntil([&] { return changes >= 1; }));
    EXPECT_EQ(changes, 1);
    char *text = host().getClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "from another program");
    std::free(text);

    ASSERT_TRUE(host().setClipboardText("ours"));
    // Setting asks the X server who owns the selection now, so the notice of
    // our own change is already queued: one pump handles it.
    host().pumpEvents();
    EXPECT_EQ(changes, 1);
    stopProcess(xclip);
    xclip = offerClipboard(file, "again");
    ASSERT_GT(xclip, 0);
    EXPECT_TRUE(pumpUntil([&] { return changes >= 2; }));
    EXPECT_EQ(changes, 2);
    stopProcess(xclip);

    request->io_Length = 0;
    (void)DoIO(reinterpret_cast<IORequest *>(request));
    CloseDevice(reinterpret_cast<IORequest *>(request));
    DeleteIORequest(reinterpret_cast<IORequest *>(request));
    removeTestDirectory(folder);
}

// Followed, another program's new selection is noticed once and is the clip;
// the same text selected again is no change, and our own setting is not
// reported back.
TEST_F(SdlWindow, PrimarySelectionChangesByOtherProgramsAreNoticedOncePerText) {
    ASSERT_NE(host().getPrimarySelectionText, nullptr);
    IOClipReq *request = reinterpret_cast<IOClipReq *>(CreateIORequest(port, sizeof(IOClipReq)));
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(OpenDevice("clipboard.device", PRIMARY_CLIP, reinterpret_cast<IORequest *>(request), 0), 0);
    int changes = 0;
    Hook hook{};
    hook.h_Entry = countChange;
    hook.h_Data = &changes;
    const auto command = [&](UWORD code, APTR data, ULONG length) {
        request->io_Command = code;
        request->io_Data = static_cast<STRPTR>(data);
        request->io_Length = length;
        return DoIO(reinterpret_cast<IORequest *>(request));
    };
    ASSERT_EQ(command(CBD_CHANGEHOOK, &hook, 1), 0);
    ASSERT_EQ(command(CBD_HOSTPRIMARY, nullptr, 1), 0);

    const std::string folder = makeTestDirectory("farsight-clip");
    const std::string file = folder + "/text";
    pid_t xclip = offerClipboard(file, "selected elsewhere", "primary");
    ASSERT_GT(xclip, 0);
    EXPECT_TRUE(pumpUntil([&] { return changes >= 1; }));
    EXPECT_EQ(changes, 1);
    UBYTE clip[64] = {};
    request->io_Offset = 0;
    ASSERT_EQ(command(CMD_READ, clip, sizeof clip), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(clip + 20), 18), "selected elsewhere");
    while (command(CMD_READ, clip, sizeof clip) == 0 && request->io_Actual > 0) {
    }

    // A new owner with the same text (a selection dragged over again) is no
    // change. Once another client reads it from the new owner, the notice is
    // on its way to us; our own read of it has it queued, one pump handles it.
    stopProcess(xclip);
    xclip = offerClipboard(file, "selected elsewhere", "primary");
    ASSERT_GT(xclip, 0);
    const auto heldByTheNewOwner = [] {
        FILE *reader = popen("xclip -o -selection primary 2>/dev/null", "r");
        if (reader == nullptr) return false;
        char seen[64] = {};
        const size_t length = std::fread(seen, 1, sizeof seen - 1, reader);
        return pclose(reader) == 0 && std::string(seen, length) == "selected elsewhere";
    };
    EXPECT_TRUE(pumpUntil(heldByTheNewOwner));
    std::free(host().getPrimarySelectionText());
    host().pumpEvents();
    EXPECT_EQ(changes, 1);
    stopProcess(xclip);
    xclip = offerClipboard(file, "selected anew", "primary");
    ASSERT_GT(xclip, 0);
    EXPECT_TRUE(pumpUntil([&] { return changes >= 2; }));
    EXPECT_EQ(changes, 2);

    ASSERT_TRUE(host().setPrimarySelectionText("ours"));
    host().pumpEvents();
    EXPECT_EQ(changes, 2);
    char *text = host().getPrimarySelectionText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ours");
    std::free(text);
    stopProcess(xclip);

    (void)command(CBD_HOSTPRIMARY, nullptr, 0);
    (void)command(CBD_CHANGEHOOK, &hook, 0);
    CloseDevice(reinterpret_cast<IORequest *>(request));
    DeleteIORequest(reinterpret_cast<IORequest *>(request));
    removeTestDirectory(folder);
}

}  // namespace
