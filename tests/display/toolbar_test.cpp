// The viewer's toolbar in real windows: its buttons, pictures, pens and actions.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "display/chk8.h"
#include "display/toolbar.h"
#include "display/toolbar_classes.h"
#include "display/toolbar_pictures.h"
#include "gadget_fixture.h"
#include "platform/cybergraphics.h"

namespace {

// Where each button sits on the strip, what it shows and what it does.
struct Button {
    // Ids do not follow the order on the strip: 5 stands before 4, and 7 before 6.
    UWORD id;
    // Counted from the inner edge of the window's left border.
    LONG left;
    LONG picture;
    // Expected in the gadget's UserData.
    const char *help;
    LONG action;
};
// Buttons are 28 pixels wide, so the offsets also fix the gaps. From 4 to 33 leaves one pixel
// between neighbours, from 33 to 64 leaves three between groups, and from 184 to 220 leaves eight
// before Exit.
constexpr std::array<Button, 9> kButtons{{
    {0, 4, kPictureOptions, "Options", 7},
    {1, 33, kPictureInformation, "Information", 8},
    {2, 64, kPictureFullScreen, "Switch to full screen or window", 3},
    {3, 93, kPictureRefresh, "Refresh display", 1},
    {5, 124, kPictureFileTransfer, "File transfer", 10},
    {4, 153, kPictureReconnect, "Reconnect", 9},
    {7, 184, kPictureIconify, "Iconify", 2},
    {6, 220, kPictureExit, "Exit", 13},
    {8, 251, kPictureAbout, "About", 12},
}};

TEST(ToolbarPictures, NineBlocksOfTwentySixSquareOnAFourByteGrid) {
    for (LONG p = 0; p < kToolbarPictureCount; ++p) {
        const UBYTE *block = toolbarPicture(p);
        ASSERT_NE(block, nullptr);
        // The bitwise layout is checked as well as the content: each block must start at an
        // address divisible by four.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0u);
        EXPECT_EQ(toolbarPictureBytes(p), 686u);
        EXPECT_EQ(std::memcmp(block, "CHK8", 4), 0);
        const Chk8Picture picture = readChk8(block);
        EXPECT_EQ(picture.width, 26u);
        EXPECT_EQ(picture.height, 26u);
        EXPECT_EQ(picture.pixels, block + 10);  // no palette
        int drawn = 0;
        for (ULONG i = 0; i < 26 * 26; ++i) {
            // Pens exist for the toolbar's colours only.
            ASSERT_LT(picture.pixels[i], kToolbarColourCount);
            if (picture.pixels[i] != kToolbarBackgroundIndex) ++drawn;
        }
        // A blank or nearly blank picture would pass the range check above, so more than one row's
        // worth of pixels must differ from the background.
        EXPECT_GT(drawn, 26) << toolbarPictureName(p);
        EXPECT_EQ(picture.pixels[0], kToolbarBackgroundIndex) << toolbarPictureName(p);
    }
    // The first index past the end yields null.
    EXPECT_EQ(toolbarPicture(kToolbarPictureCount), nullptr);
    EXPECT_EQ(toolbarColourTable[0], 0x000000u);
    EXPECT_EQ(toolbarColourTable[21], 0xEFEFEFu);
    EXPECT_EQ(toolbarColourTable[26], 0xFFFFFFu);
}

TEST(Toolbar, SizeComesFromTheButtons) {
    // Two pixels above and below a 28-pixel button make 32. The last button starts at 251 and ends
    // at 279, and a margin of 4 like the one on the left makes 283.
    EXPECT_EQ(toolbarHeight(), 32);
    EXPECT_EQ(toolbarWidth(), 283);
}

TEST(Toolbar, ReleasesOfButtonsBecomeActions) {
    Gadget gadget{};
    IntuiMessage message{};
    message.IAddress = &gadget;
    message.Class = IDCMP_GADGETUP;
    for (const Button &button : kButtons) {
        gadget.GadgetID = button.id;
        EXPECT_EQ(toolbarAction(&message), button.action) << button.help;
    }
    // The highest id in use is 8, so 9 is the first that must give no action; 0xFFFF is the
    // largest a UWORD can hold.
    for (UWORD id : {9, 10, 0xFFFF}) {
        gadget.GadgetID = id;
        EXPECT_EQ(toolbarAction(&message), 0) << id;
    }
    // Id 6 is a real button, so in this loop only the message class can be the reason for a 0.
    gadget.GadgetID = 6;
    for (ULONG other : {IDCMP_GADGETDOWN, IDCMP_MOUSEBUTTONS, IDCMP_GADGETHELP}) {
        message.Class = other;
        EXPECT_EQ(toolbarAction(&message), 0) << other;
    }
}

// Holds one Display set up by hand with the fields the toolbar is tested through. A test calls
// openViewer and then createToolbar; TearDown releases whatever is left, however far the test got.
class ToolbarWindow : public GadgetWindows {
protected:
    void SetUp() override {
        GadgetWindows::SetUp();
        ASSERT_TRUE(makeClasses(toolbarClassTable));
    }
    void TearDown() override {
        // The toolbar goes while its window and screen are still open, because its gadgets hang in
        // the one and its pens belong to the other. The classes come last, after their objects are
        // gone. Some tests have already freed the toolbar or failed to create it, so freeToolbar
        // has to accept an empty display.
        freeToolbar(&display);
        FreeVisualInfo(display.visualInfo);
        GadgetWindows::TearDown();
        freeClasses(toolbarClassTable);
    }

