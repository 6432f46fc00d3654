// Windows on the headless host, driven the way a user would drive them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/host/host.h"
#include "platform/intuition.h"
#include "platform/intuition_private.h"

class HeadlessIntuition : public ::testing::Test {
protected:
    void SetUp() override {
        setHostForTesting(&headlessHost());
        port = CreateMsgPort();
        ASSERT_NE(port, nullptr);
    }
    void TearDown() override {
        for (Window *window : windows) CloseWindow(window);
        while (Message *message = GetMsg(port)) ReplyMsg(message);
        DeleteMsgPort(port);
        host().pumpEvents();
        setHostForTesting(nullptr);
    }

    // A window on the shared port, reporting what a viewer window asks for.
    Window *open(const char *title, LONG left, LONG top, LONG innerWidth, LONG innerHeight, ULONG flags,
                 Screen *screen = nullptr) {
        const TagItem tags[] = {{WA_Left, static_cast<uintptr_t>(left)},
                                {WA_Top, static_cast<uintptr_t>(top)},
                                {WA_InnerWidth, static_cast<uintptr_t>(innerWidth)},
                                {WA_InnerHeight, static_cast<uintptr_t>(innerHeight)},
                                {WA_Title, reinterpret_cast<uintptr_t>(title)},
                                {WA_Flags, flags},
                                {WA_UserPort, reinterpret_cast<uintptr_t>(port)},
                                {screen != nullptr ? WA_CustomScreen : TAG_IGNORE, reinterpret_cast<uintptr_t>(screen)},
                                {WA_IDCMP, 0x0480067FUL | IDCMP_CLOSEWINDOW | IDCMP_ACTIVEWINDOW |
                                               IDCMP_INACTIVEWINDOW | IDCMP_CHANGEWINDOW},
                                {TAG_DONE, 0}};
        Window *window = OpenWindowTagList(nullptr, tags);
        if (window != nullptr) windows.push_back(window);
        return window;
    }

    void close(Window *window) {
        CloseWindow(window);
        windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    }

    static HostWindow *hostOf(Window *window) { return recordOf(window)->host; }

    // Every message waiting now, replied.
    struct Seen {
        ULONG Class;
        UWORD Code, Qualifier;
        WORD MouseX, MouseY;
        Window *window;
        APTR address;
    };
    std::vector<Seen> drain(ULONG ignore = IDCMP_ACTIVEWINDOW | IDCMP_INACTIVEWINDOW | IDCMP_CHANGEWINDOW) {
        host().pumpEvents();
        std::vector<Seen> seen;
        while (auto *message = reinterpret_cast<IntuiMessage *>(GetMsg(port))) {
            if ((message->Class & ignore) == 0) {
                seen.push_back({message->Class, message->Code, message->Qualifier, message->MouseX, message->MouseY,
                                message->IDCMPWindow, message->IAddress});
            }
            ReplyMsg(&message->ExecMessage);
        }
        return seen;
    }

    MsgPort *port = nullptr;
    std::vector<Window *> windows;
};
