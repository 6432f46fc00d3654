// The toolbar's picture and button classes, drawn into real windows.
#include <gtest/gtest.h>

#include <vector>

#include "display/chk8.h"
#include "display/toolbar_classes.h"
#include "display/toolbar_pictures.h"
#include "gadget_fixture.h"
#include "platform/cybergraphics.h"

namespace {

// A CHK8 block with paletteCount entries of filler before the pixels.
std::vector<UBYTE> chk8(UWORD width, UWORD height, UWORD paletteCount, const std::vector<UBYTE> &pixels) {
    // The header takes 10 bytes: the four letters, then three 16-bit values with the high byte
    // first. A width of 0x0102 is stored as 0x01, 0x02.
    std::vector<UBYTE> block = {'C', 'H', 'K', '8', static_cast<UBYTE>(width >> 8), static_cast<UBYTE>(width),
                                static_cast<UBYTE>(height >> 8), static_cast<UBYTE>(height),
                                static_cast<UBYTE>(paletteCount >> 8), static_cast<UBYTE>(paletteCount)};
    // A palette entry takes four bytes. The 0xFF filler differs from the small pixel values the
    // tests use, so a reader that stopped short of the pixels would show it.
    block.insert(block.end(), paletteCount * 4u, 0xFF);
    block.insert(block.end(), pixels.begin(), pixels.end());
    return block;
}

constexpr ULONG kBackground = 0x123456;

// Makes the toolbar classes for each test and keeps the images it creates, so that they can be
// disposed of before their classes are freed.
class ToolbarClasses : public GadgetWindows {
protected:
    void SetUp() override {
        GadgetWindows::SetUp();
        ASSERT_TRUE(makeClasses(toolbarClassTable));
        buttonClass = toolbarClassTable[0].cl;
        // The table's first entry is the button class. The image class is reached through that
        // class's user data, so this works only after makeClasses has succeeded.
        imageClass = reinterpret_cast<Class *>(buttonClass->cl_UserData);
        ASSERT_NE(imageClass, nullptr);
        // Gives each index a colour of its own, so a wrong index shows up as a wrong pixel: index
        // 1 becomes 0x01FE40. The low byte is 0x40 throughout, so none of them can equal
        // kBackground, which ends in 0x56.
        for (ULONG i = 0; i < 256; ++i) colours[i] = 0x010000 * i + 0x000100 * (255 - i) + 0x40;
    }
    void TearDown() override {
        // Objects go before their classes, since a BOOPSI class cannot be freed while objects of
        // it exist.
        for (Object *object : objects) DisposeObject(object);
        freeClasses(toolbarClassTable);
        GadgetWindows::TearDown();
    }

    // Creates an image and records it for TearDown; a failed creation returns null and is not
    // recorded. A null block, visual info or pen table is passed on as a null tag value, which
    // lets a test leave that part out.
    Object *image(const std::vector<UBYTE> *block, LONG width, LONG height, APTR visualInfo, const ULONG *pens) {
        const TagItem tags[] = {{IA_Width, static_cast<uintptr_t>(width)},
                                {IA_Height, static_cast<uintptr_t>(height)},
                                {TBIA_Image, reinterpret_cast<uintptr_t>(block != nullptr ? block->data() : nullptr)},
                                {TBIA_ColourTable, reinterpret_cast<uintptr_t>(colours)},
                                {TBIA_Pens, reinterpret_cast<uintptr_t>(pens)},
                                {GT_VisualInfo, reinterpret_cast<uintptr_t>(visualInfo)},
                                {TAG_DONE, 0}};
        Object *made = NewObjectA(imageClass, nullptr, tags);
        if (made != nullptr) objects.push_back(made);
        return made;
    }

    // Sends IM_DRAW straight to the image, with no gadget in between, and returns the method's own
    // result. The position is in the RastPort's coordinates, window border included.
    static IPTR draw(Object *image, RastPort *rp, WORD x, WORD y, ULONG state) {
        impDraw message{IM_DRAW, rp, {x, y}, state, nullptr, {0, 0}};
        return DoMethodA(image, reinterpret_cast<Msg>(&message));
    }

    // Paints the whole window in one known colour, so that a pixel the drawing left alone can be
    // told from one it wrote. Null means the window did not open.
    Window *desktopWindow() {
        Window *window = open("Pictures", 10, 10, 200, 100, WFLG_DRAGBAR);
        if (window != nullptr) FillPixelArray(window->RPort, 0, 0, window->Width, window->Height, kBackground);
        return window;
    }