    // A viewer window as the display opens it, with the toolbar wanted.
    bool openViewer(Screen *screen, LONG trueColour) {
        // A null screen stands for the default one. trueColour is taken from the caller and not
        // read from the screen, so the two arguments must agree.
        display.window = open("Viewer", 0, 0, 400, 120, WFLG_DRAGBAR, screen);
        if (display.window == nullptr) return false;
        display.visualInfo = GetVisualInfoA(display.window->WScreen, nullptr);
        display.trueColour = trueColour;
        display.toolbar = 1;
        return display.visualInfo != nullptr;
    }

    LONG bl() const { return display.window->BorderLeft; }
    LONG bt() const { return display.window->BorderTop; }

    // Each button's picture, pixel by pixel, as seen through check(x, y, colour index).
    template <typename Check>
    void forEachPicturePixel(Check check) {
        for (const Button &button : kButtons) {
            const Chk8Picture picture = readChk8(toolbarPicture(button.picture));
            for (LONG y = 0; y < 26; ++y) {
                for (LONG x = 0; x < 26; ++x) {
                    // One pixel of frame around each picture.
                    check(bl() + button.left + 1 + x, bt() + 2 + 1 + y, picture.pixels[y * 26 + x], button);
                }
            }
        }
    }

    // A click on the button; release where given, relative to the button's corner.
    std::vector<Seen> click(const Button &button, int releaseX, int releaseY) {
        HostWindow *host = hostOf(display.window);
        const int x = static_cast<int>(bl() + button.left), y = static_cast<int>(bt() + 2);
        headlessPointer(host, x + 10, y + 10, 0);
        headlessButton(host, 1, true, x + 10, y + 10, IEQUALIFIER_LEFTBUTTON);
        headlessPointer(host, x + releaseX, y + releaseY, IEQUALIFIER_LEFTBUTTON);
        headlessButton(host, 1, false, x + releaseX, y + releaseY, 0);
        return drain();
    }

    // A Seen is only a record of a message, so the two fields toolbarAction is tested with are put
    // back into an IntuiMessage.
    static LONG actionOf(const Seen &seen) {
        IntuiMessage message{};
        message.Class = seen.Class;
        message.IAddress = seen.address;
        return toolbarAction(&message);
    }

