// Object gadgets driven through a headless window: scroll bars in the
// border, arrow buttons, a program's own button class, and gadget help.
#include <vector>

#include "intuition_fixture.h"
#include "platform/boopsi.h"

namespace {

// What a window reported, with the attributes of an update read before the reply.
struct Report {
    ULONG Class;
    UWORD Code;
    APTR address;
    IPTR id, top;
    bool hasTop;
};

class GadgetInput : public HeadlessIntuition {
protected:
    void TearDown() override {
        for (Window *window : windows) {
            while (window->FirstGadget != nullptr) RemoveGList(window, window->FirstGadget, -1);
        }
        for (Object *object : objects) DisposeObject(object);
        HeadlessIntuition::TearDown();
    }

    Object *make(ClassID id, Class *cl, const TagItem *tags) {
        Object *object = NewObjectA(cl, id, tags);
        if (object != nullptr) objects.insert(objects.begin(), object);  // gadgets before their images
        return object;
    }

    std::vector<Report> reports() {
        host().pumpEvents();
        std::vector<Report> seen;
        while (auto *message = reinterpret_cast<IntuiMessage *>(GetMsg(port))) {
            Report report{message->Class, message->Code, message->IAddress, 0, 0, false};
            if (message->Class == IDCMP_IDCMPUPDATE) {
                const auto *tags = static_cast<const TagItem *>(message->IAddress);
                report.id = GetTagData(GA_ID, ~IPTR{0}, tags);
                report.hasTop = FindTagItem(PGA_Top, tags) != nullptr;
                report.top = GetTagData(PGA_Top, 0, tags);
            }
            if ((message->Class & (IDCMP_ACTIVEWINDOW | IDCMP_INACTIVEWINDOW | IDCMP_CHANGEWINDOW)) == 0) {
                seen.push_back(report);
            }
            ReplyMsg(&message->ExecMessage);
        }
        return seen;
    }

    void press(Window *window, int x, int y) { headlessButton(hostOf(window), 1, true, x, y, 0); }
    void moveTo(Window *window, int x, int y) { headlessPointer(hostOf(window), x, y, IEQUALIFIER_LEFTBUTTON); }
    void release(Window *window, int x, int y) { headlessButton(hostOf(window), 1, false, x, y, 0); }

    std::vector<Object *> objects;
};

constexpr ULONG kViewerFlags = WFLG_SIZEGADGET | WFLG_DRAGBAR | WFLG_DEPTHGADGET | WFLG_CLOSEGADGET | WFLG_SIZEBRIGHT |
                               WFLG_SIZEBBOTTOM | WFLG_REPORTMOUSE | WFLG_ACTIVATE;

// A vertical scroller in the right border, as a viewer lays it out.
TEST_F(GadgetInput, DraggingTheKnobTellsTheWindowEachNewTop) {
    Window *window = open("Scroll", 0, 0, 300, 200, kViewerFlags);
    ASSERT_NE(window, nullptr);
    const LONG bt = window->BorderTop, br = window->BorderRight, bb = window->BorderBottom;
    const TagItem tags[] = {{GA_ID, 100},
                            {GA_Top, static_cast<IPTR>(bt + 1)},
                            {GA_RelRight, static_cast<IPTR>(static_cast<intptr_t>(5 - br))},
                            {GA_Width, static_cast<IPTR>(br - 8)},
                            {GA_RelHeight, static_cast<IPTR>(static_cast<intptr_t>(-(bt + bb + 2)))},
                            {PGA_Top, 0},
                            {PGA_Total, 1000},
                            {PGA_Visible, 100},
                            {PGA_NewLook, TRUE},
                            {PGA_Borderless, TRUE},
                            {ICA_TARGET, ICTARGET_IDCMP},
                            {TAG_DONE, 0}};
    Object *scroller = make("propgclass", nullptr, tags);
    ASSERT_NE(scroller, nullptr);
    AddGList(window, reinterpret_cast<Gadget *>(scroller), 0, 1, nullptr);
    reports();

    // The track is the gadget's height; the knob a tenth of it, at the top.
    const int x = window->Width - br + 6, trackTop = bt + 1;
    const int trackLength = window->Height - bt - bb - 2;
    press(window, x, trackTop + 2);
    moveTo(window, x, trackTop + 2 + trackLength / 4);
    moveTo(window, x, trackTop + 2 + trackLength / 2);
    auto seen = reports();
    ASSERT_EQ(seen.size(), 2u);
    IPTR previous = 0;
    for (const Report &report : seen) {
        EXPECT_EQ(report.Class, IDCMP_IDCMPUPDATE);
        EXPECT_EQ(report.id, 100u);
        EXPECT_TRUE(report.hasTop);
        EXPECT_GT(report.top, previous);
        previous = report.top;
    }
    EXPECT_GT(seen.back().top, 300u);
    EXPECT_LT(seen.back().top, 700u);
    // Pulled past the end, the knob stops there: the last page is shown.
    moveTo(window, x, window->Height + 50);
    release(window, x, window->Height + 50);
    seen = reports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].top, 900u);
    IPTR top = 0;
    ASSERT_TRUE(GetAttr(PGA_Top, scroller, &top));
    EXPECT_EQ(top, 900u);

    // A press above the knob pages back by the visible amount.
    press(window, x, trackTop + 1);
    release(window, x, trackTop + 1);
    seen = reports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].top, 800u);

    // Grown, the scroller reaches the new bottom edge: a press there pages down.
    const TagItem toStart[] = {{PGA_Top, 0}, {TAG_DONE, 0}};
    SetAttrsA(scroller, toStart);
    headlessResize(hostOf(window), window->Width, window->Height + 100);
    reports();
    press(window, x, window->Height - bb - 3);
    release(window, x, window->Height - bb - 3);
    seen = reports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].top, 100u);
}

