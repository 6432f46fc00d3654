// AppIcons on the headless host: shown with their text, a double-click posts
// the AppMessage, removing one takes it away.
#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/icon.h"
#include "platform/workbench.h"

namespace {

class AppIcons : public ::testing::Test {
protected:
    void SetUp() override {
        setHostForTesting(&headlessHost());
        port = CreateMsgPort();
        ASSERT_NE(port, nullptr);
    }
    void TearDown() override {
        while (Message *message = GetMsg(port)) ReplyMsg(message);
        DeleteMsgPort(port);
        setHostForTesting(nullptr);
    }
    static std::string textOf(int index) {
        HeadlessWindowState state{};
        return headlessWindowState(headlessAppIcon(index), &state) ? state.title : "";
    }
    MsgPort *port = nullptr;
};

TEST_F(AppIcons, ADoubleClickPostsTheIconsMessage) {
    const int windows = headlessWindowCount();
    AppIcon *icon = AddAppIconA(1, 77, "Farsight [host:5900]", port, 0, nullptr, nullptr);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(headlessAppIconCount(), 1);
    EXPECT_EQ(textOf(0), "Farsight [host:5900]");
    EXPECT_EQ(headlessWindowCount(), windows);  // not one of the program's windows
    // Its picture is the default one over the background, not a blank.
    HeadlessWindowState state{};
    ASSERT_TRUE(headlessWindowState(headlessAppIcon(0), &state));
    int differing = 0;
    for (int y = 0; y < state.height; ++y) {
        for (int x = 0; x < state.width; ++x) differing += headlessWindowPixel(headlessAppIcon(0), x, y) != 0xAAAAAA;
    }
    EXPECT_GT(differing, 50);

    // One click is nothing; two are the message.
    headlessButton(headlessAppIcon(0), 1, true, 10, 10, 0);
    headlessButton(headlessAppIcon(0), 1, false, 10, 10, 0);
    host().pumpEvents();
    EXPECT_EQ(GetMsg(port), nullptr);
    headlessDoubleClick(headlessAppIcon(0), 10, 10);
    host().pumpEvents();
    auto *message = reinterpret_cast<AppMessage *>(GetMsg(port));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->am_Type, AMTYPE_APPICON);
    EXPECT_EQ(message->am_ID, 1u);
    EXPECT_EQ(message->am_UserData, 77u);
    EXPECT_EQ(message->am_NumArgs, 0);
    EXPECT_EQ(GetMsg(port), nullptr);
    // Removed while its message is still held: the message stays readable until replied.
    EXPECT_TRUE(RemoveAppIcon(icon));
    EXPECT_EQ(headlessAppIconCount(), 0);
    EXPECT_EQ(message->am_ID, 1u);
    ReplyMsg(&message->am_Message);
    EXPECT_FALSE(RemoveAppIcon(icon));
    EXPECT_FALSE(RemoveAppIcon(nullptr));
}

TEST_F(AppIcons, AnIconsOwnPictureAndSeveralIconsSideBySide) {
    DiskObject *object = GetDefDiskObject(WBPROJECT);
    ASSERT_NE(object, nullptr);
    AppIcon *first = AddAppIconA(1, 0, "One", port, 0, object, nullptr);
    AppIcon *second = AddAppIconA(2, 0, "Two", port, 0, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(headlessAppIconCount(), 2);
    HeadlessWindowState a{}, b{};
    ASSERT_TRUE(headlessWindowState(headlessAppIcon(0), &a));
    ASSERT_TRUE(headlessWindowState(headlessAppIcon(1), &b));
    EXPECT_NE(a.left, b.left);
    headlessDoubleClick(headlessAppIcon(textOf(0) == "Two" ? 0 : 1), 5, 5);
    host().pumpEvents();
    auto *message = reinterpret_cast<AppMessage *>(GetMsg(port));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->am_ID, 2u);
    ReplyMsg(&message->am_Message);
    EXPECT_TRUE(RemoveAppIcon(first));
    EXPECT_TRUE(RemoveAppIcon(second));
    FreeDiskObject(object);
}

}  // namespace
