// The worker tasks on host threads: one queue under one lock, a condition for
// the workers (work came) and one for senders (work done). Waking a sleeping
// thread costs tens of microseconds, as much as decoding a small rectangle:
// a worker that has just finished, and a sender that waits, first look again
// for a short while before they sleep.
#include "platform/worker_tasks.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {
enum : ULONG { kWorkQueued = 1, kWorkRunning = 2, kWorkDone = 3 };
// How long to look before sleeping.
constexpr auto kLookingTime = std::chrono::microseconds(50);

ULONG stateOf(const WorkMessage *message) { return __atomic_load_n(&message->state, __ATOMIC_ACQUIRE); }
void setState(WorkMessage *message, ULONG state) { __atomic_store_n(&message->state, state, __ATOMIC_RELEASE); }

inline void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Looks until seen() or the looking time is over; whether it was seen.
template <typename Seen>
bool lookAWhile(Seen seen) {
    const auto until = std::chrono::steady_clock::now() + kLookingTime;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (seen()) return true;
            pauseBriefly();
        }
        if (std::chrono::steady_clock::now() >= until) return false;
    }
}
}  // namespace

struct WorkerPool {
    std::mutex lock;
    std::condition_variable workCame;
    std::condition_variable workFinished;
    WorkMessage *first = nullptr;  // the queue, oldest first
    WorkMessage *last = nullptr;
    ULONG queued = 0;  // messages in the queue, also read without the lock
    // Workers looking for work rather than sleeping, and senders sleeping
    // until work is done: a wake-up is only sent to a sleeper (sending one
    // costs the sender as much as the sleeper).
    ULONG lookingWorkers = 0;
    ULONG sleepingSenders = 0;
    bool ending = false;
    std::vector<std::thread> workers;
};

namespace {

void serve(WorkerPool *pool) {
    std::unique_lock<std::mutex> held(pool->lock);
    for (;;) {
        if (pool->first == nullptr && !pool->ending) {
            ++pool->lookingWorkers;
            held.unlock();
            lookAWhile([pool] { return __atomic_load_n(&pool->queued, __ATOMIC_RELAXED) != 0; });
            held.lock();
            --pool->lookingWorkers;
        }
        pool->workCame.wait(held, [pool] { return pool->first != nullptr || pool->ending; });
        WorkMessage *message = pool->first;
        if (message == nullptr) return;  // ending, and nothing left
        pool->first = message->queued;
        if (pool->first == nullptr) pool->last = nullptr;
        __atomic_store_n(&pool->queued, pool->queued - 1, __ATOMIC_RELAXED);
        setState(message, kWorkRunning);
        held.unlock();
        message->run(message);
        held.lock();
        setState(message, kWorkDone);
        if (pool->sleepingSenders > 0) pool->workFinished.notify_all();
    }
}

}  // namespace

ULONG onlineProcessors() {
    // The processors this program may run on: a program bound to one core
    // gains nothing from workers.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        return count > 1 ? static_cast<ULONG>(count) : 1;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 1 ? static_cast<ULONG>(online) : 1;
}

WorkerPool *createWorkerPool(ULONG workers) {
    if (workers == 0) return nullptr;
    auto *pool = new (std::nothrow) WorkerPool;
    if (pool == nullptr) return nullptr;
    try {
        pool->workers.reserve(workers);
        for (ULONG i = 0; i < workers; ++i) pool->workers.emplace_back(serve, pool);
    } catch (...) {
        deleteWorkerPool(pool);
        return nullptr;
    }
    return pool;
}

void deleteWorkerPool(WorkerPool *pool) {
    if (pool == nullptr) return;
    {
        std::lock_guard<std::mutex> held(pool->lock);
        pool->ending = true;
    }
    pool->workCame.notify_all();
    for (std::thread &worker : pool->workers) worker.join();
    delete pool;
}

ULONG workerCount(const WorkerPool *pool) { return pool != nullptr ? static_cast<ULONG>(pool->workers.size()) : 0; }

void putWork(WorkerPool *pool, WorkMessage *message) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> held(pool->lock);
        message->queued = nullptr;
        setState(message, kWorkQueued);
        if (pool->last != nullptr) {
            pool->last->queued = message;
        } else {
            pool->first = message;
        }
        pool->last = message;
        __atomic_store_n(&pool->queued, pool->queued + 1, __ATOMIC_RELAXED);
        wake = pool->queued > pool->lookingWorkers;
    }
    if (wake) pool->workCame.notify_one();
}

bool workDone(WorkerPool *, WorkMessage *message) { return stateOf(message) == kWorkDone; }

void waitForWork(WorkerPool *pool, WorkMessage *message) {
    if (lookAWhile([message] { return stateOf(message) == kWorkDone; })) return;
    std::unique_lock<std::mutex> held(pool->lock);
    ++pool->sleepingSenders;
    pool->workFinished.wait(held, [message] { return stateOf(message) == kWorkDone; });
    --pool->sleepingSenders;
}
