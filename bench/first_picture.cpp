// Starts a viewer and waits for its first picture: the moment a point of the
// X screen the viewer shows the remote desktop on takes the remote desktop's
// colour. Prints the seconds from the start to then; with --quit the viewer
// is then ended (SIGTERM) and the CPU seconds (user + system, every thread)
// it used from its start to its end are printed too. Without --quit the
// viewer is left running and its pid printed, for the caller to stop.
//
//     first_picture [--quit] [--timeout S] X Y RRGGBB -- VIEWER ARGS...
//
// The screen is the one of $DISPLAY; the point is polled every millisecond.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Some viewers put the picture through a colour conversion; a step or two
// off is the same colour.
bool near(unsigned long pixel, unsigned long wanted) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((wanted >> shift) & 0xFF);
        if (std::abs(a - b) > 3) return false;
    }
    return true;
}

int usage() {
    std::fputs("usage: first_picture [--quit] [--timeout S] X Y RRGGBB -- VIEWER ARGS...\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    bool quit = false;
    double timeout = 20;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0 && argv[i][2] != '\0'; ++i) {
        if (std::strcmp(argv[i], "--quit") == 0) {
            quit = true;
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeout = std::atof(argv[++i]);
        } else {
            return usage();
        }
    }
    if (argc - i < 5 || std::strcmp(argv[i + 3], "--") != 0) return usage();
    const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    const unsigned long wanted = std::strtoul(argv[i + 2], nullptr, 16);
    char **viewer = argv + i + 4;

    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("first_picture: cannot open the display\n", stderr);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    auto colourAt = [&]() -> unsigned long {
        XImage *image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return ~0UL;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    };
    if (near(colourAt(), wanted)) {
        std::fputs("first_picture: the point has that colour before the viewer starts\n", stderr);
        return 1;
    }

    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, viewer[0], nullptr, nullptr, viewer, environ) != 0) {
        std::fprintf(stderr, "first_picture: cannot start %s\n", viewer[0]);
        return 1;
    }
    bool seen = false;
    int status = 0;
    bool ended = false;
    while (std::chrono::duration<double>(Clock::now() - start).count() < timeout) {
        if (near(colourAt(), wanted)) {
            seen = true;
            break;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    XCloseDisplay(display);
    if (!seen) {
        std::fprintf(stderr, "first_picture: %s\n", ended ? "the viewer ended first" : "no picture in time");
        if (!ended) kill(pid, SIGTERM);
        return 1;
    }
    std::printf("first picture %.4f s\n", seconds);
    if (!quit) {
        std::printf("pid %d\n", static_cast<int>(pid));
        return 0;
    }
    kill(pid, SIGTERM);
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    auto cpu = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    std::printf("cpu %.4f s\n", cpu(usage.ru_utime) + cpu(usage.ru_stime));
    return 0;
}
