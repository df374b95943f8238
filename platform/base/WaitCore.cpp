// The one wait lock and condition behind every waitable object, and timed waits on the layer's
// clock: the real clock waits until a monotonic deadline, a test clock wakes waiters through its
// listener (with short re-check slices for clocks that never notify).
#include <chrono>
#include <condition_variable>
#include <optional>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/base/Sync.h"
#include "platform/base/internal/CallbackList.h"

namespace plat {

namespace {
// Never destroyed: a detached thread may still signal its end after main has returned.
struct WaitState {
    std::mutex mutex;
    std::condition_variable changed;
    detail::CallbackList observers;
};
WaitState& State() {
    static WaitState* const state = new WaitState;
    return *state;
}

// Registers one listener for the whole process, on the first wait that passes its argument checks.
void ListenToClockOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddClockListener([] {
            { std::lock_guard<std::mutex> lock(State().mutex); }
            State().changed.notify_all();
        });
    });
}

// Takes the signal when the wait is satisfied; returns the result or kWaitTimeout when not yet.
WaitResult TryTake(Waitable* const* objects, uint32_t count, bool waitAll) {
    if (waitAll) {
        // Checks every object before consuming from any, so an unfinished wait for all leaves each
        // signal in place for other waiters.
        for (uint32_t i = 0; i < count; ++i) {
            if (!objects[i]->IsSignalledLocked())
                return kWaitTimeout;
        }
        for (uint32_t i = 0; i < count; ++i)
            objects[i]->ConsumeSignalLocked();
        return kWaitObject0;
    }
    // The lowest signalled index wins and only that object is consumed; with objects 1 and 2
    // signalled, the result is 1 and object 2 keeps its signal.
    for (uint32_t i = 0; i < count; ++i) {
        if (objects[i]->IsSignalledLocked()) {
            objects[i]->ConsumeSignalLocked();
            return static_cast<WaitResult>(kWaitObject0 + i);
        }
    }
    return kWaitTimeout;
}
}  // namespace

std::unique_lock<std::mutex> LockWaitState() {
    return std::unique_lock<std::mutex>(State().mutex);
}

void WakeWaiters() {
    State().changed.notify_all();
    // Runs on the calling thread, which must have released the wait lock by now, since an observer
    // may lead to code that takes it.
    State().observers.NotifyAll();
}

uint64_t AddWaitObserver(std::function<void()> onChange) {
    return State().observers.Add(std::move(onChange));
}

void RemoveWaitObserver(uint64_t id) {
    // Removal needs the list's lock, which NotifyAll holds while it calls back, so this waits for
    // a running round to finish.
    State().observers.Remove(id);
}

WaitResult Waitable::Wait(uint32_t milliseconds) {
    Waitable* self = this;
    return WaitForMultiple(&self, 1, false, milliseconds);
}

WaitResult WaitForMultiple(Waitable* const* objects, uint32_t count, bool waitAll, uint32_t milliseconds) {
    return WaitForMultipleOr(objects, count, waitAll, milliseconds, nullptr);
}

WaitResult WaitForMultipleOr(Waitable* const* objects, uint32_t count, bool waitAll, uint32_t milliseconds,
                             const std::function<bool()>& interrupted) {
    // Having no objects is accepted when `interrupted` is given; the call then waits for that
    // condition or the time-out alone.
    if ((count == 0 && !interrupted) || count > kMaximumWaitObjects || (count > 0 && objects == nullptr)) {
        SetLastError(kErrorInvalidParameter);
        return kWaitFailed;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (objects[i] == nullptr) {
            SetLastError(kErrorInvalidHandle);
            return kWaitFailed;
        }
    }
    ListenToClockOnce();
    const bool realClock = IsRealClock();
    Clock& clock = CurrentClock();
    // Both deadlines are fixed once, so wake-ups that satisfy nothing do not prolong the wait:
    // after one at 300 ms, a 500 ms wait has 200 ms left.
    const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const uint64_t clockDeadline = clock.NowMilliseconds() + milliseconds;

    std::unique_lock<std::mutex> lock(State().mutex);
    // Declared after `lock`, so it is destroyed first, while the wait lock is still held.
    std::optional<ClockWaiter> waiting;
    if (milliseconds != 0 && milliseconds != kInfinite) {
        waiting.emplace();
    }
    for (;;) {
        // Objects are tried before the condition and the time, so a signal already there wins over
        // both, and a zero time-out still makes one full check.
        WaitResult result = count > 0 ? TryTake(objects, count, waitAll) : kWaitTimeout;
        if (result != kWaitTimeout)
            return result;
        // With three objects the interruption returns 3, one past the last object's index.
        if (interrupted && interrupted())
            return static_cast<WaitResult>(kWaitObject0 + count);
        if (milliseconds == 0)
            return kWaitTimeout;
        if (milliseconds == kInfinite) {
            // Sleeping releases the lock and waking takes it again, so each pass of the loop
            // checks under the lock.
            State().changed.wait(lock);
        } else if (realClock) {
            if (std::chrono::steady_clock::now() >= realDeadline)
                return kWaitTimeout;
            State().changed.wait_until(lock, realDeadline);
        } else {
            if (clock.NowMilliseconds() >= clockDeadline)
                return kWaitTimeout;
            // A clock that sends no notification is read again after at most about 10 ms of real
            // time.
            State().changed.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
}

}  // namespace plat
