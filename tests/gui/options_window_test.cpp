// The options window on the headless host, used as the user uses it: clicks
// on its gadgets, its values read back from the records it edits.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gui/options_tables.h"
#include "gui/options_values.h"
#include "platform/asl.h"
#include "gui/options_window.h"
#include "platform/gadtools.h"
#include "platform/host/host.h"
#include "platform/intuition.h"
#include "platform/intuition_private.h"
#include "platform/intuition_qualifiers.h"
#include "config/option_set.h"
#include "config/security_types.h"
#include "config/save_configuration.h"
#include "shell/client_context.h"
#include "shell/dialogs.h"
#include "shell/options_dialog.h"
#include "support/scripted_server.h"
#include "support/test_directory.h"

namespace {

constexpr UWORD kDisplayPageButton = 2;
constexpr UWORD kCustomizePageButton = 3;

class OptionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setHostForTesting(&headlessHost());
        context = makeClientContext();
        context->sharedPort = CreateMsgPort();
        ASSERT_NE(context->sharedPort, nullptr);
        openDialogFont(&context->dialogFont, nullptr, 0);
        initOptionsWindow(&context->options);
        context->protocolEdit = context->protocol;
        context->viewerEdit = context->viewer;
    }
    void TearDown() override {
        closeOptionsWindow(&context->options);
        closeDialogFont(&context->dialogFont);
        while (Message *message = GetMsg(context->sharedPort)) ReplyMsg(message);
        DeleteMsgPort(context->sharedPort);
        host().pumpEvents();
        setHostForTesting(nullptr);
    }

    bool open() { return showOptionsWindow(context.get(), &context->protocolEdit, &context->viewerEdit); }
    Window *window() const { return context->options.dialog.window; }

    // The gadget of that ID in the window now (the context gadgets have no size).
    Gadget *gadget(UWORD id) const {
        for (Gadget *g = window()->FirstGadget; g != nullptr; g = g->NextGadget)
            if (g->GadgetID == id && g->Width > 0) return g;
        return nullptr;
    }
    uintptr_t value(UWORD id, ULONG tag) const {
        uintptr_t out = 0;
        const TagItem tags[] = {{tag, reinterpret_cast<uintptr_t>(&out)}, {TAG_DONE, 0}};
        EXPECT_EQ(GT_GetGadgetAttrsA(gadget(id), window(), nullptr, tags), 1) << id;
        return out;
    }
    bool disabled(UWORD id) const { return value(id, GA_Disabled) != 0; }
    bool chosen(UWORD id) const { return value(id, GA_Selected) != 0; }

    // A click in the middle of the gadget; the window's messages then go
    // through the window's handler, and the last result other than nothing is returned.
    LONG click(UWORD id) {
        Gadget *g = gadget(id);
        EXPECT_NE(g, nullptr) << id;
        if (g == nullptr) return -1;
        HostWindow *hostWindow = recordOf(window())->host;
        const int x = g->LeftEdge + g->Width / 2, y = g->TopEdge + g->Height / 2;
        headlessButton(hostWindow, 1, true, x, y, 0);
        headlessButton(hostWindow, 1, false, x, y, 0);
        return serve();
    }
    LONG serve() {
        host().pumpEvents();
        LONG result = kOptionsNothing;
        while (IntuiMessage *message = GT_GetIMsg(context->sharedPort)) {
            const LONG r = optionsWindowEvent(&context->options, message);
            GT_ReplyIMsg(message);
            if (r != kOptionsNothing) result = r;
        }
        return result;
    }
    // Text typed into a string field after a click into it, in place of
    // what it held (the keys of a US keyboard); Return ends the field when asked for.
    void type(UWORD id, const std::string &text, bool thenReturn) {
        static const char *const kRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm,./"};
        static const UWORD kRowStarts[] = {0x01, 0x10, 0x20, 0x31};
        click(id);
        HostWindow *hostWindow = recordOf(window())->host;
        headlessKey(hostWindow, 0x32, true, IEQUALIFIER_RCOMMAND);  // right Amiga X empties the field first
        headlessKey(hostWindow, 0x32, false, IEQUALIFIER_RCOMMAND);
        for (char c : text) {
            const bool shifted = c >= 'A' && c <= 'Z';
            const char plain = shifted ? static_cast<char>(c - 'A' + 'a') : c;
            UWORD raw = 0xFFFF;
            for (int row = 0; row < 4 && raw == 0xFFFF; ++row) {
                if (const char *at = std::strchr(kRows[row], plain)) raw = static_cast<UWORD>(kRowStarts[row] + (at - kRows[row]));
            }
            ASSERT_NE(raw, 0xFFFF) << c;
            const UWORD qualifier = shifted ? IEQUALIFIER_LSHIFT : 0;
            headlessKey(hostWindow, raw, true, qualifier);
            headlessKey(hostWindow, raw, false, qualifier);
        }
        if (thenReturn) {
            headlessKey(hostWindow, 0x44, true, 0);
            headlessKey(hostWindow, 0x44, false, 0);
        }
        serve();
    }
    std::string text(UWORD id) const {
        const auto *shown = reinterpret_cast<const char *>(value(id, GTST_String));
        return shown != nullptr ? shown : "";
    }

    // The user picks a choice of a cycle (clicks until it shows).
    void choose(UWORD id, uintptr_t choice) {
        for (int i = 0; i < 8 && value(id, GTCY_Active) != choice; ++i) click(id);
        ASSERT_EQ(value(id, GTCY_Active), choice);
    }

    // The options being edited, kept by Save as in an icon in folder and
    // read back from it as a start from the desktop reads them.
    void readBackSaved(const std::string &folder, const char *name, OptionSet *read) {
        PrivateSettings settings;
        ConfigurationSave save{};
        save.programPath = "farsight";
        save.values = SavedConfiguration{"127.0.0.1", 5901, "", false, &context->viewerEdit, &context->protocolEdit};
        ASSERT_EQ(saveConfigurationAs(&save, folder.c_str(), name), 1);
        const std::string base = folder + "/" + name;
        std::vector<char *> argv = {const_cast<char *>("farsight"), const_cast<char *>("--workbench"),
                                    const_cast<char *>(base.c_str())};
        WBStartup *startup = StartProcess(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(read->read(startup), 0);
        EndProcess();
    }

    std::unique_ptr<ClientContext> context;
};

}  // namespace

