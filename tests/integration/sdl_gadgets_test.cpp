// A dialog of gadtools gadgets on a real X server through the SDL host,
// worked with xdotool the way a user would: fields typed into and left with
// Tab and Return, a password masked by its edit hook, a slider dragged, a
// list entry picked, a key letter pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gadtools.h"
#include "support/sdl_host_fixture.h"
#include "support/xwd_screen.h"

namespace {

constexpr ULONG kGrey = 0xAAAAAA, kBlue = 0x6688BB;

// The password field holds mask characters; what is typed is kept here.
struct Masker {
    Hook hook{};
    std::string real;
    Masker() {
        hook.h_Data = this;
        hook.h_Entry = [](Hook *self, APTR object, APTR message) -> ULONG {
            auto *work = static_cast<SGWork *>(object);
            if (*static_cast<ULONG *>(message) != SGH_KEY) return 0;
            auto &real = static_cast<Masker *>(self->h_Data)->real;
            const WORD before = work->StringInfo->BufferPos;
            if (work->EditOp == EO_INSERTCHAR) {
                real.insert(static_cast<size_t>(before), 1, static_cast<char>(work->Code));
                work->WorkBuffer[work->BufferPos - 1] = '*';
            } else if (work->EditOp == EO_DELBACKWARD && before > 0) {
                real.erase(static_cast<size_t>(work->BufferPos), 1);
            }
            return 1;
        };
    }
};

// Hosts to pick from, as an exec list of named nodes.
class NamedHosts {
public:
    NamedHosts() {
        NewList(&list);
        for (Node &node : nodes) {
            node.ln_Name = names[&node - nodes];
            AddTail(&list, &node);
        }
    }
    List *get() { return &list; }

private:
    char names[5][16] = {"alpha:1", "beta", "gamma.local", "delta:5901", "epsilon"};
    Node nodes[5]{};
    List list{};
};

bool xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return runCommand(args) == 0;
}

class SdlGadgets : public SdlHostTest {
protected:
    void TearDown() override {
        if (window != nullptr) {
            RemoveGList(window, list, -1);
            CloseWindow(window);
            window = nullptr;
        }
        FreeGadgets(list);
        FreeVisualInfo(visualInfo);
        SdlHostTest::TearDown();
    }

    Gadget *make(ULONG kind, UWORD id, WORD left, WORD top, WORD width, WORD height, CONST_STRPTR label,
                 const TagItem *tags, ULONG flags = 0) {
        NewGadget ng{};
        ng.ng_LeftEdge = static_cast<WORD>(window->BorderLeft + left);
        ng.ng_TopEdge = static_cast<WORD>(window->BorderTop + top);
        ng.ng_Width = width;
        ng.ng_Height = height;
        ng.ng_GadgetText = label;
        ng.ng_GadgetID = id;
        ng.ng_Flags = flags;
        ng.ng_VisualInfo = visualInfo;
        last = CreateGadgetA(kind, last, &ng, tags);
        return last;
    }
    // A point of a gadget on the X screen.
    std::string screenX(const Gadget *gadget, int dx) const {
        return std::to_string(window->LeftEdge + gadget->LeftEdge + dx);
    }
    std::string screenY(const Gadget *gadget, int dy) const {
        return std::to_string(window->TopEdge + gadget->TopEdge + dy);
    }
    bool clickOn(const Gadget *gadget, int dx, int dy) {
        return xdotool({"mousemove", "--sync", screenX(gadget, dx), screenY(gadget, dy), "click", "1"});
    }
    // Messages until one of the class from the gadget (or any, with none) has come.
    std::vector<IntuiMessage> until(ULONG messageClass, const Gadget *gadget) {
        std::vector<IntuiMessage> seen;
        const bool came = pumpUntil([&] {
            bool found = false;
            while (auto *message = reinterpret_cast<IntuiMessage *>(GetMsg(port))) {
                seen.push_back(*message);
                found = found || (message->Class == messageClass && (gadget == nullptr || message->IAddress == gadget));
                ReplyMsg(&message->ExecMessage);
            }
            return found;
        });
        EXPECT_TRUE(came) << "no message " << messageClass << " after " << seen.size();
        return seen;
    }

