/*
 * Moves window messages between threads and runs the window procedures that receive them. Senders
 * and posters append to the target thread's ThreadQueue and wake it; that thread takes entries out
 * through PeekLocked, and DispatchMessage hands them to the procedure. The Core mutex guards
 * queues and window records and is released while a procedure runs, so a record found before such
 * a call must be looked up again afterwards. A thread with nothing to do spins briefly, then
 * sleeps until its signal count changes or a time limit passes.
 */
#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowCore.h"

namespace plat {
namespace core {

LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The shared_ptr copy keeps the procedure alive if the window is destroyed or given another
    // procedure during the call. The call runs outside the lock because the mutex is not recursive
    // and procedures call back into functions that take it.
    std::shared_ptr<WindowProc> proc;
    {
        std::lock_guard<std::mutex> guard(Core::Get().mutex);
        WindowRecord* record = Core::Get().Find(hwnd);
        if (record == nullptr) {
            return 0;
        }
        proc = record->proc;
    }
    return (*proc)(hwnd, message, wParam, lParam);
}

// Expects the lock held and returns with it held, but releases it around the procedure. Returns
// false only when no send was queued, and in that case the lock was never released, which the
// callers' sleep logic relies on.
bool ServeOneSend(std::unique_lock<std::mutex>& lock, ThreadQueue& queue) {
    if (queue.sends.empty()) {
        return false;
    }
    SendRecord* record = queue.sends.front();
    // Taken off before the call, so a procedure that pumps messages itself does not serve the same
    // send twice.
    queue.sends.pop_front();
    WindowRecord* window = Core::Get().Find(record->hwnd);
    if (window == nullptr) {
        // The sender is blocked on this record, so it is completed with 0 even though its window
        // is gone.
        Core::Complete(*record, 0);
        return true;
    }
    std::shared_ptr<WindowProc> proc = window->proc;
    lock.unlock();
    LRESULT result = (*proc)(record->hwnd, record->message, record->wParam, record->lParam);
    lock.lock();
    Core::Complete(*record, result);
    return true;
}

namespace {

void ServeAllSends(std::unique_lock<std::mutex>& lock, ThreadQueue& queue) {
    while (ServeOneSend(lock, queue)) {
    }
}

bool PaintableLocked(HWND hwnd) {
    WindowRecord* record = Core::Get().Find(hwnd);
    if (record == nullptr || !record->invalid) {
        return false;
    }
    // Only windows that are shown all the way up to their top-level window paint.
    for (WindowRecord* r = record; r != nullptr; r = Core::Get().Find(r->parent)) {
        if (!r->visible || r->minimized) {
            return false;
        }
        if (r->parent == nullptr) {
            break;
        }
    }
    return true;
}

// Takes the next message in Win32 order: posted (and input), quit, paint, timers.
// Sends must have been served before. The lock stays held.
bool TakeLocked(ThreadQueue& queue, Msg& msg, bool remove) {
    if (!queue.posted.empty()) {
        msg = queue.posted.front();
        if (remove) {
            queue.posted.pop_front();
        }
        return true;
    }
    // Quit is a flag, not a queue entry, so it is reported only once the posted messages have run
    // out, even those posted after PostQuitMessage.
    if (queue.quitPosted) {
        msg = Msg{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0};
        if (remove) {
            queue.quitPosted = false;
        }
        return true;
    }
    for (HWND hwnd : queue.paintPending) {
        if (PaintableLocked(hwnd)) {
            // A parent that still has to paint goes first: it paints over its children.
            HWND first = hwnd;
            // Climbs the whole parent chain and keeps the highest invalid window of this thread.
            // With an invalid child, a valid parent and an invalid grandparent, the grandparent is
            // chosen. Windows of other threads are passed over because DispatchMessage refuses
            // them here.
            for (WindowRecord* r = Core::Get().Find(hwnd); r != nullptr && r->parent != nullptr;) {
                r = Core::Get().Find(r->parent);
                if (r != nullptr && r->invalid && r->threadId == queue.threadId) {
                    first = r->handle;
                }
            }
            // WM_PAINT stays pending until the window has been painted (DispatchMessage validates).
            msg = Msg{first, WM_PAINT, 0, 0};
            return true;
        }
    }
    if (!queue.timers.empty()) {
        uint64_t now = CurrentClock().NowMilliseconds();
        for (Timer& timer : queue.timers) {
            if (timer.due <= now) {
                msg = Msg{timer.hwnd, WM_TIMER, timer.id, 0};
                if (remove) {
                    // Counted from now, not from the old due time, so missed periods merge into
                    // one message. A 10 ms timer due at 100 but taken at 135 is next due at 145,
                    // not three more times at once. Without `remove` the due time stays, and the
                    // same timer is found again.
                    timer.due = now + timer.period;
                }
                return true;
            }
        }
    }
    return false;
}

// Tells the core that this thread is spinning, so a sibling hyper-thread gets the pipeline.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A test clock that does not announce its advances is looked at again this often.
constexpr auto kClockPoll = std::chrono::milliseconds(10);

// Sleeps until the queue is woken, the next timer is due or `atMost` has passed. Lock held.
void WaitForWork(std::unique_lock<std::mutex>& lock, ThreadQueue& queue, std::chrono::milliseconds atMost) {
    auto limit = atMost;
    bool realClock = IsRealClock();
    if (!queue.timers.empty()) {
        uint64_t now = CurrentClock().NowMilliseconds();
        uint64_t next = UINT64_MAX;
        for (const Timer& timer : queue.timers) {
            next = std::min(next, timer.due);
        }
        // A timer due at 1250 when it is 1000 limits the sleep to 250 ms. One already due gives 0,
        // and the function returns at once so that the caller can take it.
        limit = std::min(limit, std::chrono::milliseconds(next > now ? next - now : 0));
        if (!realClock) {
            limit = std::min(limit, std::chrono::duration_cast<std::chrono::milliseconds>(kClockPoll));
        }
    }
    if (limit.count() <= 0) {
        return;
    }
    // A test clock's advance wakes the queue (Core::OnExternalChange).
    bool listen = !queue.timers.empty() && !realClock;
    uint64_t epoch = Core::Get().ExternalEpoch();
    // The lock has been held without a break since PeekLocked found the queue empty, so work
    // arriving from here on shows up as a changed count and cannot be slept through.
    uint64_t signals = queue.signals;
    queue.waitingExternal = queue.waitingExternal || listen;
    std::optional<ClockWaiter> waiting;
    if (!queue.timers.empty()) {
        waiting.emplace();
    }
    auto arrived = [&] {
        return queue.signals != signals || (listen && Core::Get().ExternalEpoch() != epoch);
    };
    if (!arrived() && !SpinForSignal(lock, queue, signals)) {
        queue.wake.wait_for(lock, limit, arrived);
    }
    if (listen) {
        queue.waitingExternal = false;
    }
}

}  // namespace

// Called with the lock held and returns with it held, but releases it while spinning so that other
// threads can reach the queue. True means the count has moved on from `seen`, and the caller must
// look for work instead of sleeping.
bool SpinForSignal(std::unique_lock<std::mutex>& lock, const ThreadQueue& queue, uint64_t seen) {
    // Long enough to cover a handler's round trip, short enough to cost nothing when idle.
    constexpr auto kSpin = std::chrono::microseconds(50);
    constexpr int kLooksPerClockRead = 64;
    lock.unlock();
    const auto end = std::chrono::steady_clock::now() + kSpin;
    bool arrived = false;
    while (!arrived && std::chrono::steady_clock::now() < end) {
        // The clock is read once per 64 looks, so most of the spin goes into watching the counter.
        for (int look = 0; look < kLooksPerClockRead && !arrived; ++look) {
            arrived = queue.signals.load(std::memory_order_acquire) != seen;
            CpuRelax();
        }
    }
    lock.lock();
    // Compared again under the lock, which catches a signal that came after the last look but
    // before the lock was retaken.
    return queue.signals != seen;
}

// Even with `remove` false this runs window procedures, since waiting sends are served first. Raw
// input is routed only when it is removed; a plain peek returns it as it is.
bool PeekLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& queue, Msg& msg, bool remove) {
    ServeAllSends(lock, queue);
    while (TakeLocked(queue, msg, remove)) {
        if (!remove || !input::IsRawInput(msg)) {
            return true;
        }
        // Raw input becomes a routed window message on the owning thread, with the lock released.
        lock.unlock();
        bool routed = input::Route(msg);
        lock.lock();
        if (routed) {
            return true;
        }
        // The lock was released for routing, so sends that came in meanwhile are served before the
        // next message is taken. The unrouted input is simply dropped.
        ServeAllSends(lock, queue);
    }
    return false;
}

}  // namespace core