TEST_F(OptionsWindowTest, ColorsShowTheDepthAndSixteenMillionStores24) {
    struct Case {
        ULONG depth;
        LONG choice;
    };
    const Case cases[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {8, 3}, {15, 3},
                          {16, 4}, {23, 4}, {24, 5}, {32, 5}, {0xFFFFFFFF, 5}};
    for (const Case &c : cases) EXPECT_EQ(colorChoiceOf(c.depth), c.choice) << c.depth;

    context->protocolEdit.depth = 32;
    ASSERT_TRUE(open());
    EXPECT_EQ(value(kColorsCycle, GTCY_Active), 5u);
    choose(kColorsCycle, 0);
    EXPECT_EQ(context->protocolEdit.depth, 0u);
    choose(kColorsCycle, 5);
    EXPECT_EQ(context->protocolEdit.depth, 24u);
}

TEST_F(OptionsWindowTest, TheScaleButtonsStopAtOneAndNinetyNine) {
    context->protocolEdit.serverScale = 98;
    ASSERT_TRUE(open());
    EXPECT_EQ(value(kScaleNumber, GTNM_Number), 98u);
    click(kScaleUp);
    click(kScaleUp);
    EXPECT_EQ(context->protocolEdit.serverScale, 99u);
    EXPECT_EQ(value(kScaleNumber, GTNM_Number), 99u);

    context->protocolEdit.serverScale = 2;
    click(kScaleDown);
    click(kScaleDown);
    EXPECT_EQ(context->protocolEdit.serverScale, 1u);
    EXPECT_EQ(value(kScaleNumber, GTNM_Number), 1u);
}

TEST_F(OptionsWindowTest, UncheckingJpegDisablesTheSliderAndKeepsTheLevel) {
    context->protocolEdit.jpegGiven = 1;
    context->protocolEdit.jpegQuality = 7;
    ASSERT_TRUE(open());
    EXPECT_FALSE(disabled(kQualitySlider));
    EXPECT_EQ(value(kQualitySlider, GTSL_Level), 7u);
    click(kJpegBox);
    EXPECT_EQ(context->protocolEdit.jpegGiven, 0);
    EXPECT_EQ(context->protocolEdit.jpegQuality, 7u);
    EXPECT_TRUE(disabled(kQualitySlider));
    click(kJpegBox);
    EXPECT_EQ(context->protocolEdit.jpegGiven, 1);
    EXPECT_FALSE(disabled(kQualitySlider));
    EXPECT_EQ(value(kQualitySlider, GTSL_Level), 7u);
}

