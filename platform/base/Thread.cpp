// Threads run detached; the handle and the running body share the state, so either may end first.
#include <atomic>
#include <condition_variable>
#include <system_error>
#include <thread>

#include "platform/base/LastError.h"
#include "platform/base/Sync.h"

namespace plat {

namespace {
// Handles and threads not made through this class draw from the same counter. It starts at 1, so 0
// in `t_threadId` can mean that no id has been taken yet.
std::atomic<uint32_t> g_nextThreadId{1};
thread_local uint32_t t_threadId = 0;
}  // namespace

uint32_t CurrentThreadId() {
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

struct Thread::Impl {
    Body body;
    // Taken when the state is made, so Id() answers even while the thread is still held at the
    // gate.
    const uint32_t id = g_nextThreadId.fetch_add(1);
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool gateOpen = false;
    bool done = false;                      // guarded by the wait lock
    uint32_t exitCode = kErrorStillActive;  // guarded by the wait lock
};

Thread::Thread(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
Thread::~Thread() = default;

std::shared_ptr<Thread> Thread::CreateSuspended(Body body) {
    auto impl = std::make_shared<Impl>();
    impl->body = std::move(body);
    std::thread thread;
    try {
        // The lambda keeps its own reference to the state, so dropping the handle neither ends the
        // body nor frees what it uses.
        thread = std::thread([impl] {
            {
                std::unique_lock<std::mutex> lock(impl->gateMutex);
                // Testing `gateOpen` covers a Resume that came before this thread got here; a bare
                // wait would miss that notification and sleep on.
                impl->gateOpened.wait(lock, [&] { return impl->gateOpen; });
            }
            // Makes CurrentThreadId() inside the body agree with the handle's Id().
            t_threadId = impl->id;
            uint32_t code = impl->body();
            impl->body = nullptr;  // frees what the body captured before the handle goes
            {
                // Code and flag change under one hold of the lock, so whoever sees the thread as
                // done also reads its final exit code.
                auto lock = LockWaitState();
                impl->exitCode = code;
                impl->done = true;
            }
            WakeWaiters();
        });
    } catch (const std::system_error&) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    // A std::thread destroyed while still joinable would terminate the process.
    thread.detach();
    return std::make_shared<Thread>(impl);
}

std::shared_ptr<Thread> Thread::Start(Body body) {
    auto thread = CreateSuspended(std::move(body));
    if (thread)
        thread->Resume();
    return thread;
}

void Thread::Resume() {
    {
        std::lock_guard<std::mutex> lock(impl_->gateMutex);
        impl_->gateOpen = true;
    }
    impl_->gateOpened.notify_all();
}

WaitResult Thread::Wait(uint32_t milliseconds) {
    return Waitable::Wait(milliseconds);
}

bool Thread::IsRunning() const {
    auto lock = LockWaitState();
    return !impl_->done;
}

uint32_t Thread::ExitCode() const {
    auto lock = LockWaitState();
    return impl_->exitCode;
}

uint32_t Thread::Id() const {
    return impl_->id;
}

// Takes no lock because the caller already holds the wait lock, which is not recursive. Nothing
// consumes this signal, so a finished thread satisfies every later wait too.
bool Thread::IsSignalledLocked() const {
    return impl_->done;
}

}  // namespace plat
