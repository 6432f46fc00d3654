// The slider: its knob dragged or stepped with the mouse, each new level
// reported while it moves and written beside it.
#include "gadtools_fixture.h"

namespace {

class Slider : public GadTools {
protected:
    Gadget *makeSlider(CONST_STRPTR format = "%ld") {
        const TagItem tags[] = {{GTSL_Min, 0},
                                {GTSL_Max, 9},
                                {GTSL_Level, 5},
                                {GTSL_LevelFormat, reinterpret_cast<IPTR>(format)},
                                {GTSL_MaxLevelLen, 2},
                                {GTSL_LevelPlace, PLACETEXT_RIGHT},
                                {TAG_DONE, 0}};
        return make(SLIDER_KIND, 18, 100, 20, 80, 13, "Quality", tags);
    }
    // Where the knob is seen: the first pixel of its fill along the middle row.
    int knobX(Gadget *slider) {
        const int y = slider->TopEdge + slider->Height / 2;
        for (int x = slider->LeftEdge; x < slider->LeftEdge + slider->Width; ++x) {
            if (pixel(x, y) == kBlue) return x;
        }
        return -1;
    }
    int levelInk(Gadget *slider) {
        return count(slider->LeftEdge + slider->Width + 2, slider->TopEdge - 2, 30, slider->Height + 4, kBlack);
    }
};

TEST_F(Slider, DraggingTheKnobReportsEachNewLevelAndTheRelease) {
    Gadget *slider = makeSlider();
    ASSERT_NE(slider, nullptr);
    show();
    EXPECT_GT(levelInk(slider), 3);  // "5" to the right, "Quality" to the left
    EXPECT_GT(count(slider->LeftEdge - 80, slider->TopEdge - 2, 78, slider->Height + 4, kBlack), 10);
    const int y = slider->TopEdge + slider->Height / 2, start = knobX(slider);
    ASSERT_GT(start, slider->LeftEdge + 20);

    headlessButton(hostOf(window), 1, true, start + 2, y, 0);
    for (int x = start + 2; x <= slider->LeftEdge + slider->Width + 30; x += 3) {
        headlessPointer(hostOf(window), x, y, 0);
    }
    headlessButton(hostOf(window), 1, false, slider->LeftEdge + slider->Width + 30, y, 0);
    auto seen = drain();
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.front().Class, IDCMP_GADGETDOWN);
    EXPECT_EQ(seen.front().Code, 5);
    EXPECT_EQ(seen.back().Class, IDCMP_GADGETUP);
    EXPECT_EQ(seen.back().Code, 9);
    // Every level on the way, once each, in order.
    UWORD expected = 6;
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].Class, IDCMP_MOUSEMOVE);
        EXPECT_EQ(seen[i].address, slider);
        EXPECT_EQ(seen[i].Code, expected++);
    }
    EXPECT_EQ(expected, 10);
    EXPECT_EQ(attr(slider, GTSL_Level), 9u);
    EXPECT_GT(knobX(slider), start + 20);

    // A click beside the knob steps one level towards it, reported as a move too.
    click(slider->LeftEdge + 4, y, slider->LeftEdge + 4, y);
    seen = drain();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Code, 9);  // the press, before the step
    EXPECT_EQ(seen[1].Class, IDCMP_MOUSEMOVE);
    EXPECT_EQ(seen[1].Code, 8);
    EXPECT_EQ(seen[2].Code, 8);
}

TEST_F(Slider, TheProgramSetsLevelAndRangeWithinBoundsAndDisablesIt) {
    Gadget *slider = makeSlider();
    ASSERT_NE(slider, nullptr);
    show();
    set(slider, GTSL_Level, 0);
    const int atMinimum = knobX(slider);
    EXPECT_LT(atMinimum, slider->LeftEdge + 6);
    set(slider, GTSL_Level, 40);  // beyond the maximum: the maximum
    EXPECT_EQ(attr(slider, GTSL_Level), 9u);
    EXPECT_GT(knobX(slider), slider->LeftEdge + slider->Width - 14);
    const TagItem range[] = {{GTSL_Min, 1}, {GTSL_Max, 3}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(slider, window, nullptr, range);
    EXPECT_EQ(attr(slider, GTSL_Level), 3u);
    EXPECT_EQ(attr(slider, GTSL_Min), 1u);

    set(slider, GA_Disabled, TRUE);
    const int y = slider->TopEdge + slider->Height / 2;
    click(slider->LeftEdge + 4, y, slider->LeftEdge + 4, y);
    for (const Seen &message : drain()) EXPECT_NE(message.address, slider);
    EXPECT_EQ(attr(slider, GTSL_Level), 3u);
}

TEST_F(Slider, TheLevelFormatTakesOnlyIntegerConversions) {
    // What is not an integer conversion is printed as it stands, so a wrong
    // format cannot read what is not there.
    Gadget *slider = makeSlider("%s%n%ld");
    ASSERT_NE(slider, nullptr);
    show();
    EXPECT_GT(levelInk(slider), 3);
}

}  // namespace