using core::Core;
using core::ThreadQueue;
using core::WindowRecord;

namespace {
uint64_t PaintValidations(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(hwnd);
    return record ? record->validations : 0;
}
}  // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::unique_lock<std::mutex> lock(Core::Get().mutex);
    Core& c = Core::Get();
    WindowRecord* window = c.Find(hwnd);
    if (window == nullptr) {
        return 0;
    }
    ThreadQueue& self = c.CurrentQueue();
    if (window->threadId == self.threadId) {
        // A window of the same thread is called directly, ahead of everything in the queue.
        std::shared_ptr<WindowProc> proc = window->proc;
        lock.unlock();
        return (*proc)(hwnd, message, wParam, lParam);
    }
    ThreadQueue* target = c.QueueOf(window->threadId);
    if (target == nullptr) {
        return 0;
    }
    // The record lives on this stack and the target queue holds only a pointer to it, so this
    // function must not return before `done` is set.
    core::SendRecord record{hwnd, message, wParam, lParam, 0, false, &self};
    target->sends.push_back(&record);
    core::Wake(*target);
    ClockWaiter waiting;
    while (!record.done) {
        // Serving incoming sends while waiting keeps two threads that send to each other from
        // deadlocking. `done`, the send queue and the signal count are all read under one hold of
        // the lock, and the spin rechecks the count after retaking it, so the plain wait below
        // cannot miss a wake-up.
        if (!core::ServeOneSend(lock, self) && !core::SpinForSignal(lock, self, self.signals)) {
            self.wake.wait(lock);
        }
    }
    return record.result;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    ThreadQueue* target = Core::Get().QueueOfWindow(hwnd);
    if (target == nullptr) {
        return false;
    }
    target->posted.push_back(Msg{hwnd, message, wParam, lParam});
    core::Wake(*target);
    return true;
}

