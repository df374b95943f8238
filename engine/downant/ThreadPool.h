#pragma once
// The download engine's job pool: a queue of at most 100 jobs served by one worker thread.
// Enqueue refuses (never blocks) when the queue is full, the pool is not started or it has no
// worker thread. The pool owns a queued job and deletes it after its Run returns.
// Start, Enqueue and Shutdown belong to the owner's thread; jobs run on the pool's thread.
#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "platform/base/Sync.h"

namespace DOWNANT {

// A job of the pool. Deleting through the base destroys the whole job.
class CThreadRequest {
public:
    virtual ~CThreadRequest() = default;
    // `threadNumber`: the number of the worker thread that runs the job.
    virtual void Run(int threadNumber) = 0;
};

class CThreadPool {
public:
    static constexpr size_t kCapacity = 100;
    static constexpr int kWorkerCount = 1;

    // Thrown by a job to end the worker thread that runs it.
    class SuicideException {};
    class SuicidePill : public CThreadRequest {
    public:
        void Run(int) override { throw SuicideException(); }
    };

    // Throws std::runtime_error "Can't Create QueueAccessSemaphone" or "Can't Create
    // QueueNotFullEvent" when a synchronisation object cannot be made.
    CThreadPool();
    // Shuts the pool down when it still runs, then frees the jobs still queued.
    ~CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    // Starts the worker threads once; returns the number of worker slots.
    int Start();
    // Takes the job (moves from `job`) and returns true; on false the job stays the caller's.
    bool Enqueue(std::unique_ptr<CThreadRequest>&& job);
    // Lets the jobs already queued run, then ends and joins every worker thread, serving sends to
    // the calling thread's windows meanwhile. A job that runs long delays it: its owner must stop
    // it first.
    void Shutdown();

private:
    bool Append(std::unique_ptr<CThreadRequest>&& job, bool beyondCapacity);
    uint32_t WorkerThreadProc(int threadNumber);

    std::vector<std::shared_ptr<plat::Thread>> threads_;  // owner's thread only
    std::atomic<bool> started_{false};
    std::unique_ptr<plat::Semaphore> queued_;  // counts queued jobs
    std::unique_ptr<plat::Event> notFull_;     // manual reset; set while below capacity
    plat::CriticalSection lock_;
    std::deque<std::unique_ptr<CThreadRequest>> queue_;  // guarded by lock_
};

}  // namespace DOWNANT