TEST_F(OptionsWindowTest, DraggingTheSliderSetsTheLevel) {
    context->protocolEdit.jpegGiven = 1;
    context->protocolEdit.jpegQuality = 5;
    ASSERT_TRUE(open());
    Gadget *slider = gadget(kQualitySlider);
    ASSERT_NE(slider, nullptr);
    HostWindow *hostWindow = recordOf(window())->host;
    const int y = slider->TopEdge + slider->Height / 2;
    headlessButton(hostWindow, 1, true, slider->LeftEdge + slider->Width / 2, y, 0);
    headlessPointer(hostWindow, slider->LeftEdge + slider->Width + 20, y, 0);  // past the right end
    headlessButton(hostWindow, 1, false, slider->LeftEdge + slider->Width + 20, y, 0);
    serve();
    EXPECT_EQ(context->protocolEdit.jpegQuality, 9u);
    EXPECT_EQ(value(kQualitySlider, GTSL_Level), 9u);
}

TEST_F(OptionsWindowTest, TheBottomButtonsAndTheCloseGadgetAreResults) {
    ASSERT_TRUE(open());
    EXPECT_EQ(click(kSaveAsButton), kOptionsSaveAs);
    EXPECT_EQ(click(kTestButton), kOptionsTest);
    EXPECT_EQ(click(kUseButton), kOptionsUse);
    EXPECT_EQ(click(kCancelButton), kOptionsCancel);
    EXPECT_EQ(click(kEncoderCycle), kOptionsNothing);
    headlessCloseRequest(recordOf(window())->host);
    EXPECT_EQ(serve(), kOptionsCancel);
}

TEST_F(OptionsWindowTest, APageButtonShowsItsPageAndIsTheChosenTabWhileItShows) {
    ASSERT_TRUE(open());
    EXPECT_NE(gadget(kColorsCycle), nullptr);
    EXPECT_TRUE(chosen(0));
    EXPECT_FALSE(disabled(0));
    click(kDisplayPageButton);
    EXPECT_EQ(context->options.currentPage, kPageDisplay);
    EXPECT_EQ(gadget(kColorsCycle), nullptr);
    EXPECT_NE(gadget(kModeTypeCycle), nullptr);
    EXPECT_TRUE(chosen(kDisplayPageButton));
    EXPECT_FALSE(disabled(kDisplayPageButton));
    EXPECT_FALSE(chosen(0));
    // Pressing the tab shown again keeps the page.
    click(kDisplayPageButton);
    EXPECT_NE(gadget(kModeTypeCycle), nullptr);
    EXPECT_TRUE(chosen(kDisplayPageButton));
    // The chosen tab reads as available: no dots of the disabled look over
    // it. Its left margin, where no label reaches, is the plain background
    // from below its top bar down to its bottom.
    host().pumpEvents();
    const Gadget *tab = gadget(kDisplayPageButton);
    const uint32_t background = headlessWindowPixel(recordOf(window())->host, tab->LeftEdge + 3, tab->TopEdge + 4);
    for (int y = tab->TopEdge + 4; y < tab->TopEdge + tab->Height; ++y)
        for (int x = tab->LeftEdge + 2; x < tab->LeftEdge + 7; ++x)
            EXPECT_EQ(headlessWindowPixel(recordOf(window())->host, x, y), background) << x << "," << y;

    // Auto-detect greys the screen field and its button; asking does not.
    choose(kModeTypeCycle, 0);
    EXPECT_TRUE(disabled(kScreenText));
    EXPECT_TRUE(disabled(kScreenSelect));
    choose(kModeTypeCycle, 1);
    EXPECT_EQ(context->viewerEdit.screenModeChoice, ULONG{kModeAsk});
    EXPECT_FALSE(disabled(kScreenText));
    EXPECT_FALSE(disabled(kScreenSelect));

    // The page survives closing.
    closeOptionsWindow(&context->options);
    ASSERT_TRUE(open());
    EXPECT_NE(gadget(kModeTypeCycle), nullptr);
}

TEST_F(OptionsWindowTest, TheAboutPageNamesTheProgramFirst) {
    ASSERT_TRUE(open());
    click(kAboutButton);
    int lines = 0;
    for (UWORD id = kFirstAboutLine; id < kFirstAboutLine + 14; ++id) lines += gadget(id) != nullptr ? 1 : 0;
    EXPECT_EQ(lines, 14);
    const auto *first = reinterpret_cast<const char *>(value(kFirstAboutLine, GTTX_Text));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first).rfind("Farsight ", 0), 0u) << first;
    const auto *authors = reinterpret_cast<const char *>(value(kFirstAboutLine + 5, GTTX_Text));
    EXPECT_STREQ(authors, "Authors");
}

