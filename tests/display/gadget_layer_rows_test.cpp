// Boxes made fit for the screen, and rows of gadgets widened to their labels.
#include <gtest/gtest.h>

#include <vector>

#include "display/gadget_layer.h"
#include "platform/intuition_fixture.h"

namespace {

// The system font: the labels below run well past their gadgets, and the
// longest left label pushes only the widest gadget past the edge.
TextAttr font{"topaz.font", 8, FS_NORMAL, 0};

constexpr LabelRecord kShortLabel{1, "OK", &font, PLACETEXT_IN};
constexpr LabelRecord kLongLabel{2, "A label far wider than its gadget", &font, PLACETEXT_IN};
constexpr LabelRecord kNameLabel{3, "Name", &font, PLACETEXT_LEFT};
constexpr LabelRecord kLongLeftLabel{4, "A very long label text", &font, PLACETEXT_LEFT};
constexpr LabelRecord kRightLabel{5, "Right", &font, PLACETEXT_RIGHT};

GadgetDescriptor gadget(UWORD id, WORD left, WORD top, WORD width, WORD height, const LabelRecord *label) {
    return {BUTTON_KIND, id, nullptr, left, top, width, height, left, top, width, height, label, 0, nullptr, nullptr};
}

constexpr GadgetDescriptor kEnd{kEndOfTable};

LONG measured(const LabelRecord &label) {
    IntuiText text{};
    text.ITextFont = label.textAttr;
    text.IText = label.text;
    return IntuiTextLength(&text);
}

class GadgetRows : public HeadlessIntuition {
protected:
    void SetUp() override {
        HeadlessIntuition::SetUp();
        // Every expectation below rests on labels having a width.
        ASSERT_GT(measured(kShortLabel), 0);
        ASSERT_GT(measured(kLongLabel), 100);
    }
};

TEST_F(GadgetRows, TallPixelsSqueezeTheVerticalValuesOnly) {
    struct Case {
        bool highRes;
        WORD gadgetTop, gadgetHeight, decorationTop, decorationHeight;
    };
    for (const Case &c : {Case{false, 65, 16, 65, 13}, Case{true, 100, 20, 100, 20}}) {
        GadgetDescriptor gadgets[] = {gadget(1, 10, 100, 50, 20, &kShortLabel), kEnd};
        gadgets[0].left = gadgets[0].top = gadgets[0].width = gadgets[0].height = 0;
        DecorationDescriptor decorations[] = {{kDecorationRecessed, 5, 100, 200, 20}, {kEndOfTable}};
        prepareBoxes(gadgets, decorations, c.highRes);
        EXPECT_EQ(gadgets[0].left, 10);
        EXPECT_EQ(gadgets[0].width, 50);
        EXPECT_EQ(gadgets[0].top, c.gadgetTop);
        EXPECT_EQ(gadgets[0].height, c.gadgetHeight);
        EXPECT_EQ(decorations[0].left, 5);
        EXPECT_EQ(decorations[0].width, 200);
        EXPECT_EQ(decorations[0].top, c.decorationTop);
        EXPECT_EQ(decorations[0].height, c.decorationHeight);

        LONG innerHeight = 200;
        scaleHeight(&innerHeight, c.highRes);
        EXPECT_EQ(innerHeight, c.highRes ? 200 : 130);
    }
}

TEST_F(GadgetRows, NaturalWidthsFollowLabelsAndTexts) {
    GadgetDescriptor table[] = {gadget(1, 0, 0, 50, 14, &kShortLabel), gadget(2, 0, 0, 50, 14, &kLongLabel), kEnd};
    EXPECT_EQ(naturalWidth(&table[0]), 50);
    EXPECT_EQ(naturalWidth(&table[1]), measured(kLongLabel) + 10);

    const CONST_STRPTR texts[] = {"a", kLongLabel.text, nullptr};
    EXPECT_EQ(widestText(&table[0], texts), measured(kLongLabel) + 30);
    const CONST_STRPTR narrow[] = {"a", nullptr};
    EXPECT_EQ(widestText(&table[0], narrow), 50);

    const LONG ids[] = {2, 1, kEndOfIds};
    setNaturalWidths(table, ids);
    EXPECT_EQ(table[0].width, 50);
    EXPECT_EQ(table[1].width, measured(kLongLabel) + 10);
}

TEST_F(GadgetRows, LayoutRowKeepsTheDesignedGapsWhileWidening) {
    const LONG wide = measured(kLongLabel) + 10;
    for (bool centre : {false, true}) {
        // Gaps of 10 and 6 between the designed boxes.
        GadgetDescriptor table[] = {gadget(1, 10, 4, 50, 14, &kShortLabel), gadget(2, 70, 4, 50, 14, &kLongLabel),
                                    gadget(3, 126, 4, 50, 14, &kShortLabel), kEnd};
        const LONG ids[] = {1, 2, 3, kEndOfIds};
        const LONG available = 600;
        layoutRow(10, available, table, ids, centre);
        const LONG total = 50 + 10 + wide + 6 + 50;
        const LONG x = 10 + (centre ? (available - total) / 2 : 0);
        EXPECT_EQ(table[0].left, x);
        EXPECT_EQ(table[0].width, 50);
        EXPECT_EQ(table[1].left, x + 50 + 10);
        EXPECT_EQ(table[1].width, wide);
        EXPECT_EQ(table[2].left, x + 50 + 10 + wide + 6);
        EXPECT_EQ(table[2].width, 50);
        EXPECT_EQ(table[0].top, 4);
    }
}

TEST_F(GadgetRows, SpreadRowSharesOutTheRoomLeft) {
    const LONG wide = measured(kLongLabel) + 10;
    struct Case {
        const char *name;
        std::vector<LONG> ids;
        std::vector<LONG> lefts;  // of gadgets 1, 2, 3; -1 not listed
    };
    const LONG room = 400 - (50 + wide + 50);
    const Case cases[] = {
        {"three", {1, 2, 3, kEndOfIds}, {20, 20 + 50 + room / 2, 20 + 50 + room / 2 + wide + room / 2}},
        {"one stays at x", {2, kEndOfIds}, {-1, 20, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GadgetDescriptor table[] = {gadget(1, 0, 0, 50, 14, &kShortLabel), gadget(2, 0, 0, 50, 14, &kLongLabel),
                                    gadget(3, 0, 0, 50, 14, &kShortLabel), kEnd};
        spreadRow(20, 400, table, c.ids.data());
        for (int i = 0; i < 3; ++i) {
            if (c.lefts[i] < 0) {
                EXPECT_EQ(table[i].left, 0);
            } else {
                EXPECT_EQ(table[i].left, c.lefts[i]) << "gadget " << i + 1;
            }
        }
        EXPECT_EQ(table[1].width, wide);
    }
}

TEST_F(GadgetRows, AlignLabelsMakesRoomForTheLongestLeftLabel) {
    const LONG x = 10, width = 300;
    const LONG shift = measured(kLongLeftLabel) + 10 - (80 - x);
    ASSERT_GT(shift, 30);  // enough to push the wide gadget past the edge
    ASSERT_LE(80 + shift + 100, x + width);  // and no other
    for (bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "whole table");
        GadgetDescriptor table[] = {gadget(1, 80, 4, 100, 14, &kNameLabel),
                                    gadget(2, 80, 20, 200, 14, &kLongLeftLabel),
                                    gadget(3, 80, 36, 40, 14, &kRightLabel), kEnd};
        const LONG ids[] = {1, 2, 3, kEndOfIds};
        EXPECT_EQ(alignLabels(x, width, table, listed ? ids : nullptr), shift);
        for (const GadgetDescriptor &d : {table[0], table[1], table[2]}) EXPECT_EQ(d.left, 80 + shift);
        EXPECT_EQ(table[0].width, 100);
        EXPECT_EQ(table[1].width, x + width - (80 + shift));  // narrowed to end at the edge
        EXPECT_EQ(table[2].width, 40);
    }
}

TEST_F(GadgetRows, AlignLabelsLeavesGadgetsWithRoomAlone) {
    GadgetDescriptor table[] = {gadget(1, 200, 4, 50, 14, &kNameLabel), gadget(2, 20, 20, 50, 14, &kRightLabel),
                                kEnd};
    const LONG ids[] = {1, 2, kEndOfIds};
    EXPECT_EQ(alignLabels(10, 300, table, ids), 0);
    EXPECT_EQ(table[0].left, 200);
    EXPECT_EQ(table[1].left, 20);
}

}  // namespace
