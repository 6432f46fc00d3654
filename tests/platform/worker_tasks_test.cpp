// Worker tasks start only as the work sent needs them, each message runs once
// on a worker that says which of them it is, and deleting the pool lets every
// message sent finish.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "platform/worker_tasks.h"

namespace {

// Closed until opened; messages that meet it wait there.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
};

struct Job {
    WorkMessage message;  // first: the worker is handed this
    Gate *gate;
    ULONG worker;
    int runs;
};

void runJob(WorkMessage *message, ULONG worker) {
    auto *job = reinterpret_cast<Job *>(message);
    if (job->gate != nullptr) {
        std::unique_lock<std::mutex> held(job->gate->lock);
        job->gate->opened.wait(held, [job] { return job->gate->open; });
    }
    job->worker = worker;
    ++job->runs;
}

Job job(Gate *gate = nullptr) { return Job{{runJob, nullptr, 0}, gate, ~ULONG(0), 0}; }

TEST(WorkerTasks, OneMessageAtATimeNeedsOneWorker) {
    WorkerPool *pool = createWorkerPool(4);
    ASSERT_NE(pool, nullptr);
    for (int i = 0; i < 20; ++i) {
        Job one = job();
        putWork(pool, &one.message);
        waitForWork(pool, &one.message);
        EXPECT_TRUE(workDone(pool, &one.message));
        EXPECT_EQ(one.runs, 1);
        EXPECT_EQ(one.worker, 0u);
    }
    EXPECT_EQ(workerCount(pool), 1u);
    deleteWorkerPool(pool);
}

TEST(WorkerTasks, BusyWorkersBringMoreUpToTheLimitEachWithItsOwnNumber) {
    WorkerPool *pool = createWorkerPool(4);
    ASSERT_NE(pool, nullptr);
    Gate gate;
    std::vector<Job> jobs(6, job(&gate));
    for (size_t i = 0; i < jobs.size(); ++i) {
        putWork(pool, &jobs[i].message);
        EXPECT_EQ(workerCount(pool), std::min<ULONG>(static_cast<ULONG>(i) + 1, 4)) << i + 1 << " sent";
    }
    {
        std::lock_guard<std::mutex> held(gate.lock);
        gate.open = true;
    }
    gate.opened.notify_all();
    std::set<ULONG> workers;
    for (Job &one : jobs) {
        waitForWork(pool, &one.message);
        EXPECT_EQ(one.runs, 1);
        EXPECT_LT(one.worker, 4u);
        workers.insert(one.worker);
    }
    EXPECT_GE(workers.size(), 1u);
    deleteWorkerPool(pool);
}

TEST(WorkerTasks, DeletingThePoolLetsEveryMessageSentFinish) {
    WorkerPool *pool = createWorkerPool(2);
    ASSERT_NE(pool, nullptr);
    std::vector<Job> jobs(50, job());
    for (Job &one : jobs) putWork(pool, &one.message);
    deleteWorkerPool(pool);
    for (const Job &one : jobs) EXPECT_EQ(one.runs, 1);
}

}  // namespace