    Class *buttonClass = nullptr;
    Class *imageClass = nullptr;
    ULONG colours[256];
    std::vector<Object *> objects;
};

TEST_F(ToolbarClasses, ReaderFindsThePixelsAfterThePalette) {
    // With 0, 1 and 3 palette entries the pixels begin at byte 10, 14 and 22.
    for (UWORD n : {0, 1, 3}) {
        const std::vector<UBYTE> block = chk8(3, 2, n, {1, 2, 3, 4, 5, 6});
        const Chk8Picture picture = readChk8(block.data());
        EXPECT_EQ(picture.width, 3u);
        EXPECT_EQ(picture.height, 2u);
        EXPECT_EQ(picture.pixels, block.data() + 10 + 4 * n);
    }
    // Header values are big-endian.
    const std::vector<UBYTE> wide = chk8(0x0102, 0x0201, 0, {});
    EXPECT_EQ(readChk8(wide.data()).width, 0x0102u);
    EXPECT_EQ(readChk8(wide.data()).height, 0x0201u);
}

TEST_F(ToolbarClasses, PictureIsCentredWithTheOddPixelRightAndBelow) {
    Window *window = desktopWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<UBYTE> block = chk8(3, 2, 2, {1, 2, 3, 4, 5, 6});
    Object *picture = image(&block, 8, 5, nullptr, nullptr);
    ASSERT_NE(picture, nullptr);
    RastPort *rp = window->RPort;
    EXPECT_EQ(draw(picture, rp, 20, 30, IDS_NORMAL), 1u);
    // (8 - 3) / 2 = 2 columns on the left, 3 on the right; 1 row above, 2 below.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            // Pixel values start at 1 and run row by row, so the first column of the second row, x
            // = 2 and y = 2, holds 1 + 3 + 0 = 4.
            const ULONG expected = inside ? colours[1 + (y - 1) * 3 + (x - 2)] : kBackground;
            EXPECT_EQ(ReadRGBPixel(rp, static_cast<UWORD>(20 + x), static_cast<UWORD>(30 + y)), expected)
                << x << "," << y;  // and without a visual info no frame around it
        }
    }
}

TEST_F(ToolbarClasses, PressedDrawsTheSamePictureInARecessedFrame) {
    Window *window = desktopWindow();
    ASSERT_NE(window, nullptr);
    APTR visualInfo = GetVisualInfoA(window->WScreen, nullptr);
    ASSERT_NE(visualInfo, nullptr);
    // The real picture's indices refer to the toolbar's palette, so its colours replace the
    // made-up ones at the start of the table.
    std::copy(toolbarColourTable.begin(), toolbarColourTable.end(), colours);
    // 686 bytes are the 10-byte header and 26 x 26 = 676 pixels, with no palette between them.
    std::vector<UBYTE> block(toolbarPicture(kPictureExit), toolbarPicture(kPictureExit) + 686);
    Object *picture = image(&block, 28, 28, visualInfo, nullptr);
    ASSERT_NE(picture, nullptr);
    RastPort *rp = window->RPort;
    EXPECT_EQ(draw(picture, rp, 10, 10, IDS_NORMAL), 1u);
    // The pressed copy goes 50 pixels to the right of the normal one, so both can be compared in
    // the same window.
    EXPECT_EQ(draw(picture, rp, 60, 10, IDS_SELECTED), 1u);
    auto at = [&](int x, int y) { return ReadRGBPixel(rp, static_cast<UWORD>(x), static_cast<UWORD>(y)); };
    // Light on the top left when up, on the bottom right when pressed.
    EXPECT_NE(at(10, 10), at(10 + 27, 10 + 27));
    EXPECT_EQ(at(10, 10), at(60 + 27, 10 + 27));
    EXPECT_EQ(at(10 + 27, 10 + 27), at(60, 10));
    const Chk8Picture exit = readChk8(block.data());
    for (int y = 0; y < 26; ++y) {
        for (int x = 0; x < 26; ++x) {
            // A 26-pixel picture in a 28-pixel image leaves one pixel of frame on each side, so
            // the pixels begin at 11 and 61. Both copies must match, which shows that pressing
            // does not shift the picture.
            const ULONG expected = toolbarColourTable[exit.pixels[y * 26 + x]];
            ASSERT_EQ(at(11 + x, 11 + y), expected) << x << "," << y;
            ASSERT_EQ(at(61 + x, 11 + y), expected) << x << "," << y;
        }
    }
    FreeVisualInfo(visualInfo);
}

