// Gadgets made from tables, decorations, dialog windows on the shared port,
// and the dialogs' font.
#include <gtest/gtest.h>

#include <cstring>

#include "display/gadget_layer.h"
#include "gadget_fixture.h"
#include "platform/cybergraphics.h"

namespace {

TextAttr topaz{"topaz.font", 8, FS_NORMAL, 0};
constexpr LabelRecord kUseLabel{1, "Use", &topaz, PLACETEXT_IN};
constexpr LabelRecord kGroupTitle{2, "Group", &topaz, 0};

GadgetDescriptor button(UWORD id, WORD left, WORD top, const LabelRecord *label, CONST_STRPTR help) {
    return {BUTTON_KIND, id, nullptr, left, top, 80, 14, 0, 0, 0, 0, label, 100, help, nullptr};
}

constexpr GadgetDescriptor kEnd{kEndOfTable};

using GadgetLayer = GadgetWindows;

TEST_F(GadgetLayer, DialogOpensCentredFirstAndThenWhereItWasLeft) {
    Screen *screen = LockPubScreen(nullptr);
    ASSERT_NE(screen, nullptr);
    GadgetDescriptor table[] = {button(1, 10, 10, &kUseLabel, "Uses the settings"), kEnd};
    prepareBoxes(table, nullptr, true);
    DialogWindow dialog;
    initDialogWindow(&dialog);
    EXPECT_EQ(dialog.window, nullptr);
    EXPECT_EQ(dialog.rememberedLeft, -1);
    EXPECT_EQ(dialog.rememberedTop, -1);

    ASSERT_TRUE(openDialogWindow(&dialog, screen, port, "Screen title", "Dialog", -1, -1, 200, 100, table, nullptr));
    Window *window = dialog.window;
    ASSERT_NE(window, nullptr);
    const LONG fontHeight = screen->Font != nullptr ? screen->Font->ta_YSize : 0;
    EXPECT_EQ(window->LeftEdge, (screen->Width - (200 + screen->WBorLeft + screen->WBorRight)) / 2);
    EXPECT_EQ(window->TopEdge, (screen->Height - (100 + screen->WBorTop + screen->WBorBottom + fontHeight)) / 2);
    EXPECT_EQ(window->UserPort, port);
    EXPECT_EQ(window->IDCMPFlags, 0x04200270UL);
    EXPECT_STREQ(dialog.title, "Dialog");
    ASSERT_NE(table[0].gadget, nullptr);
    EXPECT_EQ(findGadget(table, 1), table[0].gadget);
    EXPECT_STREQ(static_cast<const char *>(table[0].gadget->UserData), "Uses the settings");

    MoveWindow(window, 30, 20);
    host().pumpEvents();
    const LONG movedLeft = window->LeftEdge, movedTop = window->TopEdge;
    closeDialogWindow(&dialog);
    EXPECT_EQ(dialog.window, nullptr);
    EXPECT_EQ(dialog.gadgets, nullptr);
    EXPECT_EQ(table[0].gadget, nullptr);
    EXPECT_EQ(dialog.rememberedLeft, movedLeft);
    EXPECT_EQ(dialog.rememberedTop, movedTop);

    ASSERT_TRUE(openDialogWindow(&dialog, screen, port, "Screen title", "Dialog", -1, -1, 200, 100, table, nullptr));
    EXPECT_EQ(dialog.window->LeftEdge, movedLeft);
    EXPECT_EQ(dialog.window->TopEdge, movedTop);
    closeDialogWindow(&dialog);

    // A position given wins over the remembered one.
    ASSERT_TRUE(openDialogWindow(&dialog, screen, port, nullptr, "Dialog", 5, 7, 200, 100, table, nullptr));
    EXPECT_EQ(dialog.window->LeftEdge, 5);
    EXPECT_EQ(dialog.window->TopEdge, 7);
    closeDialogWindow(&dialog);
    UnlockPubScreen(nullptr, screen);
}

TEST_F(GadgetLayer, ClosingAWindowDropsOnlyItsQueuedMessages) {
    Window *closing = open("Closing", 10, 10, 100, 50, WFLG_DRAGBAR);
    Window *staying = open("Staying", 200, 10, 100, 50, WFLG_DRAGBAR);
    ASSERT_NE(closing, nullptr);
    ASSERT_NE(staying, nullptr);
    for (Window *window : {closing, staying, closing}) {
        headlessKey(hostOf(window), 0x20, true, 0);
        headlessKey(hostOf(window), 0x20, false, 0);
    }
    host().pumpEvents();
    auto queuedFor = [&](const Window *window) {
        int count = 0;
        for (Node *node = port->mp_MsgList.lh_Head; node->ln_Succ != nullptr; node = node->ln_Succ) {
            if (reinterpret_cast<IntuiMessage *>(node)->IDCMPWindow == window) ++count;
        }
        return count;
    };
    ASSERT_GT(queuedFor(closing), 0);
    const int stayingCount = queuedFor(staying);
    ASSERT_GT(stayingCount, 0);

    windows.erase(std::remove(windows.begin(), windows.end(), closing), windows.end());
    closeWindowSafely(closing);
    EXPECT_EQ(queuedFor(closing), 0);
    EXPECT_EQ(queuedFor(staying), stayingCount);
    for (const Seen &seen : drain(0)) EXPECT_EQ(seen.window, staying);
}

// A program class whose objects count themselves, to see that they are made and disposed.
int liveObjects = 0;

IPTR countingDispatch(Class *cl, Object *object, Msg msg) {
    const IPTR result = DoSuperMethodA(cl, object, msg);
    if (msg->MethodID == OM_NEW && result != 0) ++liveObjects;
    if (msg->MethodID == OM_DISPOSE) --liveObjects;
    return result;
}

Class *makeCountingClass() {
    Class *cl = MakeClass(nullptr, "buttongclass", nullptr, 0, 0);
    if (cl != nullptr) cl->cl_Dispatcher.h_Entry = countingDispatch;
    return cl;
}

Class *makeNothing() { return nullptr; }

int freedClasses = 0;
void freeCountingClass(Class *cl) {
    if (FreeClass(cl)) ++freedClasses;
}

TEST_F(GadgetLayer, ClassTablesAreMadeInOrderAndFreedWhereMade) {
    ClassRecord table[] = {{makeCountingClass, freeCountingClass, nullptr},
                           {makeNothing, nullptr, nullptr},
                           {makeCountingClass, freeCountingClass, nullptr},
                           {nullptr, nullptr, nullptr}};
    freedClasses = 0;
    EXPECT_FALSE(makeClasses(table));
    EXPECT_NE(table[0].cl, nullptr);
    EXPECT_EQ(table[2].cl, nullptr);  // not tried after the failure
    freeClasses(table);
    EXPECT_EQ(freedClasses, 1);
    EXPECT_EQ(table[0].cl, nullptr);

    ClassRecord good[] = {{makeCountingClass, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
    ASSERT_TRUE(makeClasses(good));
    freeClasses(good);  // FreeClass without a free function
    EXPECT_EQ(good[0].cl, nullptr);
}

TEST_F(GadgetLayer, GadgetsOfKindsAndClassesShareOneList) {
    ClassRecord classes[] = {{makeCountingClass, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
    ASSERT_TRUE(makeClasses(classes));
    Window *window = open("Gadgets", 10, 10, 300, 100, WFLG_DRAGBAR);
    ASSERT_NE(window, nullptr);
    APTR visualInfo = GetVisualInfoA(window->WScreen, nullptr);
    ASSERT_NE(visualInfo, nullptr);
    const TagItem classTags[] = {{GA_Disabled, TRUE}, {TAG_DONE, 0}};
    GadgetDescriptor table[] = {
        button(1, 10, 10, &kUseLabel, "Uses the settings"),
        {kProgramClassKind, 2, classTags, 100, 20, 28, 28, 0, 0, 0, 0, &classes[0], 101, nullptr, nullptr},
        kEnd,
    };
    prepareBoxes(table, nullptr, true);
    liveObjects = 0;
    GadgetList *list = createGadgets(window, visualInfo, nullptr, table);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 3u);  // the context gadget too
    EXPECT_EQ(liveObjects, 1);
    Gadget *object = findGadget(table, 2);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->LeftEdge, window->BorderLeft + 100);
    EXPECT_EQ(object->TopEdge, window->BorderTop + 20);
    EXPECT_EQ(object->Width, 28);
    EXPECT_EQ(object->GadgetID, 2);
    EXPECT_NE(object->Activation & GACT_RELVERIFY, 0);
    EXPECT_NE(object->Flags & GFLG_DISABLED, 0);  // the descriptor's own tags
    EXPECT_EQ(object->UserData, nullptr);          // no help text
    EXPECT_EQ(table[0].gadget->NextGadget, object);

    for (int round = 0; round < 2; ++round) {
        addGadgets(window, list);
        addGadgets(window, list);  // a second add must not make a ring
        int inWindow = 0;
        for (Gadget *g = window->FirstGadget; g != nullptr && inWindow < 100; g = g->NextGadget) ++inWindow;
        EXPECT_EQ(inWindow, 3);
        removeGadgets(window, list);
        EXPECT_EQ(window->FirstGadget, nullptr);
        EXPECT_EQ(object->NextGadget, nullptr);
    }
    freeGadgets(list);
    EXPECT_EQ(liveObjects, 0);
    EXPECT_EQ(table[0].gadget, nullptr);
    EXPECT_EQ(table[1].gadget, nullptr);
    freeGadgets(nullptr);
    FreeVisualInfo(visualInfo);
    freeClasses(classes);
}

TEST_F(GadgetLayer, AFailedCreationLeavesNothingMade) {
    ClassRecord classes[] = {{makeCountingClass, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
    ASSERT_TRUE(makeClasses(classes));
    ClassRecord missing[] = {{makeNothing, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
    Window *window = open("Gadgets", 10, 10, 300, 100, WFLG_DRAGBAR);
    ASSERT_NE(window, nullptr);
    APTR visualInfo = GetVisualInfoA(window->WScreen, nullptr);
    GadgetDescriptor table[] = {
        button(1, 10, 10, &kUseLabel, nullptr),
        {kProgramClassKind, 2, nullptr, 100, 20, 28, 28, 0, 0, 0, 0, &classes[0], 0, nullptr, nullptr},
        {kProgramClassKind, 3, nullptr, 140, 20, 28, 28, 0, 0, 0, 0, &missing[0], 0, nullptr, nullptr},
        kEnd,
    };
    prepareBoxes(table, nullptr, true);
    liveObjects = 0;
    EXPECT_EQ(createGadgets(window, visualInfo, nullptr, table), nullptr);
    EXPECT_EQ(liveObjects, 0);
    for (const GadgetDescriptor &d : {table[0], table[1], table[2]}) EXPECT_EQ(d.gadget, nullptr);
    FreeVisualInfo(visualInfo);
    freeClasses(classes);
}

// On a screen of pens every pixel says which pen drew it.
TEST_F(GadgetLayer, DecorationsDrawFramesFillsAndPatterns) {
    Screen *screen = openScreen(8);
    ASSERT_NE(screen, nullptr);
    Window *window = open("Decorations", 0, 0, 300, 200, WFLG_DRAGBAR, screen);
    ASSERT_NE(window, nullptr);
    APTR visualInfo = GetVisualInfoA(screen, nullptr);
    RastPort *rp = window->RPort;
    SetAPen(rp, 3);
    RectFill(rp, 0, 0, window->Width - 1, window->Height - 1);
    DecorationDescriptor table[] = {
        {kDecorationRaised, 10, 10, 40, 20},       {kDecorationRecessed, 60, 10, 40, 20},
        {kDecorationFilled, 110, 10, 40, 20},      {kDecorationPattern, 160, 10, 40, 20},
        {kDecorationFilledRaised, 10, 50, 40, 20}, {kDecorationGroove, 60, 50, 100, 40, 0, 0, 0, 0, &kGroupTitle},
        {kEndOfTable},
    };
    prepareBoxes(nullptr, table, true);
    drawDecorations(window, visualInfo, table);
    const LONG bl = window->BorderLeft, bt = window->BorderTop;
    auto pen = [&](LONG x, LONG y) { return ReadPixel(rp, bl + x, bt + y); };
    // Raised: one pixel in, shine on the top left and shadow on the bottom right.
    EXPECT_EQ(pen(10, 10), 3);
    EXPECT_EQ(pen(11, 11), 2);
    EXPECT_EQ(pen(48, 28), 1);
    // Recessed: the other way round, at the box's own edge.
    EXPECT_EQ(pen(60, 10), 1);
    EXPECT_EQ(pen(99, 29), 2);
    // Filled with the background pen.
    EXPECT_EQ(pen(110, 10), 0);
    EXPECT_EQ(pen(149, 29), 0);
    EXPECT_EQ(pen(150, 30), 3);
    // A checkerboard of shine and background.
    for (LONG y = 10; y < 14; ++y) {
        for (LONG x = 160; x < 164; ++x) {
            const bool set = (0xAAAA >> (15 - ((bl + x) & 15)) & 1) != 0;
            const bool setRow = ((bt + y) & 1) == 0 ? set : !set;
            EXPECT_EQ(pen(x, y), setRow ? 2 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(rp->AreaPtrn, nullptr);
    // Filled inside a raised frame.
    EXPECT_EQ(pen(12, 51), 0);
    EXPECT_EQ(pen(10, 50), 2);
    EXPECT_EQ(pen(49, 69), 1);
    // A groove: recessed outside, raised inside, the title on its top line.
    EXPECT_EQ(pen(60, 80), 1);
    EXPECT_EQ(pen(61, 81), 2);
    bool titleDrawn = false;
    for (LONG x = 70; x < 110; ++x) {
        for (LONG y = 44; y < 56; ++y) titleDrawn = titleDrawn || pen(x, y) == 2;
    }
    EXPECT_TRUE(titleDrawn);
    // The frame line is cleared behind the title: at its left end, before
    // the first glyph (where the glyphs fall depends on the face).
    EXPECT_EQ(pen(70, 50), 0);
    FreeVisualInfo(visualInfo);
}

TEST_F(GadgetLayer, DialogScreenIsTheViewersOrTheLockedDefault) {
    bool locked = true, highRes = false;
    Screen *desktop = lockDialogScreen(nullptr, &locked, &highRes);
    ASSERT_NE(desktop, nullptr);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(highRes);
    UnlockPubScreen(nullptr, desktop);

    Screen *own = openScreen(8);
    ASSERT_NE(own, nullptr);
    Window *viewer = open("Viewer", 0, 0, 100, 100, WFLG_DRAGBAR, own);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(lockDialogScreen(viewer, &locked, &highRes), own);
    EXPECT_FALSE(locked);
    EXPECT_TRUE(highRes);
}

TEST_F(GadgetLayer, DialogFontFallsBackToTopaz8) {
    DialogFont font{};
    TextAttr attr{};
    // A long name is cut to what the record holds.
    const char *longName = "DejaVu Sans Mono with a name far too long.font";
    openDialogFont(&font, longName, 13);
    if (font.font == nullptr) GTEST_SKIP() << "no font face on this machine";
    EXPECT_EQ(std::strlen(font.name), 31u);
    EXPECT_EQ(std::strncmp(font.name, longName, 31), 0);
    EXPECT_EQ(font.size, 13u);
    fillTextAttr(&font, &attr, FS_NORMAL);
    EXPECT_EQ(attr.ta_YSize, font.font->tf_YSize);
    EXPECT_EQ(attr.ta_Flags, font.font->tf_Flags);

    // No name: the font held so far is closed and topaz 8 named, unopened.
    openDialogFont(&font, nullptr, 13);
    EXPECT_EQ(font.font, nullptr);
    EXPECT_STREQ(font.name, "topaz.font");
    EXPECT_EQ(font.size, 8u);
    fillTextAttr(&font, &attr, FSF_BOLD);
    EXPECT_STREQ(attr.ta_Name, "topaz.font");
    EXPECT_EQ(attr.ta_YSize, 8);
    EXPECT_EQ(attr.ta_Style, FSF_BOLD);
    EXPECT_EQ(attr.ta_Flags, 0);
    closeDialogFont(&font);
}

}  // namespace
