// The connection window on the headless host: what it shows when it opens,
// the keys typed into its fields, and what its messages ask for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "gui/connection_window.h"
#include "shell/dialogs.h"
#include "platform/gadtools.h"
#include "platform/host/host.h"
#include "platform/intuition.h"
#include "platform/intuition_private.h"
#include "shell/client_context.h"
#include "support/scripted_server.h"
#include "support/test_directory.h"

namespace {

enum : UWORD { kHost = 0, kPassword = 1, kViewOnly = 2, kConnect = 3, kOptions = 4, kQuit = 5, kUser = 6 };
enum : UWORD {
    kRawA = 0x20, kRawS = 0x21, kRawD = 0x22, kRawReturn = 0x44, kRawTab = 0x42, kRawEscape = 0x45, kRawBackspace = 0x41,
    kRawUp = 0x4C, kRawDown = 0x4D, kRawLeft = 0x4F,
};

class ConnectionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setHostForTesting(&headlessHost());
        folder = makeTestDirectory("farsight-connection-window");
        if (const char *old = std::getenv("XDG_CONFIG_HOME")) oldConfig = old;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        unsetenv(kHostsVariable);
        unsetenv(kHideCharVariable);
        context = makeClientContext();
        context->sharedPort = CreateMsgPort();
        ASSERT_NE(context->sharedPort, nullptr);
        openDialogFont(&context->dialogFont, nullptr, 0);
        initConnectionWindow(&context->connectionWindow);
    }
    void TearDown() override {
        closeConnectionWindow(&context->connectionWindow);
        closeDialogFont(&context->dialogFont);
        while (Message *message = GetMsg(context->sharedPort)) ReplyMsg(message);
        DeleteMsgPort(context->sharedPort);
        host().pumpEvents();
        setHostForTesting(nullptr);
        unsetenv(kHostsVariable);
        unsetenv(kHideCharVariable);
        if (!oldConfig.empty())
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        removeTestDirectory(folder);
    }

    Window *open(const char *host = "", ULONG port = 5900, const char *password = "") {
        std::strcpy(context->host, host);
        context->port = port;
        std::strcpy(context->password, password);
        if (!showConnectionWindow(context.get(), &context->viewer)) return nullptr;
        return record()->dialog.window;
    }
    ConnectionWindow *record() { return &context->connectionWindow; }
    Window *window() { return record()->dialog.window; }

    Gadget *gadget(UWORD id) {
        for (Gadget *g = window()->FirstGadget; g != nullptr; g = g->NextGadget)
            if (g->GadgetID == id && g->Width > 0 && g != window()->FirstGadget) return g;
        return nullptr;
    }
    std::string field(UWORD id) {
        const auto *info = static_cast<const StringInfo *>(gadget(id)->SpecialInfo);
        return info->Buffer;
    }
    WORD cursor(UWORD id) { return static_cast<const StringInfo *>(gadget(id)->SpecialInfo)->BufferPos; }
    Gadget *active() { return recordOf(window())->activeGadget; }

    // A key pressed and released; what the window reported goes through its
    // event function, the last result that was not "nothing" is returned.
    LONG key(UWORD raw, UWORD qualifiers = 0) {
        headlessKey(recordOf(window())->host, raw, true, qualifiers);
        headlessKey(recordOf(window())->host, raw, false, qualifiers);
        return serve();
    }
    LONG serve() {
        host().pumpEvents();
        LONG result = kConnectionEventNone;
        while (auto *message = reinterpret_cast<IntuiMessage *>(GetMsg(context->sharedPort))) {
            if (message->IDCMPWindow == window()) {
                const LONG r = connectionWindowEvent(record(), message);
                if (r != kConnectionEventNone) result = r;
            }
            ReplyMsg(&message->ExecMessage);
        }
        return result;
    }
    LONG event(ULONG messageClass, UWORD code = 0, APTR address = nullptr) {
        IntuiMessage m{};
        m.Class = messageClass;
        m.Code = code;
        m.IAddress = address;
        m.IDCMPWindow = window();
        return connectionWindowEvent(record(), &m);
    }

    std::unique_ptr<ClientContext> context;
    std::string folder, oldConfig;
};

}  // namespace

TEST_F(ConnectionWindowTest, FirstOpeningFillsTheFieldsAndActivatesTheOneToType) {
    struct Case {
        const char *host;
        ULONG port;
        const char *password;
        const char *shownHost, *shownPassword;
        UWORD activeField;
    };
    setenv(kHostsVariable, "recent:5902\nolder", 1);
    const Case cases[] = {
        {"", 5900, "", "recent:5902", "", kHost},          // the most recent host, to be confirmed or changed
        {"server", 5900, "", "server", "", kPassword},     // the default port goes unsaid
        {"server", 5901, "abc", "server:5901", "***", kPassword},
        // A system password for a Plain login is shown and kept whole.
        {"server", 5900, "correct-horse-battery", "server", "*********************", kPassword},
    };
    for (const Case &c : cases) {
        ASSERT_NE(open(c.host, c.port, c.password), nullptr);
        EXPECT_EQ(field(kHost), c.shownHost) << c.host;
        EXPECT_EQ(field(kPassword), c.shownPassword) << c.host;
        EXPECT_STREQ(connectionPassword(record()), c.password) << c.host;
        EXPECT_EQ(active(), gadget(c.activeField)) << c.host;
        closeConnectionWindow(record());
    }
    // Without a history the host field is empty, and the mask is the variable's.
    unsetenv(kHostsVariable);
    setenv(kHideCharVariable, "#", 1);
    ASSERT_NE(open("", 5900, "pw"), nullptr);
    EXPECT_EQ(field(kHost), "");
    EXPECT_EQ(field(kPassword), "##");
}