    Display display{};
};

TEST_F(ToolbarWindow, DirectColourShowsThePicturesExactly) {
    ASSERT_TRUE(openViewer(nullptr, 1));
    ASSERT_TRUE(createToolbar(&display));
    // With direct colour the pixels are written as RGB values, so no pens are obtained.
    EXPECT_EQ(display.toolbarPens, nullptr);
    ASSERT_NE(display.toolbarGadgets, nullptr);
    showToolbar(&display);
    drawToolbar(&display);
    RastPort *rp = display.window->RPort;
    forEachPicturePixel([&](LONG x, LONG y, UBYTE index, const Button &button) {
        ASSERT_EQ(ReadRGBPixel(rp, static_cast<UWORD>(x), static_cast<UWORD>(y)), toolbarColourTable[index])
            << button.help << " at " << x << "," << y;
    });
    // The strip behind the buttons is the background pen, inside a frame.
    const ULONG background = display.window->WScreen->ViewPort.ColorMap->ColorTable[0];
    // Options covers 4 to 31 and Information begins at 33, so 32 is the single column between
    // them. The next check, at 300, lies beyond the toolbar's 283 pixels and shows that the strip
    // runs on past the last button.
    EXPECT_EQ(ReadRGBPixel(rp, static_cast<UWORD>(bl() + 32), static_cast<UWORD>(bt() + 10)), background);
    EXPECT_EQ(ReadRGBPixel(rp, static_cast<UWORD>(bl() + 300), static_cast<UWORD>(bt() + 10)), background);
    EXPECT_NE(ReadRGBPixel(rp, static_cast<UWORD>(bl()), static_cast<UWORD>(bt())), background);

    for (const Button &button : kButtons) {
        Gadget *gadget = findGadget(display.toolbarGadgets->table, button.id);
        ASSERT_NE(gadget, nullptr);
        EXPECT_EQ(gadget->LeftEdge, bl() + button.left);
        EXPECT_EQ(gadget->TopEdge, bt() + 2);
        EXPECT_EQ(gadget->Width, 28);
        EXPECT_EQ(gadget->Height, 28);
        EXPECT_STREQ(static_cast<const char *>(gadget->UserData), button.help);
    }
}

TEST_F(ToolbarWindow, OnlyAReleaseOnThePressedButtonActs) {
    ASSERT_TRUE(openViewer(nullptr, 1));
    ASSERT_TRUE(createToolbar(&display));
    showToolbar(&display);
    drawToolbar(&display);
    // Discards what opening and drawing the window queued, so the first click is judged by its own
    // messages.
    drain();
    for (const Button &button : kButtons) {
        LONG actions = 0;
        // A click may bring other messages besides the release; they count as action 0, and
        // exactly one has to be the button's.
        for (const Seen &seen : click(button, 14, 14)) {
            if (const LONG action = actionOf(seen)) {
                EXPECT_EQ(action, button.action) << button.help;
                ++actions;
            }
        }
        EXPECT_EQ(actions, 1) << button.help;
    }
    // Let go beside the button, or over its neighbour: nothing.
    for (const auto &[x, y] : {std::pair{14, 40}, std::pair{-20, 14}}) {
        for (const Seen &seen : click(kButtons[7], x, y)) EXPECT_EQ(actionOf(seen), 0);
    }
    // Hidden, the buttons take no clicks; shown again they do.
    hideToolbar(&display);
    for (const Seen &seen : click(kButtons[0], 14, 14)) EXPECT_EQ(actionOf(seen), 0);
    showToolbar(&display);
    LONG actions = 0;
    for (const Seen &seen : click(kButtons[0], 14, 14)) actions += actionOf(seen) != 0;
    EXPECT_EQ(actions, 1);
}

TEST_F(ToolbarWindow, AHeldButtonLooksPressedUntilLetGo) {
    ASSERT_TRUE(openViewer(nullptr, 1));
    ASSERT_TRUE(createToolbar(&display));
    showToolbar(&display);
    drawToolbar(&display);
    RastPort *rp = display.window->RPort;
    const Button &exit = kButtons[7];
    const int x = static_cast<int>(bl() + exit.left), y = static_cast<int>(bt() + 2);
    auto at = [&](int dx, int dy) { return ReadRGBPixel(rp, static_cast<UWORD>(x + dx), static_cast<UWORD>(y + dy)); };
    // Read before the press, since the two frame colours are expected to change places while the
    // button is held.
    const ULONG topLeft = at(0, 0), bottomRight = at(27, 27);
    ASSERT_NE(topLeft, bottomRight);

    HostWindow *host = hostOf(display.window);
    headlessPointer(host, x + 10, y + 10, 0);
    headlessButton(host, 1, true, x + 10, y + 10, IEQUALIFIER_LEFTBUTTON);
    drain();
    EXPECT_EQ(at(0, 0), bottomRight);
    EXPECT_EQ(at(27, 27), topLeft);
    // Letting go 60 pixels down is outside the button: it must pop back up and still cause no
    // action.
    headlessPointer(host, x + 10, y + 60, IEQUALIFIER_LEFTBUTTON);
    headlessButton(host, 1, false, x + 10, y + 60, 0);
    for (const Seen &seen : drain()) EXPECT_EQ(actionOf(seen), 0);
    EXPECT_EQ(at(0, 0), topLeft);
}

TEST_F(ToolbarWindow, ColourMappedScreensUseSharedPensAndGiveThemBack) {
    Screen *screen = openScreen(8);
    ASSERT_NE(screen, nullptr);
    ColorMap *colours = screen->ViewPort.ColorMap;
    std::array<UBYTE, 256> statesBefore;
    std::array<UWORD, 256> usersBefore;
    // Taken before the viewer opens, so that the comparison at the end covers all pens the toolbar
    // obtained.
    std::copy(std::begin(colours->PenStates), std::end(colours->PenStates), statesBefore.begin());
    std::copy(std::begin(colours->PenUsers), std::end(colours->PenUsers), usersBefore.begin());

    ASSERT_TRUE(openViewer(screen, 0));
    ASSERT_TRUE(createToolbar(&display));
    ASSERT_NE(display.toolbarPens, nullptr);
    // The first element holds the number of pens and the pens follow it, so colour index 0 is
    // found at toolbarPens[1].
    ASSERT_EQ(display.toolbarPens[0], kToolbarColourCount);
    // Points into the toolbar's own array, so it must not be used after freeToolbar.
    const ULONG *pens = display.toolbarPens + 1;
    showToolbar(&display);
    drawToolbar(&display);
    RastPort *rp = display.window->RPort;
    forEachPicturePixel([&](LONG x, LONG y, UBYTE index, const Button &button) {
        ASSERT_EQ(ReadPixel(rp, x, y), static_cast<LONG>(pens[index])) << button.help << " at " << x << "," << y;
        // As near as an icon needs: within 17 steps on each gun.
        const ULONG shown = colours->ColorTable[pens[index]];
        const ULONG wanted = toolbarColourTable[index];
        // Red, green and blue are compared one by one. A wanted 0xEF, or 239, may be shown as
        // anything from 222 upwards.
        for (int shift : {16, 8, 0}) {
            ASSERT_LE(std::abs(static_cast<int>((shown >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)),
                      17)
                << button.help;
        }
    });

    freeToolbar(&display);
    EXPECT_EQ(display.toolbarPens, nullptr);
    EXPECT_EQ(display.toolbarGadgets, nullptr);
    // The gadgets must also be out of the window's list, as the window stays open after the
    // toolbar is freed.
    EXPECT_EQ(display.window->FirstGadget, nullptr);
    for (int pen = 0; pen < 256; ++pen) {
        EXPECT_EQ(colours->PenStates[pen], statesBefore[pen]) << pen;
        EXPECT_EQ(colours->PenUsers[pen], usersBefore[pen]) << pen;
    }
}

TEST_F(ToolbarWindow, NoPenToGiveFailsTheToolbar) {
    // Three planes give only eight pens.
    Screen *screen = openScreen(3);
    ASSERT_NE(screen, nullptr);
    ColorMap *colours = screen->ViewPort.ColorMap;
    ASSERT_EQ(colours->Count, 8);
    // Other programs hold every pen for themselves.
    std::array<UBYTE, 8> states;
    std::array<UWORD, 8> users;
    std::copy(colours->PenStates, colours->PenStates + 8, states.begin());
    std::copy(colours->PenUsers, colours->PenUsers + 8, users.begin());
    // An exclusive pen can't be shared, and with all eight taken there is no free one either. The
    // states and user counts were copied beforehand, so that they show the screen as it was.
    std::fill(colours->PenStates, colours->PenStates + 8, kPenExclusive);

    ASSERT_TRUE(openViewer(screen, 0));
    EXPECT_FALSE(createToolbar(&display));
    EXPECT_EQ(display.toolbarPens, nullptr);
    EXPECT_EQ(display.toolbarGadgets, nullptr);
    // A failed creation must not leave a pen counted as in use.
    for (int pen = 0; pen < 8; ++pen) EXPECT_EQ(colours->PenUsers[pen], users[pen]) << pen;
    // Puts the pens back as they were before the fixture closes the screen.
    std::copy(states.begin(), states.end(), colours->PenStates);
}

TEST_F(ToolbarWindow, DrawingNeedsTheToolbarWanted) {
    ASSERT_TRUE(openViewer(nullptr, 1));
    ASSERT_TRUE(createToolbar(&display));
    // Cleared only after creation, so the gadgets exist and the flag alone keeps drawToolbar from
    // painting.
    display.toolbar = 0;
    RastPort *rp = display.window->RPort;
    FillPixelArray(rp, 0, 0, display.window->Width, display.window->Height, 0x123456);
    drawToolbar(&display);
    // The same gap between two buttons that shows the background pen on a drawn strip; here it
    // must keep the fill colour.
    EXPECT_EQ(ReadRGBPixel(rp, static_cast<UWORD>(bl() + 32), static_cast<UWORD>(bt() + 10)), 0x123456u);
    // Made again for a new opening, without leaking the first set.
    ASSERT_TRUE(createToolbar(&display));
    EXPECT_NE(display.toolbarGadgets, nullptr);
}

}  // namespace