TEST_F(ToolbarClasses, ColourMappedScreensGetThePensGiven) {
    Screen *screen = openScreen(8);
    ASSERT_NE(screen, nullptr);
    Window *window = open("Pens", 0, 0, 100, 60, WFLG_DRAGBAR, screen);
    ASSERT_NE(window, nullptr);
    ULONG pens[256];
    // Only the low byte names the pen.
    for (ULONG i = 0; i < 256; ++i) pens[i] = 0xABCD0000UL | ((i + 40) & 0xFF);
    const std::vector<UBYTE> block = chk8(3, 2, 1, {1, 2, 3, 4, 5, 6});
    Object *picture = image(&block, 3, 2, nullptr, pens);
    ASSERT_NE(picture, nullptr);
    RastPort *rp = window->RPort;
    // Pen 3 is laid under the picture, so the checks to its left and right at the end show that
    // drawing stays inside its three columns.
    SetAPen(rp, 3);
    RectFill(rp, 0, 0, 20, 20);
    EXPECT_EQ(draw(picture, rp, 5, 6, IDS_NORMAL), 1u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(ReadPixel(rp, 5 + x, 6 + y), 41 + y * 3 + x);
    }
    EXPECT_EQ(ReadPixel(rp, 4, 6), 3);
    EXPECT_EQ(ReadPixel(rp, 8, 7), 3);
}

TEST_F(ToolbarClasses, ButtonCarriesItsPictureAndAPictureMayBeMissing) {
    Window *window = desktopWindow();
    ASSERT_NE(window, nullptr);
    APTR visualInfo = GetVisualInfoA(window->WScreen, nullptr);
    for (bool withPicture : {true, false}) {
        const TagItem tags[] = {{GA_Left, 30},
                                {GA_Top, 20},
                                {GA_Width, 28},
                                {GA_Height, 28},
                                {GT_VisualInfo, reinterpret_cast<uintptr_t>(visualInfo)},
                                {TBIA_ColourTable, reinterpret_cast<uintptr_t>(toolbarColourTable.data())},
                                {TBIA_Image, reinterpret_cast<uintptr_t>(withPicture ? toolbarPicture(kPictureAbout)
                                                                                     : nullptr)},
                                {TAG_DONE, 0}};
        auto *button = reinterpret_cast<Gadget *>(NewObjectA(buttonClass, nullptr, tags));
        ASSERT_NE(button, nullptr);
        // The button makes its own image from the tags it is given and hangs it in GadgetRender;
        // this holds even when there is no picture to show.
        auto *picture = static_cast<Image *>(button->GadgetRender);
        ASSERT_NE(picture, nullptr);
        EXPECT_NE(button->Flags & GFLG_GADGIMAGE, 0);
        EXPECT_EQ(picture->Depth, CUSTOMIMAGEDEPTH);
        EXPECT_EQ(picture->Width, 28);
        EXPECT_EQ(picture->Height, 28);

        FillPixelArray(window->RPort, 0, 0, window->Width, window->Height, kBackground);
        AddGList(window, button, 0, 1, nullptr);
        // AddGList only links the gadget into the window; nothing is drawn until the refresh.
        RefreshGList(button, window, nullptr, 1);
        const ULONG middle = ReadRGBPixel(window->RPort, 30 + 14, 20 + 14);
        if (withPicture) {
            const Chk8Picture about = readChk8(toolbarPicture(kPictureAbout));
            // The sample lies 14 pixels into the button. One of those is frame, so it is picture
            // pixel 13, 13.
            EXPECT_EQ(middle, toolbarColourTable[about.pixels[13 * 26 + 13]]);
        } else {
            EXPECT_EQ(middle, kBackground);  // a frame and nothing inside
        }
        EXPECT_NE(ReadRGBPixel(window->RPort, 30, 20), kBackground);
        // The gadget must leave the window's list before it is disposed of, or the window would
        // keep a pointer to freed memory. It is not in objects, so the loop has to do this itself.
        RemoveGList(window, button, 1);
        DisposeObject(reinterpret_cast<Object *>(button));
    }
    FreeVisualInfo(visualInfo);
}

}  // namespace
