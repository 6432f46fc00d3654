// The options window before a session, beside the connection window, on the
// headless host: Save as with the file requester answered as the user would
// (the icon written from the edit copies and the connection window's
// fields), and a new font for both windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/resources.h"
#include "display/display_setup.h"
#include "gui/connection_window.h"
#include "platform/asl.h"
#include "platform/host/host.h"
#include "platform/icon.h"
#include "platform/intuition.h"
#include "platform/intuition_private.h"
#include "shell/client_context.h"
#include "shell/dialogs.h"
#include "shell/actions.h"
#include "shell/options_dialog.h"
#include "shell/viewer_options.h"
#include "support/scripted_server.h"
#include "support/test_directory.h"

namespace {

enum : UWORD { kRawH = 0x25, kRawO = 0x18, kRawM = 0x37, kRawE = 0x12, kRawReturn = 0x44 };

class OptionsBeforeSession : public ::testing::Test {
protected:
    void SetUp() override {
        setHostForTesting(&headlessHost());
        folder = makeTestDirectory("farsight-save-options");
        if (const char *old = std::getenv("XDG_CONFIG_HOME")) oldConfig = old;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        context = makeClientContext();
        context->sharedPort = CreateMsgPort();
        ASSERT_NE(context->sharedPort, nullptr);
        openDialogFont(&context->dialogFont, nullptr, 0);
        initConnectionWindow(&context->connectionWindow);
        // No viewer window yet: the box kept for its opening is what is saved.
        initDisplay(&context->display, nullptr, nullptr, context.get(), context->sharedPort, -1, -1, -1, -1);
        ASSERT_TRUE(allocateRequesters(context.get()));
        context->viewerEdit = context->viewer;
        context->protocolEdit = context->protocol;
        // The requester opens on the test's folder; the user types "home".
        copyString(static_cast<FileRequester *>(context->fileRequester)->fr_Drawer, folder.c_str(), 1024);
        setRequesterHookForTesting(
            [](Window *requester, void *) {
                std::vector<Gadget *> gadgets;
                for (Gadget *g = requester->FirstGadget; g != nullptr; g = g->NextGadget)
                    if (g->Width > 0) gadgets.push_back(g);
                HostWindow *window = recordOf(requester)->host;
                const Gadget *file = gadgets.at(2);  // the list, the drawer, the file name
                const int x = file->LeftEdge + file->Width / 2, y = file->TopEdge + file->Height / 2;
                headlessButton(window, 1, true, x, y, 0);
                headlessButton(window, 1, false, x, y, 0);
                for (UWORD key : {kRawH, kRawO, kRawM, kRawE, kRawReturn}) {
                    headlessKey(window, key, true, 0);
                    headlessKey(window, key, false, 0);
                }
            },
            nullptr);
    }
    void TearDown() override {
        setRequesterHookForTesting(nullptr, nullptr);
        closeOptionsWindow(&context->options);
        closeConnectionWindow(&context->connectionWindow);
        FreeAslRequest(context->fileRequester);
        FreeAslRequest(context->screenModeRequester);
        FreeAslRequest(context->fontRequester);
        closeDialogFont(&context->dialogFont);
        while (Message *message = GetMsg(context->sharedPort)) ReplyMsg(message);
        DeleteMsgPort(context->sharedPort);
        host().pumpEvents();
        setHostForTesting(nullptr);
        if (!oldConfig.empty())
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        removeTestDirectory(folder);
    }

    std::vector<std::string> savedToolTypes() {
        std::vector<std::string> out;
        DiskObject *icon = GetDiskObject((folder + "/home").c_str());
        EXPECT_NE(icon, nullptr);
        if (icon == nullptr) return out;
        for (char **entry = icon->do_ToolTypes; entry != nullptr && *entry != nullptr; ++entry) out.push_back(*entry);
        FreeDiskObject(icon);
        return out;
    }

    std::unique_ptr<ClientContext> context;
    std::string folder, oldConfig;
};

}  // namespace

TEST_F(OptionsBeforeSession, TheEditCopiesGoIntoTheNamedIcon) {
    copyString(context->host, "example.org", kHostCapacity);
    context->viewerEdit.toolbar = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(saveEditedOptions(context.get()), 1);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(savedToolTypes(), (std::vector<std::string>{"HOST=example.org", "PORT=5900", "TOOLBAR"}));
    EXPECT_EQ(context->viewer.toolbar, 0);  // saved, not applied
}

TEST_F(OptionsBeforeSession, AnOpenConnectionWindowGivesTheHostPortAndPassword) {
    copyString(context->host, "old.example", kHostCapacity);
    ASSERT_TRUE(openConnectionWindow(&context->connectionWindow, context.get(), &context->display, "example.org",
                                     5905, "pw", &context->viewer, kDefaultPort, &context->dialogFont));
    testing::internal::CaptureStderr();
    EXPECT_EQ(saveEditedOptions(context.get()), 1);
    (void)testing::internal::GetCapturedStderr();
    const std::vector<std::string> types = savedToolTypes();
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0], "HOST=example.org");
    EXPECT_EQ(types[1], "PORT=5905");
    EXPECT_EQ(types[2].rfind("SPASS=", 0), 0u);
    // They stay in the context.
    EXPECT_STREQ(context->host, "example.org");
    EXPECT_EQ(context->port, 5905u);
    EXPECT_STREQ(context->password, "pw");
}

TEST_F(OptionsBeforeSession, ANewFontRebuildsTheConnectionAndOptionsWindowsInTheirOrder) {
    ASSERT_TRUE(openConnectionWindow(&context->connectionWindow, context.get(), &context->display, "example.org",
                                     5900, "", &context->viewer, kDefaultPort, &context->dialogFont));
    ASSERT_EQ(performAction(context.get(), kActionOptions), 1);
    ASSERT_NE(context->options.dialog.window, nullptr);
    context->viewerEdit.fontSize = 11;
    EXPECT_EQ(applyViewerOptions(context.get(), context->viewerEdit), 1);
    EXPECT_EQ(context->dialogFont.size, 11u);
    ASSERT_NE(context->connectionWindow.dialog.window, nullptr);
    ASSERT_NE(context->options.dialog.window, nullptr);
    EXPECT_EQ(context->options.dialog.window->WScreen->LayerInfo.top_layer->Window, context->options.dialog.window);
}
