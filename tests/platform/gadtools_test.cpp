// gadtools' gadgets in a headless window, driven the way a user would, and
// the bevel boxes they are framed with.
#include <cstring>
#include <string>

#include "gadtools_fixture.h"

namespace {

TEST_F(GadTools, ButtonReportsAReleaseOverItAndShowsPressedWhileHeld) {
    Gadget *button = make(BUTTON_KIND, 7, 20, 20, 90, 16, "Cancel");
    ASSERT_NE(button, nullptr);
    show();
    const int x = button->LeftEdge, y = button->TopEdge;
    EXPECT_EQ(pixel(x, y), kWhite);  // raised: the shine on top
    EXPECT_EQ(pixel(x + 2, y + 2), kGrey);

    headlessButton(hostOf(window), 1, true, x + 10, y + 8, 0);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(pixel(x, y), kBlack);  // pressed: recessed and filled
    EXPECT_EQ(pixel(x + 2, y + 2), kBlue);
    headlessButton(hostOf(window), 1, false, x + 10, y + 8, 0);
    auto seen = drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Class, IDCMP_GADGETUP);
    EXPECT_EQ(seen[0].address, button);
    EXPECT_EQ(static_cast<Gadget *>(seen[0].address)->GadgetID, 7);
    EXPECT_EQ(pixel(x + 2, y + 2), kGrey);

    // Let go elsewhere: nothing, and the button is up again.
    click(x + 10, y + 8, x + 200, y + 8);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(pixel(x + 2, y + 2), kGrey);

    // Disabled, it takes no press.
    const TagItem disable[] = {{GA_Disabled, TRUE}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(button, window, nullptr, disable);
    click(x + 10, y + 8, x + 10, y + 8);
    seen = drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Class, IDCMP_MOUSEBUTTONS);
}

TEST_F(GadTools, TextIsClippedToItsBorderedBoxAndFollowsItsJustification) {
    const TagItem clipped[] = {
        {GTTX_Text, reinterpret_cast<IPTR>("A desktop name far too long to fit in its field at all")},
        {GTTX_Border, TRUE},
        {GTTX_Clipped, TRUE},
        {TAG_DONE, 0}};
    Gadget *name = make(TEXT_KIND, 1, 20, 20, 120, 16, nullptr, clipped);
    const TagItem right[] = {{GTTX_Text, reinterpret_cast<IPTR>("24")},
                             {GTTX_Justification, GTJ_RIGHT},
                             {GTTX_Clipped, TRUE},
                             {TAG_DONE, 0}};
    Gadget *depth = make(TEXT_KIND, 2, 20, 50, 120, 16, nullptr, right);
    ASSERT_NE(depth, nullptr);
    show();
    const int x = name->LeftEdge, y = name->TopEdge;
    EXPECT_EQ(pixel(x, y), kBlack);  // recessed: the shadow on top and left
    EXPECT_EQ(pixel(x + 119, y + 15), kWhite);
    EXPECT_GT(count(x + 1, y + 1, 118, 14, kBlack), 20);
    // Nothing of the text beyond the box.
    EXPECT_EQ(count(x + 120, y, 120, 16, kBlack), 0);

    // Right-justified: all of its text in the right half.
    EXPECT_EQ(count(depth->LeftEdge, depth->TopEdge, 60, 16, kBlack), 0);
    EXPECT_GT(count(depth->LeftEdge + 60, depth->TopEdge, 60, 16, kBlack), 0);

    // A new text replaces the old one: an empty one leaves the inside blank.
    const TagItem blank[] = {{GTTX_Text, reinterpret_cast<IPTR>("")}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(name, window, nullptr, blank);
    EXPECT_EQ(count(x + 1, y + 1, 118, 14, kBlack), 0);
    IPTR shown = 1;
    const TagItem get[] = {{GTTX_Text, reinterpret_cast<IPTR>(&shown)}, {TAG_DONE, 0}};
    EXPECT_EQ(GT_GetGadgetAttrsA(name, window, nullptr, get), 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(shown), "");
}

TEST_F(GadTools, CopiedTextOutlivesTheCallersBuffer) {
    char buffer[16] = "first";
    const TagItem tags[] = {{GTTX_Text, reinterpret_cast<IPTR>(buffer)}, {GTTX_CopyText, TRUE}, {TAG_DONE, 0}};
    Gadget *text = make(TEXT_KIND, 1, 20, 20, 120, 16, nullptr, tags);
    std::strcpy(buffer, "overwritten");
    IPTR shown = 0;
    const TagItem get[] = {{GTTX_Text, reinterpret_cast<IPTR>(&shown)}, {TAG_DONE, 0}};
    ASSERT_EQ(GT_GetGadgetAttrsA(text, nullptr, nullptr, get), 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(shown), "first");

    // A number shows as its digits, kept like a copied text.
    const TagItem numberTags[] = {{GTNM_Number, static_cast<IPTR>(-42)}, {TAG_DONE, 0}};
    Gadget *number = make(NUMBER_KIND, 2, 20, 40, 120, 16, nullptr, numberTags);
    ASSERT_EQ(GT_GetGadgetAttrsA(number, nullptr, nullptr, get), 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(shown), "-42");
}

TEST_F(GadTools, LabelsGoWhereTheirPlacementSays) {
    struct Case {
        ULONG placement;
        WORD left, top;                        // the gadget's box, 60 x 16
        int areaLeft, areaTop, width, height;  // where the label's pixels must be, relative to the box
    };
    const Case cases[] = {
        {PLACETEXT_LEFT, 100, 10, -80, 0, 80, 16},
        {PLACETEXT_RIGHT, 20, 50, 60, 0, 80, 16},
        {PLACETEXT_ABOVE, 100, 110, 0, -14, 60, 14},
    };
    Gadget *made[3];
    for (size_t i = 0; i < 3; ++i)
        made[i] = make(TEXT_KIND, 1, cases[i].left, cases[i].top, 60, 16, "Host", nullptr, cases[i].placement);
    ASSERT_NE(last, nullptr);
    show();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].placement);
        const Case &c = cases[i];
        EXPECT_GT(count(made[i]->LeftEdge + c.areaLeft, made[i]->TopEdge + c.areaTop, c.width, c.height, kBlack), 5);
        EXPECT_EQ(count(made[i]->LeftEdge, made[i]->TopEdge, 60, 16, kBlack), 0);  // no text of its own
    }
}

