// The list view: entries of an exec list chosen with the mouse, scrolled
// with its scroller, and changed by the program.
#include "gadtools_fixture.h"

namespace {

class ListView : public GadTools {
protected:
    // 20 entries in a view 140 wide with room for six rows.
    Gadget *makeList(const TagItem *extra = nullptr) {
        rowHeight = fontHeight() + 1;
        const TagItem tags[] = {{GTLV_Labels, reinterpret_cast<IPTR>(entries.get())},
                                {GTLV_ShowSelected, 0},
                                {extra != nullptr ? TAG_MORE : TAG_DONE, reinterpret_cast<IPTR>(extra)}};
        return make(LISTVIEW_KIND, 5, 20, 30, 140, static_cast<WORD>(6 * rowHeight + 4), "Files", tags);
    }
    // The middle of a visible row, and of the scroller's parts.
    int rowY(Gadget *view, int row) const { return view->TopEdge + 2 + row * rowHeight + rowHeight / 2; }
    int rowX(Gadget *view) const { return view->LeftEdge + 30; }
    int scrollX(Gadget *view) const { return view->LeftEdge + view->Width - 8; }
    int downY(Gadget *view) const { return view->TopEdge + view->Height - 5; }
    int blueIn(Gadget *view, int row) { return count(rowX(view) - 20, rowY(view, row) - 2, 60, 4, kBlue); }

    // A press the list view does not take comes back as a plain button message.
    std::vector<Seen> gadgetMessages() {
        return drain(IDCMP_MOUSEBUTTONS | IDCMP_ACTIVEWINDOW | IDCMP_INACTIVEWINDOW | IDCMP_CHANGEWINDOW);
    }

    NamedList entries{20};
    int rowHeight = 0;
};

TEST_F(ListView, AClickChoosesTheEntryUnderItAndReportsItsOrdinal) {
    Gadget *view = makeList();
    ASSERT_NE(view, nullptr);
    show();
    // The entries' names are drawn in the rows; the label sits above.
    EXPECT_GT(count(view->LeftEdge + 2, view->TopEdge + 2, 100, rowHeight, kBlack), 10);
    EXPECT_GT(count(view->LeftEdge, view->TopEdge - fontHeight() - 2, view->Width, fontHeight(), kBlack), 5);

    click(rowX(view), rowY(view, 2), rowX(view), rowY(view, 2));
    auto seen = drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Class, IDCMP_GADGETUP);
    EXPECT_EQ(seen[0].address, view);
    EXPECT_EQ(seen[0].Code, 2);
    EXPECT_EQ(attr(view, GTLV_Selected), 2u);
    EXPECT_GT(blueIn(view, 2), 100);  // the choice is highlighted, only it
    EXPECT_EQ(blueIn(view, 1), 0);

    // Held and dragged past the bottom, the choice follows and the list scrolls.
    drag(rowX(view), rowY(view, 4), rowX(view), view->TopEdge + view->Height + 10);
    seen = drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Code, 6);
    EXPECT_EQ(attr(view, GTLV_Top), 1u);

    // Below the last entry there is nothing to choose.
    NamedList few(2);
    set(view, GTLV_Labels, reinterpret_cast<IPTR>(few.get()));
    EXPECT_EQ(attr(view, GTLV_Top), 0u);
    EXPECT_EQ(attr(view, GTLV_Selected), ~IPTR{0});  // 6 is gone with the old list
    click(rowX(view), rowY(view, 4), rowX(view), rowY(view, 4));
    EXPECT_TRUE(gadgetMessages().empty());
}

