// Text a user can read: the real program on a real X server (Xvfb) shows a
// real Xvnc, the information window is opened from the toolbar as a user
// would, and OCR (tesseract) reads the window back from an xwd of the screen.
// The picture is only enlarged and cleared of the fields' frame lines before
// it is read; the letters are the program's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/graphics.h"
#include "support/program_on_x.h"
#include "support/run_binary.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

constexpr const char *kDesktopName = "Legible desktop";

struct Box {
    long x = 0, y = 0, width = 0, height = 0;
};

// The title bar of our window frames: the screen's top border (2), a line of
// the system font and 1.
long titleBarHeight() {
    TextAttr system{"topaz.font", 8, FS_NORMAL, 0};
    TextFont *font = OpenFont(&system);
    if (font == nullptr) return 0;
    const long height = 2 + font->tf_YSize + 1;
    CloseFont(font);
    return height;
}

Box insideOf(const Box &window) {
    const long titleBar = titleBarHeight();
    return {window.x, window.y + titleBar, window.width, window.height - titleBar};
}

// Between the close gadget (20) and the depth gadget (24).
Box titleOf(const Box &window) { return {window.x + 22, window.y, window.width - 22 - 26, titleBarHeight()}; }

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        lines.push_back(line.substr(first, line.find_last_not_of(" \t") - first + 1));
    }
    return lines;
}

bool hasLine(const std::vector<std::string> &lines, const std::string &wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

class LegibleText : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = missingProgram({"Xvnc", "Xvfb", "xdotool", "xwd", "convert", "tesseract"});
            !missing.empty())
            GTEST_SKIP() << missing << " is not installed";
        folder = makeTestDirectory("farsight-legible");
        XvncOptions options;
        options.desktop = kDesktopName;
        options.password = "secret";
        ASSERT_TRUE(server.start(options)) << server.error();
        ASSERT_TRUE(on.startDisplay("1024x768")) << on.error();
        ASSERT_EQ(on.xdotool({"mousemove", "0", "0"}), 0);
    }
    void TearDown() override { removeTestDirectory(folder); }

    std::string shell(const std::string &command) {
        return runBinary("/bin/sh", {"-c", command}, {"DISPLAY=" + on.display()}).out;
    }
    // The first host window whose name matches, where it is on the screen.
    bool windowBox(const std::string &name, Box *box) {
        const XWindowBox found = on.window(name, false);
        *box = {found.x, found.y, found.width, found.height};
        return found.width > 0 && found.height > 0;
    }
    // What tesseract reads in a box of the screen, each run of words on a
    // line of its own. Dark text (on the dialog's grey): the long lines of
    // the fields' and frames' edges are taken out, as they would run into
    // the letters, then it is enlarged and made black on white. Light text
    // (a title on its bar, a group's title): whatever is nearly white, less
    // the edges, made black on white and enlarged.
    std::vector<std::string> read(const Box &box, bool lightText) {
        const std::string image = folder + "/read.png";
        const std::string crop = std::to_string(box.width) + "x" + std::to_string(box.height) + "+" +
                                 std::to_string(box.x) + "+" + std::to_string(box.y);
        const std::string clean =
            lightText ? " -threshold 80% \\( +clone -morphology Open rectangle:9x1 \\)"
                        " \\( -clone 0 -morphology Open rectangle:1x13 \\)"
                        " \\( -clone 1,2 -compose lighten -composite -morphology Dilate square:1 \\) -delete 1,2"
                        " -compose minus_src -composite -negate -resize 300%"
                      : " \\( +clone -threshold 45% -negate \\( +clone -morphology Open rectangle:25x1 \\)"
                        " \\( -clone 0 -morphology Open rectangle:1x13 \\) -delete 0 -compose lighten -composite"
                        " -morphology Dilate square:1 \\) -compose lighten -composite -resize 300% -threshold 50%";
        shell("xwd -root -silent | convert xwd:- -crop " + crop + " +repage -colorspace Gray" + clean + " '" + image +
              "'");
        return linesOf(shell("tesseract '" + image + "' stdout --psm 11 2>/dev/null"));
    }
    // Until every wanted line is read in the box of the named window (its
    // place asked anew each time: a window may move once it is shown).
    bool reads(const std::string &window, Box (*part)(const Box &), bool lightText,
               const std::vector<std::string> &wanted, std::string *seen) {
        return eventually([&] {
            Box box;
            if (!windowBox(window, &box)) return false;
            const std::vector<std::string> lines = read(part(box), lightText);
            seen->clear();
            for (const std::string &line : lines) *seen += line + "\n";
            return std::all_of(wanted.begin(), wanted.end(), [&](const std::string &line) { return hasLine(lines, line); });
        });
    }

    XvncServer server;
    ProgramOnX on;
    FarsightProcess &viewer = on.viewer;
    std::string folder;
};

}  // namespace

TEST_F(LegibleText, TheInformationWindowReadsAsItsLabelsAndValues) {
    const long titleBar = titleBarHeight();
    ASSERT_GT(titleBar, 3);
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=secret", "WINDOW", "TOOLBAR"}, folder));
    Box viewerWindow;
    ASSERT_TRUE(eventually([&] { return windowBox("^Farsight - 127", &viewerWindow); })) << viewer.log();

    // The toolbar's second button, under the title bar and inside the left
    // border (4): the strip's buttons are 28 pixels square, 2 down, the
    // second one 33 along.
    const std::string x = std::to_string(viewerWindow.x + 4 + 33 + 14);
    const std::string y = std::to_string(viewerWindow.y + titleBar + 2 + 14);
    ASSERT_TRUE(eventually([&] {
        Box information;
        on.xdotool({"mousemove", x, y, "click", "1", "mousemove", "0", "0"});
        return windowBox("^Information$", &information);
    })) << viewer.log();

    const std::string port = std::to_string(server.port());
    std::string seen;
    EXPECT_TRUE(reads("^Information$", insideOf, false,
                      {"Host", "127.0.0.1", "IP/Port", "127.0.0.1:" + port, "Name", kDesktopName, "Protocol",
                       "RFB 3.8", "Bit per pixel", "32", "Depth", "24", "Big endian", "0", "True color", "1", "RGB max",
                       "255/255/255", "RGB shift", "016/008/000", "Close"},
                      &seen))
        << "tesseract read:\n" << seen;
    EXPECT_TRUE(reads("^Information$", insideOf, true, {"Server identity", "Server pixel format"}, &seen))
        << "tesseract read:\n" << seen;
    // The active window's title is light on its bar, the others' dark.
    EXPECT_TRUE(reads("^Information$", titleOf, true, {"Information"}, &seen)) << "tesseract read:\n" << seen;
    EXPECT_TRUE(reads("^Farsight - 127", titleOf, false,
                      {"Farsight - 127.0.0.1:" + port + " (" + kDesktopName + ") - 640x480x24"}, &seen))
        << "tesseract read:\n" << seen;

    EXPECT_EQ(on.stop(), 0) << viewer.log();
}