// The arrows: system images sized for the border, on buttons that tell the
// window when they are pressed.
TEST_F(GadgetInput, ArrowButtonsReportTheirIdWhenPressed) {
    Window *window = open("Arrows", 0, 0, 300, 200, kViewerFlags);
    ASSERT_NE(window, nullptr);
    DrawInfo *drawInfo = GetScreenDrawInfo(window->WScreen);
    const TagItem upTags[] = {
        {SYSIA_Which, UPIMAGE}, {SYSIA_DrawInfo, reinterpret_cast<IPTR>(drawInfo)}, {TAG_DONE, 0}};
    const TagItem leftTags[] = {
        {SYSIA_Which, LEFTIMAGE}, {SYSIA_DrawInfo, reinterpret_cast<IPTR>(drawInfo)}, {TAG_DONE, 0}};
    Object *up = make("sysiclass", nullptr, upTags);
    Object *left = make("sysiclass", nullptr, leftTags);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(left, nullptr);
    IPTR upWidth = 0, upHeight = 0, leftHeight = 0;
    ASSERT_TRUE(GetAttr(IA_Width, up, &upWidth));
    ASSERT_TRUE(GetAttr(IA_Height, up, &upHeight));
    ASSERT_TRUE(GetAttr(IA_Height, left, &leftHeight));
    EXPECT_EQ(static_cast<LONG>(upWidth), window->BorderRight);
    EXPECT_EQ(static_cast<LONG>(leftHeight), window->BorderBottom);
    EXPECT_GT(upHeight, 0u);

    const LONG bb = window->BorderBottom, br = window->BorderRight;
    const TagItem buttonTags[] = {
        {GA_ID, 102},
        {GA_Image, reinterpret_cast<IPTR>(up)},
        {GA_RelBottom, static_cast<IPTR>(static_cast<intptr_t>(1 - bb - 2 * static_cast<LONG>(upHeight)))},
        {GA_RelRight, static_cast<IPTR>(static_cast<intptr_t>(1 - br))},
        {ICA_TARGET, ICTARGET_IDCMP},
        {TAG_DONE, 0}};
    Object *button = make("buttongclass", nullptr, buttonTags);
    ASSERT_NE(button, nullptr);
    auto *gadget = reinterpret_cast<Gadget *>(button);
    EXPECT_EQ(gadget->Width, static_cast<WORD>(upWidth));  // the image's size
    AddGList(window, gadget, 0, 1, nullptr);
    reports();

    const int x = window->Width - br + 4, y = window->Height - bb - 2 * static_cast<int>(upHeight) + 3;
    press(window, x, y);
    auto seen = reports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Class, IDCMP_IDCMPUPDATE);
    EXPECT_EQ(seen[0].id, 102u);
    EXPECT_FALSE(seen[0].hasTop);
    EXPECT_NE(gadget->Flags & GFLG_SELECTED, 0);
    release(window, x, y);
    EXPECT_TRUE(reports().empty());  // no GA_RelVerify: the release is its own
    EXPECT_EQ(gadget->Flags & GFLG_SELECTED, 0);
    FreeScreenDrawInfo(window->WScreen, drawInfo);
}