TEST_F(GadTools, CheckboxCycleAndFieldsKeepWhatTheUserChose) {
    Gadget *check = make(CHECKBOX_KIND, 1, 120, 10, 26, 11, "Shared");
    static CONST_STRPTR labels[] = {"8 bit", "16 bit", "24 bit", nullptr};
    const TagItem cycleTags[] = {{GTCY_Labels, reinterpret_cast<IPTR>(labels)}, {GTCY_Active, 2}, {TAG_DONE, 0}};
    Gadget *cycle = make(CYCLE_KIND, 2, 120, 30, 120, 14, "Depth", cycleTags);
    const TagItem stringTags[] = {{GTST_String, reinterpret_cast<IPTR>("ho")}, {GTST_MaxChars, 4}, {TAG_DONE, 0}};
    Gadget *field = make(STRING_KIND, 3, 120, 50, 120, 14, "Host", stringTags);
    const TagItem integerTags[] = {{GTIN_Number, 5900}, {TAG_DONE, 0}};
    Gadget *port = make(INTEGER_KIND, 4, 120, 70, 120, 14, "Port", integerTags);
    ASSERT_NE(port, nullptr);
    show();

    click(check->LeftEdge + 5, check->TopEdge + 5, check->LeftEdge + 5, check->TopEdge + 5);
    auto seen = drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].address, check);
    EXPECT_NE(check->Flags & GFLG_SELECTED, 0);

    // The cycle wraps round to its first choice; the message's code is the new choice.
    click(cycle->LeftEdge + 5, cycle->TopEdge + 5, cycle->LeftEdge + 5, cycle->TopEdge + 5);
    seen = drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Code, 0);

    // Typing into the field: "ho" + "st" and a third letter past the limit, then Return.
    // (The release of Return, after the field is done, is the window's.)
    // A click right of the text puts the cursor after it.
    click(field->LeftEdge + 100, field->TopEdge + 5, field->LeftEdge + 100, field->TopEdge + 5);
    type({0x21 /* s */, 0x14 /* t */, 0x20 /* a */, 0x44 /* Return */});
    seen = drain(IDCMP_RAWKEY | IDCMP_ACTIVEWINDOW | IDCMP_INACTIVEWINDOW | IDCMP_CHANGEWINDOW);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].address, field);
    EXPECT_STREQ(reinterpret_cast<StringInfo *>(field->SpecialInfo)->Buffer, "host");

    // An integer field takes digits only and ends with its value.
    click(port->LeftEdge + 100, port->TopEdge + 5, port->LeftEdge + 100, port->TopEdge + 5);
    type({0x41 /* Backspace */, 0x20 /* a */, 0x01 /* 1 */, 0x44});
    seen = drain(IDCMP_RAWKEY | IDCMP_ACTIVEWINDOW | IDCMP_INACTIVEWINDOW | IDCMP_CHANGEWINDOW);
    ASSERT_EQ(seen.size(), 1u);
    IPTR number = 0, active = 9;
    const TagItem get[] = {{GTIN_Number, reinterpret_cast<IPTR>(&number)}, {TAG_DONE, 0}};
    EXPECT_EQ(GT_GetGadgetAttrsA(port, window, nullptr, get), 1);
    EXPECT_EQ(number, 5901u);
    const TagItem getActive[] = {{GTCY_Active, reinterpret_cast<IPTR>(&active)}, {TAG_DONE, 0}};
    EXPECT_EQ(GT_GetGadgetAttrsA(cycle, window, nullptr, getActive), 1);
    EXPECT_EQ(active, 0u);
}

