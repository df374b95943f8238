// The one-thread job pool: capacity, refusals that leave the job with the caller, order of
// work, a throwing job, and shut-down.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/downant/ThreadPool.h"
#include "platform/base/Clock.h"
#include "platform/base/Sync.h"

namespace {

using DOWNANT::CThreadPool;
using DOWNANT::CThreadRequest;

// Queues jobs that write their id into a shared Journal and reads the journal once the pool's
// worker has stopped. The jobs run on the worker thread, so the list has a mutex and the
// destruction count is atomic. A gate event can hold the worker inside a job, which lets a test
// fill the queue exactly. Each Journal is declared before its pool and so outlives the jobs that
// refer to it.
struct Journal {
    std::mutex mutex;
    std::vector<int> ran;
    std::atomic<int> destroyed{0};
};

// Reports its start, waits at the gate if it has one, notes its id and only then throws if told
// to, so a throwing job still appears in the journal.
class RecordingJob : public CThreadRequest {
public:
    RecordingJob(Journal& journal, int id, plat::Event* gate = nullptr, plat::Event* started = nullptr,
                 bool throws = false)
        : journal_(journal), id_(id), gate_(gate), started_(started), throws_(throws) {}
    ~RecordingJob() override { ++journal_.destroyed; }
    void Run(int) override {
        if (started_ != nullptr) {
            started_->Set();
        }
        if (gate_ != nullptr) {
            gate_->Wait(plat::kInfinite);
        }
        {
            std::lock_guard<std::mutex> lock(journal_.mutex);
            journal_.ran.push_back(id_);
        }
        if (throws_) {
            throw std::runtime_error("job failed");
        }
    }

private:
    Journal& journal_;
    int id_;
    plat::Event* gate_;
    plat::Event* started_;
    bool throws_;
};

TEST(ThreadPoolTest, RefusesWhenNotStartedOrGivenNothing) {
    Journal journal;
    CThreadPool pool;
    std::unique_ptr<CThreadRequest> job = std::make_unique<RecordingJob>(journal, 1);
    EXPECT_FALSE(pool.Enqueue(std::move(job)));
    // Enqueue takes the pointer by reference and moves from it only when it accepts, so the same
    // job can be offered again below.
    EXPECT_NE(job, nullptr) << "a refused job stays the caller's";
    std::unique_ptr<CThreadRequest> none;
    EXPECT_EQ(pool.Start(), 1);
    EXPECT_FALSE(pool.Enqueue(std::move(none)));
    pool.Shutdown();
    EXPECT_FALSE(pool.Enqueue(std::move(job))) << "a pool that was shut down takes nothing";
    EXPECT_TRUE(journal.ran.empty());
}

TEST(ThreadPoolTest, RefusesThe101stQueuedJobAndRunsTheOthersInOrderBeforeShuttingDown) {
    Journal journal;
    plat::Event gate(true, false);
    plat::Event started(true, false);
    {
        CThreadPool pool;
        pool.Start();
        ASSERT_TRUE(pool.Enqueue(std::make_unique<RecordingJob>(journal, 0, &gate, &started)));
        // Without this wait job 0 might still be in the queue, and then the job with id 100 would
        // already be refused.
        ASSERT_EQ(started.Wait(10000), plat::kWaitObject0);  // the worker holds job 0, the queue is empty
        for (int id = 1; id <= 100; ++id) {
            ASSERT_TRUE(pool.Enqueue(std::make_unique<RecordingJob>(journal, id))) << id;
        }
        std::unique_ptr<CThreadRequest> extra = std::make_unique<RecordingJob>(journal, 101);
        EXPECT_FALSE(pool.Enqueue(std::move(extra)));
        EXPECT_NE(extra, nullptr);
        extra.reset();
        // Must come before Shutdown, which waits for a worker that would otherwise stay at the
        // gate for good.
        gate.Set();
        pool.Shutdown();  // the full queue must not keep the shut-down pill out
    }
    ASSERT_EQ(journal.ran.size(), 101u);
    for (int id = 0; id <= 100; ++id) {
        EXPECT_EQ(journal.ran[id], id);
    }
    // 101 jobs that ran and the refused one, destroyed here by its owner.
    EXPECT_EQ(journal.destroyed, 102);
}

TEST(ThreadPoolTest, AThrowingJobDoesNotEndTheWorker) {
    Journal journal;
    CThreadPool pool;
    pool.Start();
    ASSERT_TRUE(pool.Enqueue(std::make_unique<RecordingJob>(journal, 1, nullptr, nullptr, true)));
    ASSERT_TRUE(pool.Enqueue(std::make_unique<RecordingJob>(journal, 2)));
    // Shutdown lets the queued jobs finish first, so both ids are certain to be in the journal
    // afterwards.
    pool.Shutdown();
    EXPECT_EQ(journal.ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(journal.destroyed, 2);
}

TEST(ThreadPoolTest, RefusesJobsOnceItsWorkerHasEnded) {
    Journal journal;
    CThreadPool pool;
    pool.Start();
    ASSERT_TRUE(pool.Enqueue(std::make_unique<CThreadPool::SuicidePill>()));
    // A job queued where no thread will ever run it would leave its owner waiting for good.
    bool refused = false;
    // The worker takes the pill at a moment of its own, so early jobs may still be accepted. The
    // loop tries again every 10 ms, for about 5 seconds at most.
    for (int attempt = 0; attempt < 500 && !refused; ++attempt) {
        std::unique_ptr<CThreadRequest> job = std::make_unique<RecordingJob>(journal, attempt);
        refused = !pool.Enqueue(std::move(job));
        if (!refused) {
            plat::Sleep(10);
        }
    }
    EXPECT_TRUE(refused);
    pool.Shutdown();
}

TEST(ThreadPoolTest, DestroyingAStartedPoolShutsItDown) {
    Journal journal;
    {
        CThreadPool pool;
        pool.Start();
        ASSERT_TRUE(pool.Enqueue(std::make_unique<RecordingJob>(journal, 1)));
    }
    // The pool's destructor has run the queued job and ended the worker, so the list can be read
    // without the lock.
    EXPECT_EQ(journal.ran, (std::vector<int>{1}));
}

}  // namespace
