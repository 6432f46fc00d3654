#include <gtest/gtest.h>

#include <thread>

#include "platform/exec.h"
#include "platform/utility.h"

TEST(Exec, AllocVecClearsAndFrees) {
    auto *bytes = static_cast<UBYTE *>(AllocVec(100, MEMF_CLEAR));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(bytes[i], 0);
    FreeVec(bytes);
    FreeVec(nullptr);
}

TEST(Exec, PortDeliversInOrderAndSignalsItsTask) {
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    Message first = {}, second = {};
    PutMsg(port, &first);
    PutMsg(port, &second);
    EXPECT_EQ(WaitPort(port), &first);
    EXPECT_EQ(Wait(1UL << port->mp_SigBit), 1UL << port->mp_SigBit);
    EXPECT_EQ(GetMsg(port), &first);
    EXPECT_EQ(GetMsg(port), &second);
    EXPECT_EQ(GetMsg(port), nullptr);
    DeleteMsgPort(port);
}

TEST(Exec, SignalFromAnotherThreadEndsWait) {
    Task *self = FindTask(nullptr);
    BYTE bit = AllocSignal(-1);
    ASSERT_GE(bit, 16);
    std::thread other([&] { Signal(self, 1UL << bit); });
    EXPECT_EQ(Wait(1UL << bit), 1UL << bit);
    other.join();
    EXPECT_EQ(SetSignal(0, 0) & (1UL << bit), 0u);
    FreeSignal(bit);
}

TEST(Exec, SignalBitsAreHandedOutOnce) {
    BYTE a = AllocSignal(-1);
    BYTE b = AllocSignal(-1);
    EXPECT_NE(a, b);
    EXPECT_EQ(AllocSignal(a), -1);
    FreeSignal(a);
    EXPECT_EQ(AllocSignal(a), a);
    FreeSignal(a);
    FreeSignal(b);
}

TEST(Utility, TagListsFollowMoreAndSkip) {
    TagItem tail[] = {{TAG_USER + 3, 33}, {TAG_DONE, 0}};
    TagItem head[] = {{TAG_USER + 1, 11}, {TAG_SKIP, 1},  {TAG_USER + 2, 22},
                      {TAG_IGNORE, 0},    {TAG_MORE, reinterpret_cast<uintptr_t>(tail)}};
    EXPECT_EQ(GetTagData(TAG_USER + 1, 0, head), 11u);
    EXPECT_EQ(GetTagData(TAG_USER + 2, 99, head), 99u);
    EXPECT_EQ(GetTagData(TAG_USER + 3, 0, head), 33u);
    EXPECT_EQ(FindTagItem(TAG_USER + 4, head), nullptr);
}