TEST_F(ConnectionWindowTest, CursorKeysBrowseTheHistoryAndComeBackToWhatWasTyped) {
    setenv(kHostsVariable, "first\nsecond", 1);
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(active(), gadget(kHost));
    key(kRawA);  // "firsta", typed
    ASSERT_EQ(field(kHost), "firsta");
    key(kRawDown);
    EXPECT_EQ(field(kHost), "first");
    key(kRawDown);
    EXPECT_EQ(field(kHost), "second");
    key(kRawDown);  // past the last entry nothing changes
    EXPECT_EQ(field(kHost), "second");
    key(kRawUp);
    EXPECT_EQ(field(kHost), "first");
    key(kRawUp);
    EXPECT_EQ(field(kHost), "firsta");
    EXPECT_EQ(cursor(kHost), 6);
    key(kRawUp);  // at the typed text already
    EXPECT_EQ(field(kHost), "firsta");
}

TEST_F(ConnectionWindowTest, PasswordFieldShowsMasksAndKeepsTheRealCharacters) {
    ASSERT_NE(open("server"), nullptr);
    ASSERT_EQ(active(), gadget(kPassword));
    key(kRawA);
    key(kRawS);
    key(kRawD);
    EXPECT_EQ(field(kPassword), "***");
    EXPECT_STREQ(connectionPassword(record()), "asd");
    key(kRawLeft);
    key(kRawBackspace);  // the middle one
    EXPECT_EQ(field(kPassword), "**");
    EXPECT_STREQ(connectionPassword(record()), "ad");
    key(kRawS, IEQUALIFIER_LSHIFT);  // typed where it was
    EXPECT_EQ(field(kPassword), "***");
    EXPECT_STREQ(connectionPassword(record()), "aSd");
    key(kRawBackspace, IEQUALIFIER_LSHIFT);  // everything before the cursor at once
    EXPECT_EQ(field(kPassword), "*");
    EXPECT_STREQ(connectionPassword(record()), "d");

    // Typed on well past VNC's 8 characters, up to what the session holds.
    for (int i = 0; i < 300; ++i) key(kRawA);
    EXPECT_EQ(field(kPassword), std::string(kPasswordCapacity - 1, '*'));
    EXPECT_EQ(std::string(connectionPassword(record())), std::string(kPasswordCapacity - 2, 'a') + "d");
}

TEST_F(ConnectionWindowTest, ReturnInThePasswordFieldConnectsOnlyWithAHost) {
    ASSERT_NE(open(), nullptr);  // no history: the host field is empty
    ActivateGadget(gadget(kPassword), window(), nullptr);
    EXPECT_EQ(key(kRawReturn), kConnectionEventNone);
    EXPECT_EQ(active(), gadget(kHost));  // the cursor goes where something is missing
    key(kRawA);
    key(kRawReturn);  // ends the host field, on to the password
    EXPECT_EQ(active(), gadget(kPassword));
    EXPECT_EQ(key(kRawReturn), kConnectionEventConnect);
    ULONG port = 5900;
    EXPECT_STREQ(connectionHost(record(), &port), "a");

    // Tab goes round the two fields without connecting; Escape leaves them,
    // and the next key only brings the cursor back to the field left.
    ActivateGadget(gadget(kHost), window(), nullptr);
    EXPECT_EQ(key(kRawTab), kConnectionEventNone);
    EXPECT_EQ(active(), gadget(kPassword));
    EXPECT_EQ(key(kRawTab), kConnectionEventNone);
    EXPECT_EQ(active(), gadget(kHost));
    EXPECT_EQ(key(kRawEscape), kConnectionEventNone);
    EXPECT_EQ(active(), nullptr);
    EXPECT_EQ(key(kRawS), kConnectionEventNone);
    EXPECT_EQ(active(), gadget(kHost));
    EXPECT_EQ(field(kHost), "a");
}

