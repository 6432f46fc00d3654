#include "support/test_desktop.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "support/eventually.h"
#include "support/root_picture.h"
#include "support/run_binary.h"
#include "support/spawn_logged.h"
#include "support/test_directory.h"

extern char **environ;

namespace {

constexpr ULONG kRootTileWidth = 200, kRootTileHeight = 150;
// Programs start and windows draw slowly on a loaded machine.
constexpr int kPatienceSeconds = 120;

ULONG noise(ULONG x, ULONG y) { return ((x * 2654435761u) ^ (y * 40503u * 2654435761u)) >> 8 & 0xFFFFFF; }

// Many colours in the top half (gradients across the whole picture), none
// repeating in the bottom.
ULONG pictureColour(ULONG x, ULONG y, PictureSize size) {
    if (y < size.height / 2)
        return ((255 - x * 256 / size.width) << 16) | ((y * 240 / (size.height / 2)) << 8) | ((x * 2 + y) & 0xFF);
    return noise(x + 1000, y);
}

}  // namespace

ULONG TestDesktop::rootColour(ULONG x, ULONG y) {
    x %= kRootTileWidth;
    y %= kRootTileHeight;
    if (x < 50) return ((x * 5) << 16) | (((y * 17 / 10) & 0xFF) << 8) | ((x + y) & 0xFF);
    if (x < 100 && y < 60) return 0xC81E5A;
    if (x < 100) return (y / 3) % 2 == 0 ? 0xFAFA28 : 0x0A0A28;
    if (y < 50) return 0xFF0000 >> (8 * ((x / 4 + y / 4) % 3));
    if (y < 100) return noise(x, y);
    static const ULONG kEight[] = {0x000000, 0xFFFFFF, 0x808080, 0x20C040, 0x4060E0, 0xE0A010, 0x602080, 0x10E0E0};
    return kEight[(x / 5 + (y / 7) * 3) % 8];
}

bool TestDesktop::run(const std::string &command, const std::vector<std::string> &args) {
    std::vector<std::string> shellArgs = {"-c", "exec " + command + " \"$@\"", "sh"};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    const ProgramRun done = runBinary("/bin/sh", shellArgs, environment_);
    if (done.exitStatus == 0) return true;
    error_ = command + " failed: " + done.err;
    return false;
}

pid_t TestDesktop::spawn(const std::vector<std::string> &args) {
    std::vector<std::string> variables = environment_;
    for (char **entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "XCURSOR_PATH=", 13) != 0) variables.emplace_back(*entry);
    std::vector<char *> envp;
    for (std::string &v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string log = directory_ + "/" + args[0] + ".log";
    pid_t pid = -1;
    const int spawned = spawnLogged(args, log, -1, envp.data(), &pid);
    if (spawned != 0) {
        error_ = "cannot run " + args[0] + ": " + std::strerror(spawned);
        return -1;
    }
    return pid;
}

bool TestDesktop::findWindow(const std::string &className, std::string *window) {
    const bool found = eventuallyWithin(kPatienceSeconds, [&] {
        const ProgramRun search = runBinary(
            "/bin/sh", {"-c", "exec xdotool search --onlyvisible --class \"$1\"", "sh", className}, environment_);
        if (search.exitStatus != 0 || search.out.empty()) return false;
        *window = search.out.substr(0, search.out.find('\n'));
        return true;
    });
    if (!found) error_ = "no window of class " + className + " appeared";
    return found;
}

bool TestDesktop::imageShown(const ScreenImage &screen) const {
    for (ULONG y = 0; y < pictureHeight_; ++y)
        for (ULONG x = 0; x < pictureWidth_; ++x) {
            const LONG sx = image_.x + LONG(x), sy = image_.y + LONG(y);
            if (sx < 0 || sy < 0 || ULONG(sx) >= screen.width || ULONG(sy) >= screen.height) continue;
            if (screen.at(ULONG(sx), ULONG(sy)) != picture_[size_t{y} * pictureWidth_ + x]) return false;
        }
    return true;
}

bool TestDesktop::terminalTextShown(const ScreenImage &screen) const {
    ULONG dark = 0;
    for (LONG y = terminal_.y; y < terminal_.y + 40 && ULONG(y) < screen.height; ++y)
        for (LONG x = terminal_.x; x < terminal_.x + 80 && ULONG(x) < screen.width; ++x)
            if (screen.at(ULONG(x), ULONG(y)) == 0) ++dark;
    return dark > 100;
}

