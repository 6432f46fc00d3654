// Fonts found by name through fontconfig, and Amiga sizes made as big on
// this screen as the desktop's own text.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/diskfont.h"
#include "platform/diskfont_sizes.h"

namespace {

constexpr const char *kSample = "RFB 3.8 127";

WORD widthOf(TextFont *font) {
    RastPort measure;
    InitRastPort(&measure);
    SetFont(&measure, font);
    return TextLength(&measure, kSample, static_cast<ULONG>(std::strlen(kSample)));
}

TextFont *openDisk(const char *name, UWORD size) {
    const TextAttr wanted{name, size, FS_NORMAL, 0};
    return OpenDiskFont(&wanted);
}

}  // namespace

TEST(DiskFont, AmigaSizesGrowToLinesOfTheDesktopsText) {
    EXPECT_GE(hostLineHeight(kAmigaSystemLine), 13);
    int previous = 0;
    for (UWORD size : {6, 8, 11, 15}) {
        SCOPED_TRACE(size);
        TextFont *font = openDisk("topaz.font", size);
        ASSERT_NE(font, nullptr);
        // The largest face whose every letter fits the line: never more, and
        // not far less.
        EXPECT_LE(font->tf_YSize, hostLineHeight(size));
        EXPECT_GE(font->tf_YSize, hostLineHeight(size) - 2);
        EXPECT_GT(font->tf_YSize, previous);
        EXPECT_GT(font->tf_Baseline, font->tf_YSize / 2);
        EXPECT_LT(font->tf_Baseline, font->tf_YSize);
        previous = font->tf_YSize;
        CloseFont(font);
    }
}

// A TextAttr filled from an open font carries the height the font has here;
// asked for again through OpenFont it is that font, not one scaled up again.
// OpenDiskFont takes the number as an Amiga size all the same.
TEST(DiskFont, TheHeightOfAnOpenFontGivesThatFontAgain) {
    TextFont *system = openDisk("topaz.font", kAmigaSystemLine);
    ASSERT_NE(system, nullptr);
    const TextAttr shown{"topaz.font", system->tf_YSize, FSF_BOLD, 0};
    TextFont *again = OpenFont(&shown);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tf_YSize, system->tf_YSize);
    EXPECT_GT(widthOf(again), widthOf(system) - 4);  // the same face size, in bold
    EXPECT_LT(widthOf(again), widthOf(system) * 5 / 4);
    TextFont *bigger = openDisk("topaz.font", system->tf_YSize);
    ASSERT_NE(bigger, nullptr);
    EXPECT_GT(bigger->tf_YSize, system->tf_YSize);
    CloseFont(bigger);
    CloseFont(again);
    CloseFont(system);
}

TEST(DiskFont, NamesChooseTheirFace) {
    struct Case {
        const char *name;
        bool proportional;
    };
    // topaz and the system font are the desktop's own face for ordinary text.
    const Case cases[] = {{"topaz.font", true}, {"topaz", true}, {"DejaVu Sans Mono.font", false},
                          {"DejaVu Sans Mono", false}, {"DejaVu Serif", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextFont *font = openDisk(c.name, 11);
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(font->tf_Message.ln_Name, c.name);
        EXPECT_EQ((font->tf_Flags & FPF_PROPORTIONAL) != 0, c.proportional);
        CloseFont(font);
    }
}