TEST_F(ListView, TheScrollerMovesTheListByRowPageAndKnob) {
    Gadget *view = makeList();
    ASSERT_NE(view, nullptr);
    show();
    struct Step {
        const char *what;
        int x, y, toY;  // a press at (x, y), let go at toY
        IPTR top;
    };
    // The track is what the two arrows (11 high) leave; the knob is 6 of 20 entries of it.
    const int x = scrollX(view), trackHeight = view->Height - 22;
    const auto track = [&](double fraction) { return view->TopEdge + static_cast<int>(fraction * trackHeight); };
    const Step steps[] = {
        {"down arrow", x, downY(view), downY(view), 1},
        {"track below the knob: a page", x, track(0.9), track(0.9), 6},
        {"knob to the bottom", x, track(0.55), view->TopEdge + view->Height + 40, 14},
        {"up arrow", x, downY(view) - 11, downY(view) - 11, 13},
        {"track above the knob", x, track(0.1), track(0.1), 8},
        {"knob to the top", x, track(0.55), view->TopEdge - 60, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        drag(step.x, step.y, step.x, step.toY);
        EXPECT_TRUE(drain().empty());  // scrolling is the list view's own business
        EXPECT_EQ(attr(view, GTLV_Top), step.top);
    }
    // The wheel over the list scrolls it three rows a notch, and is not the window's.
    headlessWheel(hostOf(window), -2, rowX(view), rowY(view, 1), 0);
    EXPECT_EQ(attr(view, GTLV_Top), 6u);
    headlessWheel(hostOf(window), 1, rowX(view), rowY(view, 1), 0);
    EXPECT_EQ(attr(view, GTLV_Top), 3u);
    EXPECT_TRUE(drain().empty());
    headlessWheel(hostOf(window), 1, view->LeftEdge + view->Width + 20, rowY(view, 1), 0);
    EXPECT_EQ(drain().size(), 1u);  // beside it, the window's raw key

    // A click after scrolling reports the entry's ordinal, not its row.
    set(view, GTLV_Top, 10);
    click(rowX(view), rowY(view, 0), rowX(view), rowY(view, 0));
    auto seen = drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Code, 10);
}

TEST_F(ListView, TheProgramChangesTheListWhileItIsTakenAway) {
    Gadget *view = makeList();
    ASSERT_NE(view, nullptr);
    show();
    set(view, GTLV_Labels, ~IPTR{0});
    EXPECT_EQ(count(view->LeftEdge + 2, view->TopEdge + 2, 100, 6 * rowHeight, kBlack), 0);
    click(rowX(view), rowY(view, 0), rowX(view), rowY(view, 0));
    EXPECT_TRUE(gadgetMessages().empty());

    // Back with the choice set and brought into sight.
    const TagItem back[] = {{GTLV_Labels, reinterpret_cast<IPTR>(entries.get())},
                            {GTLV_Selected, 15},
                            {GTLV_MakeVisible, 15},
                            {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(view, window, nullptr, back);
    EXPECT_EQ(attr(view, GTLV_Top), 10u);
    EXPECT_GT(blueIn(view, 5), 100);
}

TEST_F(ListView, AReadOnlyListOnlyScrolls) {
    const TagItem readOnly[] = {{GTLV_ReadOnly, TRUE}, {TAG_DONE, 0}};
    Gadget *view = makeList(readOnly);
    ASSERT_NE(view, nullptr);
    show();
    click(rowX(view), rowY(view, 1), rowX(view), rowY(view, 1));
    EXPECT_TRUE(gadgetMessages().empty());
    EXPECT_EQ(attr(view, GTLV_Selected), ~IPTR{0});
    click(scrollX(view), downY(view), scrollX(view), downY(view));
    EXPECT_EQ(attr(view, GTLV_Top), 1u);
}

TEST_F(ListView, TheChoiceCanBeShownInAStringGadget) {
    const TagItem stringTags[] = {{GTST_MaxChars, 40}, {TAG_DONE, 0}};
    Gadget *field = make(STRING_KIND, 1, 20, 10, 140, 16, nullptr, stringTags);
    const TagItem shown[] = {{GTLV_Labels, reinterpret_cast<IPTR>(entries.get())},
                             {GTLV_ShowSelected, reinterpret_cast<IPTR>(field)},
                             {TAG_DONE, 0}};
    rowHeight = fontHeight() + 1;
    Gadget *view = make(LISTVIEW_KIND, 2, 20, 30, 140, static_cast<WORD>(6 * rowHeight + 4), nullptr, shown);
    ASSERT_NE(view, nullptr);
    show();
    click(rowX(view), rowY(view, 3), rowX(view), rowY(view, 3));
    ASSERT_EQ(drain().size(), 1u);
    EXPECT_STREQ(reinterpret_cast<StringInfo *>(field->SpecialInfo)->Buffer, "entry 3");
    EXPECT_GT(count(field->LeftEdge + 2, field->TopEdge + 2, 100, 12, kBlack), 10);
}

}  // namespace