bool PostThreadMessage(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    Core& c = Core::Get();
    ThreadQueue* target = c.QueueOf(threadId);
    if (target == nullptr) {
        // A thread may post to itself before it has a queue; for any other thread a missing queue
        // is a failure.
        if (threadId != CurrentThreadId()) {
            return false;
        }
        target = &c.CurrentQueue();
    }
    // With no window, DispatchMessage ignores this message, so the receiving loop has to handle it
    // itself.
    target->posted.push_back(Msg{nullptr, message, wParam, lParam});
    core::Wake(*target);
    return true;
}

void PostQuitMessage(int exitCode) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    ThreadQueue& queue = Core::Get().CurrentQueue();
    // No wake is needed, as the queue belongs to the running thread. Repeated calls before the
    // quit is taken merge into one WM_QUIT with the last code.
    queue.quitPosted = true;
    queue.quitCode = exitCode;
}

bool GetMessage(Msg& msg) {
    Core::Get().ListenForExternalChanges();
    std::unique_lock<std::mutex> lock(Core::Get().mutex);
    ThreadQueue& queue = Core::Get().CurrentQueue();
    while (!core::PeekLocked(lock, queue, msg, true)) {
        // The hour is only an upper bound: when it passes, the loop looks again and goes back to
        // sleep.
        core::WaitForWork(lock, queue, std::chrono::hours(1));
    }
    return msg.message != WM_QUIT;
}

bool PeekMessage(Msg& msg, bool remove) {
    std::unique_lock<std::mutex> lock(Core::Get().mutex);
    ThreadQueue& queue = Core::Get().CurrentQueue();
    return core::PeekLocked(lock, queue, msg, remove);
}

LRESULT DispatchMessage(const Msg& msg) {
    if (msg.hwnd == nullptr) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(Core::Get().mutex);
        WindowRecord* record = Core::Get().Find(msg.hwnd);
        if (record == nullptr || record->threadId != CurrentThreadId()) {
            return 0;
        }
        if (msg.message == WM_TIMER) {
            // A timer killed after its message was taken delivers nothing.
            ThreadQueue* queue = Core::Get().QueueOf(record->threadId);
            bool live = queue != nullptr &&
                        std::any_of(queue->timers.begin(), queue->timers.end(), [&](const core::Timer& t) {
                            return t.hwnd == msg.hwnd && t.id == msg.wParam;
                        });
            if (!live) {
                return 0;
            }
        }
    }
    // The count tells whether the procedure painted, which the invalid flag could not, since the
    // window may be invalidated again meanwhile. Going from 4 to 5 means it painted; staying at 4
    // leads to the ValidateRect below.
    uint64_t validations = PaintValidations(msg.hwnd);
    LRESULT result = core::CallProcedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    // A procedure that did not paint (no BeginPaint) must not get WM_PAINT forever; one that did
    // keeps what was invalidated while it painted.
    if (msg.message == WM_PAINT && PaintValidations(msg.hwnd) == validations) {
        ValidateRect(msg.hwnd, nullptr);
    }
    return result;
}

int RunMessageLoop() {
    Msg msg;
    while (GetMessage(msg)) {
        DispatchMessage(msg);
    }
    return static_cast<int>(msg.wParam);
}