    APTR visualInfo = nullptr;
    Gadget *list = nullptr, *last = nullptr;
};

TEST_F(SdlGadgets, ADialogIsWorkedWithTheMouseAndTheKeyboard) {
    const TagItem windowTags[] = {
        {WA_Left, 40},
        {WA_Top, 30},
        {WA_InnerWidth, 380},
        {WA_InnerHeight, 230},
        {WA_Title, reinterpret_cast<uintptr_t>("Connection")},
        {WA_Flags, WFLG_DRAGBAR | WFLG_CLOSEGADGET | WFLG_DEPTHGADGET | WFLG_ACTIVATE},
        {WA_IDCMP, IDCMP_MOUSEMOVE | IDCMP_GADGETDOWN | IDCMP_GADGETUP | IDCMP_CLOSEWINDOW | IDCMP_VANILLAKEY},
        {WA_UserPort, reinterpret_cast<uintptr_t>(port)},
        {TAG_DONE, 0}};
    window = OpenWindowTagList(nullptr, windowTags);
    ASSERT_NE(window, nullptr);
    visualInfo = GetVisualInfoA(window->WScreen, nullptr);
    last = CreateContext(&list);

    Masker masker;
    NamedHosts hosts;
    const TagItem hostTags[] = {{GTST_MaxChars, 64}, {TAG_DONE, 0}};
    Gadget *host = make(STRING_KIND, 0, 90, 10, 200, 18, "Host", hostTags);
    const TagItem passwordTags[] = {{GTST_MaxChars, 16}, {GTST_EditHook, reinterpret_cast<IPTR>(&masker.hook)},
                                    {TAG_DONE, 0}};
    Gadget *password = make(STRING_KIND, 1, 90, 36, 120, 18, "Password", passwordTags);
    const TagItem underscore[] = {{GT_Underscore, '_'}, {GTCB_Scaled, TRUE}, {TAG_DONE, 0}};
    Gadget *viewOnly = make(CHECKBOX_KIND, 2, 230, 38, 20, 14, "_View only", underscore, PLACETEXT_RIGHT);
    const TagItem sliderTags[] = {{GTSL_Min, 0},          {GTSL_Max, 9},
                                  {GTSL_Level, 5},        {GTSL_LevelFormat, reinterpret_cast<IPTR>("%ld")},
                                  {GTSL_MaxLevelLen, 2},  {GTSL_LevelPlace, PLACETEXT_RIGHT},
                                  {TAG_DONE, 0}};
    Gadget *slider = make(SLIDER_KIND, 3, 90, 64, 120, 13, "Quality", sliderTags);
    const TagItem listTags[] = {{GTLV_Labels, reinterpret_cast<IPTR>(hosts.get())}, {GTLV_ShowSelected, 0},
                                {TAG_DONE, 0}};
    Gadget *entries = make(LISTVIEW_KIND, 4, 90, 110, 200, 110, "Hosts", listTags);
    static CONST_STRPTR choices[] = {"Window", "Full screen", "No display", nullptr};
    const TagItem cycleTags[] = {{GTCY_Labels, reinterpret_cast<IPTR>(choices)}, {TAG_DONE, 0}};
    Gadget *display = make(CYCLE_KIND, 5, 90, 84, 120, 16, "Display", cycleTags);
    const TagItem numberTags[] = {{GTNM_Number, 42}, {GTNM_Border, TRUE}, {GTNM_Justification, GTJ_CENTER},
                                  {TAG_DONE, 0}};
    make(NUMBER_KIND, 6, 300, 84, 30, 16, "Scale", numberTags);
    const TagItem thresholdTags[] = {{GTIN_Number, 50}, {GA_Disabled, TRUE}, {TAG_DONE, 0}};
    make(INTEGER_KIND, 7, 300, 60, 40, 16, "%", thresholdTags, PLACETEXT_RIGHT);
    ASSERT_NE(last, nullptr);
    AddGList(window, list, static_cast<UWORD>(~0), -1, nullptr);
    GT_RefreshWindow(window, nullptr);

    ScreenImage screen;
    const auto inner = [&](int x, int y) {
        return screen.at(static_cast<ULONG>(window->LeftEdge + x), static_cast<ULONG>(window->TopEdge + y));
    };
    ASSERT_TRUE(pumpUntil([&] {
        screen = dumpScreen(xvfb.display());
        return screen.ok() && inner(entries->LeftEdge + 100, entries->TopEdge + 100) == kGrey;
    })) << screen.error;

    // The host typed and left with Tab, which goes on to the password.
    ASSERT_TRUE(clickOn(host, 190, 9));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "abc"}));
    ASSERT_TRUE(xdotool({"key", "Tab"}));
    auto seen = until(IDCMP_GADGETUP, host);
    EXPECT_EQ(seen.back().Code, 9);
    EXPECT_STREQ(static_cast<StringInfo *>(host->SpecialInfo)->Buffer, "abc");
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "pw"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    seen = until(IDCMP_GADGETUP, password);
    EXPECT_EQ(seen.back().Code, 0);
    EXPECT_STREQ(static_cast<StringInfo *>(password->SpecialInfo)->Buffer, "**");
    EXPECT_EQ(masker.real, "pw");

    // The slider's knob dragged to the right end: each level on the way, then the release.
    screen = dumpScreen(xvfb.display());
    ASSERT_TRUE(screen.ok());
    int knob = -1;
    for (int x = 0; x < slider->Width && knob < 0; ++x) {
        if (inner(slider->LeftEdge + x, slider->TopEdge + 6) == kBlue) knob = x;
    }
    ASSERT_GE(knob, 0);
    ASSERT_TRUE(xdotool({"mousemove", "--sync", screenX(slider, knob + 2), screenY(slider, 6), "mousedown", "1"}));
    for (int dx = 10; dx <= 90; dx += 10) {
        ASSERT_TRUE(xdotool({"mousemove", "--sync", screenX(slider, knob + 2 + dx), screenY(slider, 6)}));
    }
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    seen = until(IDCMP_GADGETUP, slider);
    EXPECT_EQ(seen.front().Class, IDCMP_GADGETDOWN);
    EXPECT_EQ(seen.back().Code, 9);
    int moves = 0;
    for (const IntuiMessage &message : seen) moves += message.Class == IDCMP_MOUSEMOVE && message.IAddress == slider;
    EXPECT_EQ(moves, 4);  // 6, 7, 8, 9

    // The third entry of the list picked.
    const int rowHeight = window->RPort->Font->tf_YSize + 1;
    ASSERT_TRUE(clickOn(entries, 40, 2 + 2 * rowHeight + rowHeight / 2));
    seen = until(IDCMP_GADGETUP, entries);
    EXPECT_EQ(seen.back().Code, 2);

    // With no field active the key letter reaches the dialog as a character.
    ASSERT_TRUE(xdotool({"key", "v"}));
    seen = until(IDCMP_VANILLAKEY, nullptr);
    EXPECT_EQ(seen.back().Code, 'v');
    ASSERT_TRUE(clickOn(display, 60, 8));
    seen = until(IDCMP_GADGETUP, display);
    EXPECT_EQ(seen.back().Code, 1);
    ASSERT_TRUE(clickOn(viewOnly, 10, 7));
    seen = until(IDCMP_GADGETUP, viewOnly);
    EXPECT_NE(viewOnly->Flags & GFLG_SELECTED, 0);
    // The tick shows.
    EXPECT_TRUE(pumpUntil([&] {
        screen = dumpScreen(xvfb.display());
        int ink = 0;
        for (int y = 3; y < viewOnly->Height - 3; ++y) {
            for (int x = 3; x < viewOnly->Width - 3; ++x) {
                ink += inner(viewOnly->LeftEdge + x, viewOnly->TopEdge + y) == 0;
            }
        }
        return ink > 10;
    }));
    keepScreenshot(xvfb.display(), "sdl-gadgets.png");
}

}  // namespace