// A program's button class: its own image, drawn in the state of the button.
struct PictureData {
    std::vector<ULONG> *states;
};

IPTR pictureDispatch(Class *cl, Object *object, Msg msg) {
    if (msg->MethodID == IM_DRAW || msg->MethodID == IM_DRAWFRAME) {
        auto *states = reinterpret_cast<std::vector<ULONG> *>(cl->cl_UserData);
        states->push_back(reinterpret_cast<impDraw *>(msg)->imp_State);
        return 1;
    }
    return DoSuperMethodA(cl, object, msg);
}

struct ToolData {
    Object *image;
};

IPTR toolDispatch(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
        case OM_NEW: {
            auto *made = reinterpret_cast<Object *>(DoSuperMethodA(cl, object, msg));
            if (made == nullptr) return 0;
            const TagItem *tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
            const TagItem imageTags[] = {
                {IA_Width, GetTagData(GA_Width, 0, tags)}, {IA_Height, GetTagData(GA_Height, 0, tags)}, {TAG_DONE, 0}};
            auto *data = static_cast<ToolData *>(INST_DATA(cl, made));
            data->image = NewObjectA(reinterpret_cast<Class *>(cl->cl_UserData), nullptr, imageTags);
            const TagItem set[] = {{GA_Image, reinterpret_cast<IPTR>(data->image)}, {TAG_DONE, 0}};
            (void)SetAttrsA(made, set);
            return reinterpret_cast<IPTR>(made);
        }
        case OM_DISPOSE:
            DisposeObject(static_cast<ToolData *>(INST_DATA(cl, object))->image);
            return DoSuperMethodA(cl, object, msg);
        default: return DoSuperMethodA(cl, object, msg);
    }
}

TEST_F(GadgetInput, AButtonSubclassIsPressedAndVerifiedLikeTheSystemsOwn) {
    std::vector<ULONG> states;
    Class *pictureClass = MakeClass(nullptr, "imageclass", nullptr, sizeof(PictureData), 0);
    Class *toolClass = MakeClass(nullptr, "buttongclass", nullptr, sizeof(ToolData), 0);
    ASSERT_NE(pictureClass, nullptr);
    ASSERT_NE(toolClass, nullptr);
    pictureClass->cl_Dispatcher.h_Entry = pictureDispatch;
    pictureClass->cl_UserData = reinterpret_cast<IPTR>(&states);
    toolClass->cl_Dispatcher.h_Entry = toolDispatch;
    toolClass->cl_UserData = reinterpret_cast<IPTR>(pictureClass);
    {
        Window *window = open("Toolbar", 0, 0, 300, 100, WFLG_DRAGBAR | WFLG_ACTIVATE);
        ASSERT_NE(window, nullptr);
        const TagItem tags[] = {{GA_ID, 3},           {GA_Left, 20},         {GA_Top, 30},
                                {GA_Width, 28},       {GA_Height, 28},       {GA_Immediate, TRUE},
                                {GA_RelVerify, TRUE}, {GA_GadgetHelp, TRUE}, {TAG_DONE, 0}};
        Object *tool = NewObjectA(toolClass, nullptr, tags);
        ASSERT_NE(tool, nullptr);
        auto *gadget = reinterpret_cast<Gadget *>(tool);
        AddGList(window, gadget, 0, 1, nullptr);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back(), IDS_NORMAL);  // drawn when added
        reports();

        struct Case {
            int releaseX;
            size_t messages;  // GADGETDOWN, then GADGETUP only for a release over it
        };
        for (const Case &c : {Case{30, 2}, Case{100, 1}}) {
            SCOPED_TRACE(c.releaseX);
            states.clear();
            press(window, 30, 40);
            moveTo(window, 33, 41);
            host().pumpEvents();
            ASSERT_FALSE(states.empty());
            EXPECT_EQ(states.back(), IDS_SELECTED);
            release(window, c.releaseX, 40);
            const auto seen = reports();
            ASSERT_EQ(seen.size(), c.messages);
            EXPECT_EQ(seen[0].Class, IDCMP_GADGETDOWN);
            if (c.messages == 2) {
                EXPECT_EQ(seen[1].Class, IDCMP_GADGETUP);
                EXPECT_EQ(seen[1].address, gadget);
            }
            EXPECT_EQ(states.back(), IDS_NORMAL);
        }

        // Leaving the button while held shows it up; coming back, pressed again.
        states.clear();
        press(window, 30, 40);
        moveTo(window, 100, 40);
        moveTo(window, 31, 40);
        release(window, 200, 40);
        reports();
        EXPECT_EQ(states, (std::vector<ULONG>{IDS_SELECTED, IDS_NORMAL, IDS_SELECTED, IDS_NORMAL}));

        // Gadget help names it, since it asked; a gadget that did not is the window.
        const TagItem plainTags[] = {{GA_Left, 100}, {GA_Top, 30}, {GA_Width, 20}, {GA_Height, 20}, {TAG_DONE, 0}};
        Object *plain = make("buttongclass", nullptr, plainTags);
        AddGList(window, reinterpret_cast<Gadget *>(plain), 0, 1, nullptr);
        HelpControl(window, HC_GADGETHELP);
        reports();
        headlessPointer(hostOf(window), 35, 40, 0);
        headlessPointer(hostOf(window), 105, 40, 0);
        const auto help = reports();
        ASSERT_EQ(help.size(), 2u);
        EXPECT_EQ(help[0].Class, IDCMP_GADGETHELP);
        EXPECT_EQ(help[0].address, gadget);
        EXPECT_EQ(help[0].Code, 3);
        EXPECT_EQ(help[1].address, window);

        RemoveGList(window, window->FirstGadget, -1);
        close(window);
        DisposeObject(tool);
    }
    EXPECT_TRUE(FreeClass(toolClass));
    EXPECT_TRUE(FreeClass(pictureClass));
}

