#include "bsdsocket.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "exec.h"
#include "host/host.h"
#include "timer.h"

namespace {

std::atomic<Task *> breakTask{nullptr};
pthread_t breakThread;

void onInterrupt(int) {
    int saved = errno;
    Signal(breakTask.load(), SIGBREAKF_CTRL_C);
    // The host may hand the signal to any of its threads; only on the task's
    // own thread does it interrupt a blocking recv(), so pass it on there.
    if (breakTask.load() != nullptr && !pthread_equal(pthread_self(), breakThread)) pthread_kill(breakThread, SIGINT);
    errno = saved;
}

// A pending Ctrl-C ends the call the way the stack does it: once, with EINTR.
bool takeBreak(Task *self) {
    if (breakTask.load() != self) return false;
    ULONG old = SetSignal(0, SIGBREAKF_CTRL_C);
    return (old & SIGBREAKF_CTRL_C) != 0;
}

void markReady(fd_set *set, int descriptor, bool ready) {
    if (set == nullptr || !FD_ISSET(descriptor, set)) return;
    if (!ready) FD_CLR(descriptor, set);
}

}  // namespace

void InstallBreakHandler() {
    breakThread = pthread_self();
    breakTask.store(FindTask(nullptr));
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking recv() must fail with EINTR
    sigaction(SIGINT, &action, nullptr);
}

namespace {
// The stack keeps its error number apart from the C library's errno, which
// every later call (drawing, the host) may overwrite: a failed wait's number
// stays until a wait succeeds again.
thread_local int waitErrorNumber = 0;

LONG waitFailed(int errorNumber) {
    waitErrorNumber = errorNumber;
    errno = errorNumber;
    return -1;
}
}  // namespace

LONG WaitSelect(LONG nfds, fd_set *readFds, fd_set *writeFds, fd_set *exceptFds, struct timeval *timeout,
                ULONG *signals) {
    Task *self = FindTask(nullptr);
    ULONG wanted = signals != nullptr ? *signals : 0;
    if (signals != nullptr) *signals = 0;
    if (nfds > FD_SETSIZE) nfds = FD_SETSIZE;

    std::vector<pollfd> polled;
    std::vector<int> descriptors;
    for (int d = 0; d < nfds; ++d) {
        short events = 0;
        if (readFds != nullptr && FD_ISSET(d, readFds)) events |= POLLIN;
        if (writeFds != nullptr && FD_ISSET(d, writeFds)) events |= POLLOUT;
        if (exceptFds != nullptr && FD_ISSET(d, exceptFds)) events |= POLLPRI;
        if (events != 0) {
            polled.push_back({d, events, 0});
            descriptors.push_back(d);
        }
    }
    const size_t socketCount = polled.size();
    polled.push_back({TaskWakeDescriptor(self), POLLIN, 0});
    const int hostDescriptor = host().eventDescriptor();
    if (hostDescriptor >= 0) polled.push_back({hostDescriptor, POLLIN, 0});

    const bool timed = timeout != nullptr;
    const long long deadline =
        timed ? monotonicMs() + timeout->tv_sec * 1000LL + (timeout->tv_usec + 999) / 1000 : 0;

    for (;;) {
        host().pumpEvents();
        TaskAcknowledgeWake(self);
        if (takeBreak(self)) return waitFailed(EINTR);
        ULONG arrived = SetSignal(0, wanted) & wanted;
        int wait = -1;
        if (arrived != 0 || host().eventsQueued()) {
            wait = 0;
        } else if (timed) {
            long long left = deadline - monotonicMs();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        for (auto &p : polled) p.revents = 0;
        int ready = poll(polled.data(), polled.size(), wait);
        if (ready < 0) {
            const int failure = errno;
            SetSignal(arrived, arrived);  // signals taken above stay pending
            if (failure == EINTR && takeBreak(self)) return waitFailed(EINTR);
            if (failure == EINTR) continue;
            return waitFailed(failure);
        }
        int readyDescriptors = 0;
        for (size_t i = 0; i < socketCount; ++i) {
            if (polled[i].revents != 0) ++readyDescriptors;
        }
        arrived |= SetSignal(0, wanted) & wanted;
        const bool timedOut = timed && monotonicMs() >= deadline;
        if (readyDescriptors > 0 || arrived != 0 || timedOut) {
            for (size_t i = 0; i < socketCount; ++i) {
                const int d = descriptors[i];
                const short got = polled[i].revents;
                markReady(readFds, d, (got & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0);
                markReady(writeFds, d, (got & (POLLOUT | POLLERR | POLLHUP)) != 0);
                markReady(exceptFds, d, (got & POLLPRI) != 0);
            }
            if (signals != nullptr) *signals = arrived;
            waitErrorNumber = 0;
            return readyDescriptors;
        }
        // Only the wake-up or host descriptor fired: pump and look again.
    }
}

LONG CloseSocket(LONG descriptor) { return close(descriptor); }

LONG Errno() { return waitErrorNumber != 0 ? waitErrorNumber : errno; }
