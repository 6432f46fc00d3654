// Windows of ours on a real X server (Xvfb) through the SDL host: the
// fixture starts the server and the host, and the helpers wait on the X
// connection for what the test expects.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/exec.h"
#include "platform/host/host.h"
#include "platform/intuition.h"
#include "support/x11vnc_server.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// A command found on PATH (xdotool, say), waited for; its exit status or -1.
inline int runCommand(const std::vector<std::string> &args) {
    extern char **environ;
    std::vector<char *> argv;
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With FARSIGHT_ARTIFACTS=DIR, the screen as a user saw it is kept as a PNG there.
inline void keepScreenshot(const std::string &display, const std::string &name) {
    const char *directory = std::getenv("FARSIGHT_ARTIFACTS");
    if (directory == nullptr || directory[0] == '\0') return;
    const std::string command = "xwd -root -silent -display " + display + " | convert xwd:- '" +
                                std::string(directory) + "/" + name + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not keep " << name;
}

// Pumps the host until the predicate holds or the host has been quiet for a
// long while: waits on the X connection, never on a clock alone.
template <typename Predicate>
bool pumpUntil(Predicate done) {
    for (int quiet = 0; quiet < 100;) {
        host().pumpEvents();
        if (done()) return true;
        pollfd events{host().eventDescriptor(), POLLIN, 0};
        if (host().eventsQueued()) continue;
        if (poll(&events, 1, 100) == 0) ++quiet;
    }
    return false;
}

class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char *outer = std::getenv("DISPLAY");
        hadDisplay = outer != nullptr;
        if (hadDisplay) display = outer;
        if (!xvfb.startDisplay("640x480")) GTEST_SKIP() << xvfb.error();
        setenv("DISPLAY", xvfb.display().c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
        // SDL leaves a little of the X and D-Bus libraries it loads behind when
        // it quits, which each test here makes it do; our own code's leaks are
        // checked on the headless host.
        __lsan_disable();
#endif
        const HostOps *sdl = sdlHost();
        ASSERT_NE(sdl, nullptr) << "SDL cannot open " << xvfb.display();
        setHostForTesting(sdl);
        port = CreateMsgPort();
        ASSERT_NE(port, nullptr);
    }
    void TearDown() override {
        if (window != nullptr) CloseWindow(window);
        if (port != nullptr) {
            while (Message *message = GetMsg(port)) ReplyMsg(message);
            DeleteMsgPort(port);
        }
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

    X11vncServer xvfb;  // only its X server
    bool hadDisplay = false;
    std::string display;
    MsgPort *port = nullptr;
    Window *window = nullptr;
};
