/*
 * Runs queued jobs in order on a background thread. Enqueue and Shutdown both add to the deque
 * through Append, which releases the semaphore once per item; WorkerThreadProc waits on it, takes
 * the front item under the lock and runs it outside the lock. The event follows the deque's fill
 * level and changes only under the same lock. Shutdown queues a job whose Run throws behind the
 * waiting ones, so these run first, and Start must come before Enqueue.
 */
#include "engine/downant/ThreadPool.h"

#include <stdexcept>

#include "platform/ui/Window.h"

namespace DOWNANT {

namespace {
// About the longest time in milliseconds that a send to the joining thread waits before it is
// served.
constexpr uint32_t kJoinSliceMs = 10;
}  // namespace

CThreadPool::CThreadPool() {
    threads_.resize(kWorkerCount);
    try {
        // Room for the shut-down pills beyond a full queue.
        queued_ = std::make_unique<plat::Semaphore>(0, static_cast<int32_t>(kCapacity + kWorkerCount));
    } catch (...) {
        throw std::runtime_error("Can't Create QueueAccessSemaphone");
    }
    try {
        notFull_ = std::make_unique<plat::Event>(true, true);
    } catch (...) {
        throw std::runtime_error("Can't Create QueueNotFullEvent");
    }
}

CThreadPool::~CThreadPool() {
    if (started_) {
        Shutdown();
    }
}

int CThreadPool::Start() {
    if (!started_) {
        if (threads_.empty()) {
            threads_.resize(kWorkerCount);
        }
        for (size_t i = 0; i < threads_.size(); ++i) {
            const int number = static_cast<int>(i);
            threads_[i] = plat::Thread::Start([this, number] { return WorkerThreadProc(number); });
        }
        started_ = true;
    }
    return static_cast<int>(threads_.size());
}

bool CThreadPool::Enqueue(std::unique_ptr<CThreadRequest>&& job) {
    // The event is read without the lock here; Append tests the size again under it.
    if (job == nullptr || !started_ || !notFull_->IsSet()) {
        return false;
    }
    bool anyWorker = false;
    for (const auto& thread : threads_) {
        anyWorker = anyWorker || (thread != nullptr && thread->IsRunning());
    }
    // A queued job that no thread will ever run would leave its owner waiting forever.
    return anyWorker && Append(std::move(job), false);
}

bool CThreadPool::Append(std::unique_ptr<CThreadRequest>&& job, bool beyondCapacity) {
    {
        plat::Lock lock(lock_);
        // The bypass lets a pill join a full queue: 100 jobs plus 1 pill make 101, the semaphore's
        // maximum.
        if (!beyondCapacity && queue_.size() >= kCapacity) {
            return false;
        }
        queue_.push_back(std::move(job));
        if (queue_.size() >= kCapacity) {
            notFull_->Reset();
        }
    }
    // Released only after the push, so a woken worker finds the item.
    queued_->Release(1);
    return true;
}

void CThreadPool::Shutdown() {
    if (started_) {
        for (const auto& thread : threads_) {
            if (thread != nullptr) {
                Append(std::make_unique<SuicidePill>(), true);
            }
        }
    }
    started_ = false;
    for (auto& thread : threads_) {
        // A job may be sending to a window of this thread: keep serving sends while waiting.
        while (thread != nullptr && thread->Wait(kJoinSliceMs) == plat::kWaitTimeout) {
            plat::Msg message;
            plat::PeekMessage(message, false);
        }
    }
    // An empty vector makes a later Start create the slots again.
    threads_.clear();
}

uint32_t CThreadPool::WorkerThreadProc(int threadNumber) {
    for (;;) {
        queued_->Wait(plat::kInfinite);
        std::unique_ptr<CThreadRequest> job;
        {
            plat::Lock lock(lock_);
            if (queue_.empty()) {
                continue;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            notFull_->Set();
        }
        try {
            job->Run(threadNumber);
        } catch (const SuicideException&) {
            return 0;
        } catch (...) {
            // A failing job must not take the pool's only thread with it.
        }
    }
}

}  // namespace DOWNANT