TEST_F(GadTools, AChainWithAFailedLinkEndsInNone) {
    EXPECT_EQ(CreateGadgetA(BUTTON_KIND, nullptr, nullptr, nullptr), nullptr);
    NewGadget ng{};
    ng.ng_VisualInfo = visualInfo;
    EXPECT_EQ(CreateGadgetA(BUTTON_KIND, nullptr, &ng, nullptr), nullptr);
    EXPECT_EQ(CreateGadgetA(PALETTE_KIND, last, &ng, nullptr), nullptr);  // a kind not made here
    EXPECT_EQ(GetVisualInfoA(nullptr, nullptr), nullptr);
}

// Bevel boxes in a colour-mapped rastport, where each pixel is its pen.
TEST(BevelBox, RaisedRecessedAndRidgeFramesUseTheShineAndShadowPens) {
    setHostForTesting(&headlessHost());
    Screen *screen = LockPubScreen(nullptr);
    ASSERT_NE(screen, nullptr);
    APTR visualInfo = GetVisualInfoA(screen, nullptr);
    DrawInfo *drawInfo = GetScreenDrawInfo(screen);
    ASSERT_NE(drawInfo, nullptr);
    const UWORD shine = drawInfo->dri_Pens[SHINEPEN], shadow = drawInfo->dri_Pens[SHADOWPEN];
    struct Case {
        ULONG recessed, frame;
        UWORD topLeft, bottomRight, innerTopLeft;  // innerTopLeft: the pixel at (1, 1)
    };
    const Case cases[] = {
        {FALSE, BBFT_BUTTON, shine, shadow, 0},
        {TRUE, BBFT_BUTTON, shadow, shine, 0},
        {FALSE, BBFT_RIDGE, shine, shadow, shadow},
        {TRUE, BBFT_RIDGE, shadow, shine, shine},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.recessed * 10 + c.frame);
        BitMap *bitMap = AllocBitMap(20, 12, 4, BMF_CLEAR, nullptr);
        RastPort rastPort;
        InitRastPort(&rastPort);
        rastPort.BitMap = bitMap;
        const TagItem tags[] = {{GT_VisualInfo, reinterpret_cast<IPTR>(visualInfo)},
                                {GTBB_Recessed, c.recessed},
                                {GTBB_FrameType, c.frame},
                                {TAG_DONE, 0}};
        DrawBevelBoxA(&rastPort, 2, 1, 16, 10, tags);
        EXPECT_EQ(ReadPixel(&rastPort, 2, 1), c.topLeft);
        EXPECT_EQ(ReadPixel(&rastPort, 17, 10), c.bottomRight);
        EXPECT_EQ(ReadPixel(&rastPort, 3, 2), c.innerTopLeft);
        EXPECT_EQ(ReadPixel(&rastPort, 1, 1), 0);   // nothing outside
        EXPECT_EQ(ReadPixel(&rastPort, 10, 5), 0);  // nor inside
        FreeBitMap(bitMap);
    }
    FreeScreenDrawInfo(screen, drawInfo);
    FreeVisualInfo(visualInfo);
    UnlockPubScreen(nullptr, screen);
    setHostForTesting(nullptr);
}

// RectFill with an area pattern: set bits in the A pen, clear ones in the B
// pen (JAM2) or left alone (JAM1).
TEST(AreaPattern, RectFillPaintsTheCheckerboard) {
    BitMap *bitMap = AllocBitMap(8, 4, 4, BMF_CLEAR, nullptr);
    RastPort rastPort;
    InitRastPort(&rastPort);
    rastPort.BitMap = bitMap;
    static const UWORD kChecker[2] = {0xAAAA, 0x5555};
    SetAfPt(&rastPort, kChecker, 1);
    SetAPen(&rastPort, 2);
    SetBPen(&rastPort, 3);
    SetDrMd(&rastPort, JAM2);
    RectFill(&rastPort, 0, 0, 7, 3);
    EXPECT_EQ(ReadPixel(&rastPort, 0, 0), 2);
    EXPECT_EQ(ReadPixel(&rastPort, 1, 0), 3);
    EXPECT_EQ(ReadPixel(&rastPort, 0, 1), 3);
    EXPECT_EQ(ReadPixel(&rastPort, 1, 3), 2);
    SetAPen(&rastPort, 1);
    SetDrMd(&rastPort, JAM1);
    RectFill(&rastPort, 0, 0, 7, 3);
    EXPECT_EQ(ReadPixel(&rastPort, 0, 0), 1);
    EXPECT_EQ(ReadPixel(&rastPort, 1, 0), 3);  // kept
    SetAfPt(&rastPort, nullptr, 0);
    RectFill(&rastPort, 0, 0, 7, 3);
    EXPECT_EQ(ReadPixel(&rastPort, 1, 0), 1);
    FreeBitMap(bitMap);
}

}  // namespace