TEST_F(OptionsWindowTest, ToggledFromOutsideTheWindowShowsTheNewValues) {
    ASSERT_TRUE(open());
    click(kDisplayPageButton);
    EXPECT_EQ(value(kDisplayCycle, GTCY_Active), ULONG{kDisplayOwnScreen});
    context->viewerEdit.displayKind = kDisplayWindow;
    refreshOptionsWindow(&context->options);
    EXPECT_EQ(value(kDisplayCycle, GTCY_Active), ULONG{kDisplayWindow});
}

// Each box and cycle changes its option at a click, and the values shown
// again from the records keep what the user set: the window reads an option
// as it writes it.
TEST_F(OptionsWindowTest, EveryBoxAndCycleKeepsWhatTheUserSetWhenShownAgain) {
    ASSERT_TRUE(open());
    const auto edits = [this] { return describeOptions("", 0, "", context->viewerEdit, context->protocolEdit); };
    int worked = 0;
    for (LONG page : {kPageCodecs, kPageMisc, kPageDisplay}) {
        click(static_cast<UWORD>(page));
        for (const GadgetDescriptor *d = optionsPageGadgets[page]; d->kind != kEndOfTable; ++d) {
            if ((d->kind != CHECKBOX_KIND && d->kind != CYCLE_KIND) || disabled(d->id)) continue;
            SCOPED_TRACE(d->id);
            const ULONG tag = d->kind == CHECKBOX_KIND ? GTCB_Checked : GTCY_Active;
            const std::string before = edits();
            click(d->id);
            const uintptr_t shown = value(d->id, tag);
            EXPECT_NE(edits(), before);
            refreshOptionsWindow(&context->options);
            EXPECT_EQ(value(d->id, tag), shown);
            ++worked;
        }
    }
    EXPECT_GE(worked, 24);  // none of the three pages' boxes and cycles passed over
}

TEST_F(OptionsWindowTest, TheScreenModeAndFontRequestersFillTheirFields) {
    ASSERT_TRUE(allocateRequesters(context.get()));
    context->viewerEdit.screenModeChoice = kModeGiven;
    ASSERT_TRUE(open());
    click(kDisplayPageButton);
    click(kScreenSelect);  // the headless requester takes its first mode
    EXPECT_NE(context->viewerEdit.modeId, kNoModeId);
    const auto *name = reinterpret_cast<const char *>(value(kScreenText, GTTX_Text));
    ASSERT_NE(name, nullptr);
    EXPECT_NE(std::string(name), "");

    click(kCustomizePageButton);
    click(kFontSelect);
    const auto *font = reinterpret_cast<const char *>(value(kFontText, GTTX_Text));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::string(font), std::string(context->viewerEdit.fontName) + "/" +
                                     std::to_string(context->viewerEdit.fontSize));
    closeOptionsWindow(&context->options);
    FreeAslRequest(context->fileRequester);
    FreeAslRequest(context->screenModeRequester);
    FreeAslRequest(context->fontRequester);
}

TEST_F(OptionsWindowTest, KeyLettersWorkTheirGadgets) {
    ASSERT_TRUE(open());
    const auto key = [&](UWORD code, UWORD qualifier = 0) {
        IntuiMessage m{};
        m.Class = IDCMP_VANILLAKEY;
        m.Code = code;
        m.Qualifier = qualifier;
        m.IDCMPWindow = window();
        return optionsWindowEvent(&context->options, &m);
    };
    EXPECT_EQ(key('e'), kOptionsNothing);
    EXPECT_EQ(context->protocolEdit.encoderId, 1u);
    EXPECT_EQ(value(kEncoderCycle, GTCY_Active), 1u);
    key('E', IEQUALIFIER_LSHIFT);
    key('E', IEQUALIFIER_LSHIFT);
    EXPECT_EQ(context->protocolEdit.encoderId, 7u);  // back past the first to the last
    key('j');
    EXPECT_EQ(context->protocolEdit.jpegGiven, 1);
    EXPECT_FALSE(disabled(kQualitySlider));
    key('a');
    EXPECT_EQ(context->options.currentPage, kPageAbout);
    key('e');  // not a key of this page
    EXPECT_EQ(context->protocolEdit.encoderId, 7u);
    EXPECT_EQ(key('t'), kOptionsTest);
    EXPECT_EQ(key(27), kOptionsCancel);
}

namespace {

struct Asked {
    std::string title, text;
};
std::vector<Asked> asked;

int recordRequest(const char *title, const char *text, const char *const *, int) {
    asked.push_back({title, text});
    return 0;
}

}  // namespace