bool TestDesktop::populate(const std::string &display, ULONG width, ULONG height, Spot image, Spot terminal,
                           PictureSize picture) {
    display_ = display;
    try {
        directory_ = makeTestDirectory("farsight-desktop");
    } catch (const std::system_error &failure) {
        error_ = failure.what();
        return false;
    }
    // Cursor themes draw shapes with soft edges; the X server's own cursor
    // font gives the two-colour shapes whose every pixel can be compared.
    std::filesystem::create_directory(directory_ + "/no-cursor-themes");
    environment_ = {"XCURSOR_PATH=" + directory_ + "/no-cursor-themes", "DISPLAY=" + display};

    const std::string root = directory_ + "/root.ppm", pictureFile = directory_ + "/picture.ppm";
    pictureWidth_ = picture.width;
    pictureHeight_ = picture.height;
    auto colour = [picture](ULONG x, ULONG y) { return pictureColour(x, y, picture); };
    for (ULONG y = 0; y < picture.height; ++y)
        for (ULONG x = 0; x < picture.width; ++x) picture_.push_back(colour(x, y));
    if (!writePpm(root, width, height, rootColour) || !writePpm(pictureFile, picture.width, picture.height, colour)) {
        error_ = "cannot write the pictures";
        return false;
    }
    if (!run("convert", {pictureFile, directory_ + "/picture.xwd"})) return false;
    // display may report failure after setting the background; the screen
    // dump below is what counts.
    run("display", {"-display", display, "-window", "root", root});

    viewer_ = spawn({"xwud", "-display", display, "-in", directory_ + "/picture.xwd", "-noclick"});
    terminalProcess_ =
        spawn({"xterm", "-display", display, "-class", "FarsightTerm", "-fg", "black", "-bg", "white", "-geometry",
               "22x4+" + std::to_string(terminal.x) + "+" + std::to_string(terminal.y), "-hold", "-e", "printf",
               // The text cursor hidden: the pointer gives the terminal the
               // focus, which would fill the cursor in at an unknown moment.
               "Farsight 1.0\\n  pixels: exact\\n[ok] %s\\033[?25l", "all tiles"});
    if (viewer_ <= 0 || terminalProcess_ <= 0) return false;
    terminal_ = terminal;
    if (!findWindow("xwud", &imageWindow_) || !findWindow("FarsightTerm", &terminalWindow_)) return false;
    if (!moveImage(image)) return false;

    // Both windows draw themselves once mapped: wait until the screen shows
    // the picture and some text.
    bool wrongScreen = false;
    const bool shown = eventuallyWithin(kPatienceSeconds, [&] {
        const ScreenImage screen = dumpScreen(display_);
        if (!screen.ok() || screen.width != width || screen.height != height) {
            error_ = screen.ok() ? "screen of another size" : screen.error;
            wrongScreen = true;
            return true;
        }
        ULONG root = 0;
        for (ULONG y = 0; y < height; ++y)
            for (ULONG x = 0; x < width; ++x)
                if (screen.at(x, y) == rootColour(x, y)) ++root;
        return imageShown(screen) && terminalTextShown(screen) && root > width * height / 2;
    });
    if (wrongScreen) return false;
    if (!shown) error_ = "the windows never showed";
    return shown;
}

bool TestDesktop::moveImage(Spot to) {
    if (!run("xdotool", {"windowmove", imageWindow_, std::to_string(to.x), std::to_string(to.y)}))
        return false;
    image_ = to;
    return true;
}

bool TestDesktop::moveTerminal(Spot to) {
    if (!run("xdotool", {"windowmove", terminalWindow_, std::to_string(to.x), std::to_string(to.y)}))
        return false;
    terminal_ = to;
    return true;
}

bool TestDesktop::showTerminal(bool shown) {
    if (!run("xdotool", {shown ? "windowmap" : "windowunmap", terminalWindow_})) return false;
    if (!shown) return true;
    // The X server paints the window's background; the text comes later.
    const bool shownAgain =
        eventuallyWithin(kPatienceSeconds, [this] { return terminalTextShown(dumpScreen(display_)); });
    if (!shownAgain) error_ = "the terminal's text never showed again";
    return shownAgain;
}

bool TestDesktop::setRootCursor(const std::string &name) {
    return run("xsetroot", {"-display", display_, "-cursor_name", name});
}

void TestDesktop::stop() {
    stopProcess(&terminalProcess_);
    stopProcess(&viewer_);
}

TestDesktop::~TestDesktop() {
    stop();
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}
