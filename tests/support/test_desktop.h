// Something worth sending on a real server's screen: a picture on the root
// window (gradients, flat areas, two-colour stripes, a few-colour checker,
// noise) and two windows that can be moved about, an image of many colours
// (xwud) and an xterm with a few lines of text. Its programs are stopped by
// their pids.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/exec_types.h"
#include "support/xwd_screen.h"

struct Spot {
    LONG x, y;
};

struct PictureSize {
    ULONG width, height;
};
constexpr PictureSize kSmallPicture = {64, 48};

class TestDesktop {
public:
    TestDesktop() = default;
    ~TestDesktop();
    TestDesktop(const TestDesktop &) = delete;
    TestDesktop &operator=(const TestDesktop &) = delete;

    // Paints the root window of display (width x height) and opens the two
    // windows at image and terminal, the image of picture's size; returns
    // once the screen shows them.
    bool populate(const std::string &display, ULONG width, ULONG height, Spot image, Spot terminal,
                  PictureSize picture = kSmallPicture);
    void stop();

    // Each returns once the X server has done it. Windows that never overlap
    // move without drawing anything of their own: the screen is then settled.
    bool moveImage(Spot to);
    bool moveTerminal(Spot to);
    // Unmapped, the terminal uncovers the root picture; mapped again it draws
    // a few colours anew (nothing to copy from anywhere), and this returns
    // once its text shows.
    bool showTerminal(bool shown);
    // The root window's cursor, by its name in the cursor font.
    bool setRootCursor(const std::string &name);

    const std::string &error() const { return error_; }

    // The colour the root picture has at (x, y); it repeats every 200 x 150
    // pixels, so a large screen has all its kinds of area many times over.
    static ULONG rootColour(ULONG x, ULONG y);

private:
    bool run(const std::string &command, const std::vector<std::string> &args);
    pid_t spawn(const std::vector<std::string> &args);
    bool findWindow(const std::string &className, std::string *window);
    bool imageShown(const ScreenImage &screen) const;
    bool terminalTextShown(const ScreenImage &screen) const;

    std::string display_;
    std::string directory_;
    std::vector<std::string> environment_;
    std::vector<ULONG> picture_;  // the image window's pixels
    ULONG pictureWidth_ = 0, pictureHeight_ = 0;
    pid_t viewer_ = -1, terminalProcess_ = -1;
    std::string imageWindow_, terminalWindow_;
    Spot image_{0, 0}, terminal_{0, 0};
    std::string error_;
};