TEST_F(ConnectionWindowTest, KeysAndGadgetsOutsideTheFieldsAskForTheirCommands) {
    ASSERT_NE(open("server"), nullptr);
    struct Case {
        ULONG messageClass;
        UWORD code;
        UWORD gadgetId;  // for GADGETUP
        LONG result;
    };
    const Case cases[] = {
        {IDCMP_CLOSEWINDOW, 0, 0, kConnectionEventQuit},   {IDCMP_VANILLAKEY, 'o', 0, kConnectionEventOptions},
        {IDCMP_VANILLAKEY, 'O', 0, kConnectionEventOptions}, {IDCMP_VANILLAKEY, 13, 0, kConnectionEventConnect},
        {IDCMP_VANILLAKEY, 27, 0, kConnectionEventQuit},   {IDCMP_VANILLAKEY, 'x', 0, kConnectionEventNone},
        {IDCMP_GADGETUP, 0, kConnect, kConnectionEventConnect}, {IDCMP_GADGETUP, 0, kOptions, kConnectionEventOptions},
        {IDCMP_GADGETUP, 0, kQuit, kConnectionEventQuit},
    };
    for (const Case &c : cases) {
        APTR address = c.messageClass == IDCMP_GADGETUP ? gadget(c.gadgetId) : nullptr;
        EXPECT_EQ(event(c.messageClass, c.code, address), c.result) << c.messageClass << " " << c.code;
    }
    // "v" toggles View only in the options in force and in the checkbox.
    context->viewer.viewOnly = 0;
    EXPECT_EQ(event(IDCMP_VANILLAKEY, 'v'), kConnectionEventNone);
    EXPECT_EQ(context->viewer.viewOnly, 1);
    EXPECT_NE(gadget(kViewOnly)->Flags & GFLG_SELECTED, 0);
    event(IDCMP_VANILLAKEY, 'V');
    EXPECT_EQ(context->viewer.viewOnly, 0);
    EXPECT_EQ(gadget(kViewOnly)->Flags & GFLG_SELECTED, 0);
}

TEST_F(ConnectionWindowTest, ConnectingRemembersTheHostAsTyped) {
    setenv(kHostsVariable, "older", 1);
    ASSERT_NE(open("server", 5901), nullptr);
    ULONG port = 5900;
    EXPECT_STREQ(connectionHost(record(), &port), "server");
    EXPECT_EQ(port, 5901u);
    rememberHost(record());
    unsetenv(kHostsVariable);  // what was saved comes back from the file
    closeConnectionWindow(record());
    ASSERT_NE(open(), nullptr);
    EXPECT_STREQ(record()->history.text, "server:5901\nolder");
    EXPECT_EQ(field(kHost), "server:5901");
}

TEST_F(ConnectionWindowTest, ClosedWithTheDisplayItComesBackAndComesForwardWhenShownAgain) {
    ASSERT_NE(open("server", 5901, "pw"), nullptr);
    Window *first = window();
    ASSERT_TRUE(showConnectionWindow(context.get(), &context->viewer));  // already open: only brought forward
    EXPECT_EQ(window(), first);

    Screen *screen = first->WScreen;
    closeDialogs(context.get(), screen, kAllDialogs);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(context->openDialogs[0], ULONG{kDialogConnection});
    ASSERT_EQ(reopenDialogs(context.get(), kAllDialogs), 1);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(field(kHost), "server:5901");
    EXPECT_EQ(field(kPassword), "**");
}

// The User field is there for a user name given before, or once a server
// offered the login by user name; it lies between the host and the password,
// and its text is the user name the window gives.
TEST_F(ConnectionWindowTest, TheUserFieldShowsWhenAUserIsGivenOrAServerOfferedPlain) {
    struct Case {
        const char *user;
        UWORD plainOffered;
        const char *host;
        bool shown;
        UWORD activeField;
    };
    const Case cases[] = {
        {"", 0, "server", false, kPassword},
        {"alice", 0, "server", true, kPassword},
        {"", 1, "server", true, kUser},  // what is missing is asked first
        {"", 1, "", true, kHost},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.plainOffered) + " " + c.host);
        std::snprintf(context->protocol.user, kUserCapacity, "%s", c.user);
        context->security.plainOffered = c.plainOffered;
        ASSERT_NE(open(c.host, 5900, ""), nullptr);
        ASSERT_EQ(gadget(kUser) != nullptr, c.shown);
        EXPECT_EQ(active(), gadget(c.activeField));
        if (!c.shown) {
            EXPECT_EQ(connectionUser(record()), nullptr);
            closeConnectionWindow(record());
            continue;
        }
        EXPECT_EQ(field(kUser), c.user);
        EXPECT_LT(gadget(kHost)->TopEdge + gadget(kHost)->Height, gadget(kUser)->TopEdge);
        EXPECT_LT(gadget(kUser)->TopEdge + gadget(kUser)->Height, gadget(kPassword)->TopEdge);
        EXPECT_LT(gadget(kPassword)->TopEdge + gadget(kPassword)->Height, gadget(kConnect)->TopEdge);
        closeConnectionWindow(record());
    }

    // Return in the host field goes on to the user, Return there to the password.
    context->security.plainOffered = 1;
    context->protocol.user[0] = '\0';
    ASSERT_NE(open("", 5900, ""), nullptr);
    key(kRawA);
    key(kRawReturn);
    EXPECT_EQ(active(), gadget(kUser));
    key(kRawS);
    key(kRawA);
    key(kRawReturn);
    EXPECT_EQ(active(), gadget(kPassword));
    EXPECT_STREQ(connectionUser(record()), "sa");
}