// A gadget placed from the right edge is drawn there again after a resize.
TEST_F(GadgetInput, BorderGadgetsAreRedrawnWithTheFrameAfterAResize) {
    std::vector<ULONG> states;
    Class *pictureClass = MakeClass(nullptr, "imageclass", nullptr, sizeof(PictureData), 0);
    ASSERT_NE(pictureClass, nullptr);
    pictureClass->cl_Dispatcher.h_Entry = pictureDispatch;
    pictureClass->cl_UserData = reinterpret_cast<IPTR>(&states);
    {
        Window *window = open("Resize", 0, 0, 200, 100, kViewerFlags);
        ASSERT_NE(window, nullptr);
        const TagItem imageTags[] = {{IA_Width, 10}, {IA_Height, 10}, {TAG_DONE, 0}};
        Object *image = NewObjectA(pictureClass, nullptr, imageTags);
        const TagItem tags[] = {{GA_Image, reinterpret_cast<IPTR>(image)},
                                {GA_RelRight, static_cast<IPTR>(-15)},
                                {GA_Top, 20},
                                {TAG_DONE, 0}};
        Object *button = make("buttongclass", nullptr, tags);
        AddGList(window, reinterpret_cast<Gadget *>(button), 0, 1, nullptr);
        states.clear();
        headlessResize(hostOf(window), 260, 140);
        reports();
        EXPECT_EQ(states.size(), 1u);
        // Pressed where it is now: 15 pixels in from the new right edge.
        press(window, 260 - 15 + 2, 22);
        release(window, 260 - 15 + 2, 22);
        reports();
        EXPECT_EQ(states, (std::vector<ULONG>{IDS_NORMAL, IDS_SELECTED, IDS_NORMAL}));
        // The frame of a window losing the input is drawn again: the gadget in it too.
        states.clear();
        headlessFocus(hostOf(window), false);
        reports();
        EXPECT_EQ(states, (std::vector<ULONG>{IDS_NORMAL}));
        RemoveGList(window, window->FirstGadget, -1);
        DisposeObject(image);
    }
    EXPECT_TRUE(FreeClass(pictureClass));
}

}  // namespace

namespace {

// Two clicks make a double click within half a second, across a second's turn too.
TEST(DoubleClickTimes, AreCloseEnoughWithinHalfASecond) {
    struct Case {
        ULONG startSeconds, startMicros, seconds, micros;
        BOOL expected;
    };
    const Case cases[] = {
        {10, 900000, 11, 200000, TRUE},   // 0.3 s, over the turn of a second
        {10, 0, 10, 500000, TRUE},
        {10, 0, 10, 500001, FALSE},
        {10, 500000, 10, 400000, FALSE},  // the second before the first
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DoubleClick(c.startSeconds, c.startMicros, c.seconds, c.micros), c.expected)
            << c.startSeconds << "." << c.startMicros << " " << c.seconds << "." << c.micros;
    }
}

}  // namespace
