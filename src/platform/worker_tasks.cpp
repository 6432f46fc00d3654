// The worker tasks on host threads: one queue under one lock, a condition for
// the workers (work came) and one for senders (work done).
#include "platform/worker_tasks.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {
enum : ULONG { kWorkQueued = 1, kWorkRunning = 2, kWorkDone = 3 };
}

struct WorkerPool {
    std::mutex lock;
    std::condition_variable workCame;
    std::condition_variable workFinished;
    WorkMessage *first = nullptr;  // the queue, oldest first
    WorkMessage *last = nullptr;
    ULONG queued = 0;   // messages in the queue
    ULONG free = 0;     // workers started and not running a message
    bool ending = false;
    ULONG most = 0;
    std::vector<std::thread> workers;  // touched by the sender only
};

namespace {

void serve(WorkerPool *pool, ULONG index) {
    std::unique_lock<std::mutex> held(pool->lock);
    for (;;) {
        pool->workCame.wait(held, [pool] { return pool->first != nullptr || pool->ending; });
        WorkMessage *message = pool->first;
        if (message == nullptr) return;  // ending, and nothing left
        pool->first = message->queued;
        if (pool->first == nullptr) pool->last = nullptr;
        --pool->queued;
        --pool->free;
        __atomic_store_n(&message->state, kWorkRunning, __ATOMIC_RELAXED);
        held.unlock();
        message->run(message, index);
        held.lock();
        // Stored to be read without the lock by workDone; what the message
        // wrote before is seen by whoever sees this.
        __atomic_store_n(&message->state, kWorkDone, __ATOMIC_RELEASE);
        ++pool->free;
        pool->workFinished.notify_all();
    }
}

// A thread costs its creation, a stack faulted in and, once it has run on a
// processor, a share of every later change to the memory map: started only
// when the work waiting outnumbers the workers free to take it.
bool startWorker(WorkerPool *pool) {
    {
        std::lock_guard<std::mutex> held(pool->lock);
        ++pool->free;  // free from now on, even before it first waits
    }
    try {
        pool->workers.emplace_back(serve, pool, static_cast<ULONG>(pool->workers.size()));
    } catch (...) {
        std::lock_guard<std::mutex> held(pool->lock);
        --pool->free;
        return false;
    }
    return true;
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
    pool->most = workers;
    try {
        pool->workers.reserve(workers);
    } catch (...) {
        delete pool;
        return nullptr;
    }
    if (!startWorker(pool)) {
        delete pool;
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

ULONG workerCount(WorkerPool *pool) { return pool != nullptr ? static_cast<ULONG>(pool->workers.size()) : 0; }

void putWork(WorkerPool *pool, WorkMessage *message) {
    bool wantsWorker;
    {
        std::lock_guard<std::mutex> held(pool->lock);
        message->queued = nullptr;
        __atomic_store_n(&message->state, kWorkQueued, __ATOMIC_RELAXED);
        if (pool->last != nullptr) {
            pool->last->queued = message;
        } else {
            pool->first = message;
        }
        pool->last = message;
        ++pool->queued;
        wantsWorker = pool->queued > pool->free && pool->workers.size() < pool->most;
    }
    pool->workCame.notify_one();
    // Without a new worker the started ones take it in turn all the same.
    if (wantsWorker) startWorker(pool);
}

bool workDone(WorkerPool *pool, WorkMessage *message) {
    // Asked after every rectangle: without the lock, so that the reader does
    // not contend with a worker finishing.
    (void)pool;
    return __atomic_load_n(&message->state, __ATOMIC_ACQUIRE) == kWorkDone;
}

void waitForWork(WorkerPool *pool, WorkMessage *message) {
    std::unique_lock<std::mutex> held(pool->lock);
    pool->workFinished.wait(held, [message] { return __atomic_load_n(&message->state, __ATOMIC_ACQUIRE) == kWorkDone; });
}
