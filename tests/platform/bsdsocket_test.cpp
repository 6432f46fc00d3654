#include "platform/bsdsocket.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/exec.h"

namespace {

// A connected pair of stream sockets; [0] is waited on, [1] writes to it.
struct SocketPair {
    int ends[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    ~SocketPair() {
        close(ends[0]);
        close(ends[1]);
    }
};

LONG waitReadable(int descriptor, fd_set *set, ULONG *signals) {
    FD_ZERO(set);
    FD_SET(descriptor, set);
    return WaitSelect(descriptor + 1, set, nullptr, nullptr, nullptr, signals);
}

TEST(WaitSelect, EndsOnASignalFromAnotherThread) {
    SocketPair pair;
    Task *self = FindTask(nullptr);
    const BYTE bit = AllocSignal(-1);
    ASSERT_GE(bit, 0);
    const ULONG wanted = 1UL << bit;
    std::thread other([&] { Signal(self, wanted); });

    fd_set set;
    ULONG signals = wanted;
    EXPECT_EQ(waitReadable(pair.ends[0], &set, &signals), 0);
    other.join();
    EXPECT_EQ(signals, wanted);
    EXPECT_FALSE(FD_ISSET(pair.ends[0], &set));
    EXPECT_EQ(SetSignal(0, 0) & wanted, 0u) << "an arrived signal is taken from the task";
    FreeSignal(bit);
}

TEST(WaitSelect, ReportsAReadyDescriptorAndLeavesOtherSignalsPending) {
    SocketPair pair;
    Task *self = FindTask(nullptr);
    const BYTE waitedFor = AllocSignal(-1);
    const BYTE other = AllocSignal(-1);
    ASSERT_GE(other, 0);
    Signal(self, 1UL << other);
    ASSERT_EQ(write(pair.ends[1], "x", 1), 1);

    fd_set set;
    ULONG signals = 1UL << waitedFor;
    EXPECT_EQ(waitReadable(pair.ends[0], &set, &signals), 1);
    EXPECT_EQ(signals, 0u);
    EXPECT_TRUE(FD_ISSET(pair.ends[0], &set));
    EXPECT_NE(SetSignal(0, 1UL << other) & (1UL << other), 0u);
    FreeSignal(waitedFor);
    FreeSignal(other);
}

// Installs the break handler for one test and puts the default back after it.
class BreakTest : public ::testing::Test {
protected:
    void SetUp() override {
        sigaction(SIGINT, nullptr, &previous_);
        InstallBreakHandler();
    }
    void TearDown() override {
        sigaction(SIGINT, &previous_, nullptr);
        SetSignal(0, SIGBREAKF_CTRL_C);
    }
    struct sigaction previous_ = {};
};

TEST_F(BreakTest, CtrlCFailsAPendingWaitOnceWithEintr) {
    SocketPair pair;
    std::thread other([] { kill(getpid(), SIGINT); });
    fd_set set;
    ULONG signals = 0;
    EXPECT_EQ(waitReadable(pair.ends[0], &set, &signals), -1);
    EXPECT_EQ(Errno(), 4);
    other.join();

    // The break is used up: the next wait runs normally.
    timeval now = {0, 0};
    FD_ZERO(&set);
    FD_SET(pair.ends[0], &set);
    EXPECT_EQ(WaitSelect(pair.ends[0] + 1, &set, nullptr, nullptr, &now, nullptr), 0);
}

// Whichever thread the host hands SIGINT to, a receive that blocks on the
// program's task is interrupted.
TEST_F(BreakTest, CtrlCOnAnotherThreadInterruptsABlockingReceive) {
    SocketPair pair;
    std::atomic<bool> returned{false};
    std::thread other([&] {
        // The signal may come before the receive has started; repeat it until
        // the receive has returned. Should it never return, unblock it with a
        // byte so that the test fails instead of hanging.
        for (int attempt = 0; attempt < 10000 && !returned.load(); ++attempt) {
            pthread_kill(pthread_self(), SIGINT);
            usleep(1000);
        }
        if (!returned.load()) {
            ssize_t written = write(pair.ends[1], "x", 1);
            (void)written;
        }
    });
    char byte;
    const ssize_t got = recv(pair.ends[0], &byte, 1, 0);
    const int failure = errno;
    returned.store(true);
    other.join();
    EXPECT_EQ(got, -1);
    EXPECT_EQ(failure, EINTR);
}

}  // namespace