// The security of the next connection and listening, as the user edits them
// on the Misc page: taken by Use, kept by Save as, read back from the icon.
TEST_F(OptionsWindowTest, SecurityUserAuthoritiesAndListeningAreUsedAndSaved) {
    ASSERT_TRUE(open());
    click(kPageMisc);
    // No list given: the default one is what is used, and what shows.
    EXPECT_EQ(text(kSecurityString), kDefaultSecurityList);
    EXPECT_EQ(value(kListenBox, GTCB_Checked), 0u);
    EXPECT_EQ(click(kTestButton), kOptionsTest);
    EXPECT_STREQ(context->protocolEdit.security, "");  // still none given: a saved icon follows the default

    click(kListenBox);
    EXPECT_EQ(context->viewerEdit.listen, 1);
    type(kSecurityString, "X509Plain,tlsplain", true);
    EXPECT_STREQ(context->protocolEdit.security, "X509Plain,tlsplain");
    type(kCaFileString, "certs/ca.pem", true);
    EXPECT_STREQ(context->protocolEdit.caFile, "certs/ca.pem");
    // Typed without Return, then Use: the field counts all the same.
    type(kUserString, "alice", false);
    EXPECT_EQ(click(kUseButton), kOptionsUse);
    EXPECT_STREQ(context->protocolEdit.user, "alice");

    const OptionsOutcome outcome = actOnOptionsResult(context.get(), kOptionsUse);
    EXPECT_TRUE(outcome.close);
    EXPECT_STREQ(context->protocol.security, "X509Plain,tlsplain");
    EXPECT_STREQ(context->protocol.user, "alice");
    EXPECT_STREQ(context->protocol.caFile, "certs/ca.pem");

    const std::string folder = makeTestDirectory("farsight-options-security");
    OptionSet read;
    readBackSaved(folder, "Secure", &read);
    EXPECT_STREQ(read.protocol.security, "X509Plain,tlsplain");
    EXPECT_STREQ(read.protocol.user, "alice");
    EXPECT_STREQ(read.protocol.caFile, "certs/ca.pem");
    EXPECT_EQ(read.viewer.listen, 1);
    EXPECT_EQ(read.port, 5901u);  // the port saved, not listening's own default
    read.release();
    removeTestDirectory(folder);
}

// Remote resize on the Display page: the box shows the option, a click sets
// it, Use hands it on to be put in force and Save as keeps it in the icon.
TEST_F(OptionsWindowTest, RemoteResizeIsUsedAndSaved) {
    ASSERT_TRUE(open());
    click(kPageDisplay);
    EXPECT_EQ(value(kRemoteResizeBox, GTCB_Checked), 0u);
    click(kRemoteResizeBox);
    EXPECT_EQ(context->viewerEdit.remoteResize, 1);
    EXPECT_EQ(click(kUseButton), kOptionsUse);
    EXPECT_TRUE(actOnOptionsResult(context.get(), kOptionsUse).apply);

    const std::string folder = makeTestDirectory("farsight-options-resize");
    OptionSet read;
    readBackSaved(folder, "Resizing", &read);
    EXPECT_EQ(read.viewer.remoteResize, 1);
    read.release();
    removeTestDirectory(folder);
}

// A list naming no type is refused as the command line's is: the user is
// told the name, the list in force stays, and the window does not close.
TEST_F(OptionsWindowTest, ASecurityListWithAnUnknownNameIsRefusedNamingIt) {
    static HostOps scripted;
    scripted = headlessHost();
    scripted.request = recordRequest;
    setHostForTesting(&scripted);
    asked.clear();
    copyString(context->protocolEdit.security, "TLSVnc", kSecurityTextCapacity);
    ASSERT_TRUE(open());
    click(kPageMisc);
    EXPECT_EQ(text(kSecurityString), "TLSVnc");

    // Refused when the field is left with Return, or else when a button
    // takes the options; after Return the list in force is shown again, which
    // the button then takes.
    struct Case {
        bool thenReturn;
        LONG button;
        LONG result;
    };
    const Case cases[] = {{true, kTestButton, kOptionsTest},
                          {false, kTestButton, kOptionsNothing},
                          {false, kUseButton, kOptionsNothing},
                          {false, kSaveAsButton, kOptionsNothing}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        asked.clear();
        type(kSecurityString, "TLSVnc,Bogus", c.thenReturn);
        EXPECT_EQ(click(static_cast<UWORD>(c.button)), c.result);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].text.find("\"Bogus\""), std::string::npos) << asked[0].text;
        EXPECT_STREQ(context->protocolEdit.security, "TLSVnc");
        EXPECT_EQ(text(kSecurityString), "TLSVnc");
    }
    asked.clear();
    EXPECT_EQ(click(kUseButton), kOptionsUse);  // the list shown again is a good one
    EXPECT_TRUE(asked.empty());
}