void RunUntilIdle() {
    Msg msg;
    while (PeekMessage(msg, true)) {
        if (msg.message == WM_QUIT) {
            // Left for the thread's own loop to find.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchMessage(msg);
    }
}

WaitResult WaitPumping(Waitable* const* objects, uint32_t count, uint32_t milliseconds) {
    Core& c = Core::Get();
    c.ListenForExternalChanges();
    uint64_t start = CurrentClock().NowMilliseconds();
    std::optional<ClockWaiter> waiting;
    if (milliseconds != 0 && milliseconds != kInfinite) {
        waiting.emplace();
    }
    bool quitSeen = false;
    int quitCode = 0;
    WaitResult result = kWaitTimeout;
    for (;;) {
        uint64_t epoch, signals;
        {
            std::lock_guard<std::mutex> guard(c.mutex);
            // Both counters are read before the messages and objects are examined. Anything that
            // changes during that work makes `arrived` true below, which costs another round
            // instead of a missed wake-up.
            epoch = c.ExternalEpoch();
            signals = c.CurrentQueue().signals;
        }
        Msg msg;
        while (!quitSeen && PeekMessage(msg, true)) {
            if (msg.message == WM_QUIT) {
                quitSeen = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            DispatchMessage(msg);
        }
        // Objects are tested before the time limit, so one that is already signalled wins even
        // with a timeout of 0.
        if (count > 0) {
            WaitResult r = WaitForMultiple(objects, count, false, 0);
            if (r != kWaitTimeout) {
                result = r;
                break;
            }
        }
        uint64_t elapsed = CurrentClock().NowMilliseconds() - start;
        if (milliseconds != kInfinite && elapsed >= milliseconds) {
            break;
        }
        auto remaining = milliseconds == kInfinite ? std::chrono::milliseconds(std::chrono::hours(1))
                                                   : std::chrono::milliseconds(milliseconds - elapsed);
        if (!IsRealClock()) {
            remaining =
                std::min(remaining, std::chrono::duration_cast<std::chrono::milliseconds>(core::kClockPoll));
        }
        // Objects and the test clock wake this queue through Core::OnExternalChange.
        std::unique_lock<std::mutex> lock(c.mutex);
        ThreadQueue& queue = c.CurrentQueue();
        // After a quit no more timers are taken, so a due one must not cut the sleep to 0 and turn
        // this loop into a busy one.
        if (!quitSeen && !queue.timers.empty()) {
            uint64_t now = CurrentClock().NowMilliseconds(), next = UINT64_MAX;
            for (const core::Timer& timer : queue.timers) {
                next = std::min(next, timer.due);
            }
            remaining = std::min(remaining, std::chrono::milliseconds(next > now ? next - now : 0));
        }
        queue.waitingExternal = true;
        // After a WM_QUIT only sends matter, but any wake-up just costs one more look.
        auto arrived = [&] { return c.ExternalEpoch() != epoch || queue.signals != signals; };
        if (!arrived() && !core::SpinForSignal(lock, queue, signals)) {
            queue.wake.wait_for(lock, remaining, arrived);
        }
        queue.waitingExternal = false;
    }
    // The quit was held back so the wait could finish; it is posted again for the caller's message
    // loop.
    if (quitSeen) {
        PostQuitMessage(quitCode);
    }
    return result;
}

bool SetTimer(HWND hwnd, uintptr_t id, uint32_t periodMilliseconds) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    ThreadQueue* queue = Core::Get().QueueOfWindow(hwnd);
    if (queue == nullptr) {
        return false;
    }
    // As in Win32, shorter periods are raised to 10 ms, so a timer can never starve the queue.
    periodMilliseconds = std::max(periodMilliseconds, kMinimumTimerPeriod);
    uint64_t due = CurrentClock().NowMilliseconds() + periodMilliseconds;
    // The window and id together identify a timer, so setting it again changes the period and
    // restarts the countdown instead of adding a second one.
    for (core::Timer& timer : queue->timers) {
        if (timer.hwnd == hwnd && timer.id == id) {
            timer.period = periodMilliseconds;
            timer.due = due;
            return true;
        }
    }
    queue->timers.push_back(core::Timer{hwnd, id, periodMilliseconds, due});
    // A sleeping owner chose its limit from the timers it knew, so it has to wake and work out a
    // new one.
    core::Wake(*queue);
    return true;
}

bool KillTimer(HWND hwnd, uintptr_t id) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    ThreadQueue* queue = Core::Get().QueueOfWindow(hwnd);
    if (queue == nullptr) {
        return false;
    }
    return std::erase_if(queue->timers, [&](const core::Timer& t) { return t.hwnd == hwnd && t.id == id; }) >
           0;
}

}  // namespace plat
